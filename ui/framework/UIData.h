#pragma once

// The game's window table: every window by view-model class, the interface its
// window is addressed by, its template in the bundled data, and whether its view
// model is made at start. Each template authors its own kind, order and flags
// (its "UIViewSettings" component).

#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "ui/framework/IUIData.h"
#include "ui/framework/TypeId.h"

namespace Stories::UI {

class UIContainer;

struct WindowRow {
    Vesk::UI::TypeId ViewModelClass;
    Vesk::UI::TypeId ViewModelId;  // the interface the window is addressed by
    std::string TemplatePath;      // below the bundled data, without ".json"
    bool MadeAtStart = false;
};

class UIData final : public Vesk::UI::IUIData {
public:
    // The rows in table order: LoadingScreenModel, TermsOfUseScreenModel,
    // MainScreenModel, StoryInfoScreenModel, SettingsScreenModel,
    // CustomizationScreenModel, FadeScreenModel, MessageScreenModel,
    // NarrationModel, ChoiceBubblesContainerModel, ThankForPlayScreenModel,
    // TapToContinueScreenModel, DialogViewModel, NameWindowModel.
    static const std::vector<WindowRow>& Rows();

    // The table of the game, whose container is found in `world`.
    explicit UIData(Engine::World& world);
    // Another table (tests, tools): `existed` in the order the classes are made.
    UIData(Engine::World& world, std::vector<WindowRow> rows,
           std::vector<Vesk::UI::TypeId> existed);

    const ViewPathList& ViewPaths() override { return _viewPaths; }
    const ViewModelViewList& ViewModelViewMap() override { return _viewModelViewMap; }
    // The scene's single UIContainer, found on first request and remembered;
    // std::runtime_error when the scene has none.
    Vesk::UI::IUIContainer& UIContainer() override;
    const std::vector<Vesk::UI::TypeId>& ExistedViewModels() override { return _existed; }

private:
    Engine::World* _world;
    ViewPathList _viewPaths;
    ViewModelViewList _viewModelViewMap;
    std::vector<Vesk::UI::TypeId> _existed;
    Engine::Handle<Engine::Component> _container;
};

}  // namespace Stories::UI
