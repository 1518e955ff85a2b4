#pragma once

// The one UI service of the game: builds the framework facade over the window
// table, raises ViewShown and ViewHidden, and offers the back operations.

#include <memory>

#include "framework/common/Interfaces.h"
#include "framework/startup/ServiceViews.h"
#include "framework/startup/Services.h"
#include "platform/core/Event.h"
#include "ui/framework/IUIData.h"
#include "ui/framework/IUIService.h"
#include "ui/framework/UIDisplayer.h"
#include "ui/framework/UIFacade.h"

namespace Stories::UI {

class UIService final : public IUIService {
public:
    // Loads every window template of `data`, makes and initialises the view
    // models made at start, and deactivates the scene's closer. View models
    // receive `logic`, windows receive `views` (both the service container in the
    // game). `updater` must also host routines.
    UIService(std::unique_ptr<Vesk::UI::IUIData> data, Vesk::Common::IUpdateProvider& updater,
              Startup::ILogicServices& logic, Startup::IViewServices& views);
    // The same, with the container as both.
    template <class TServices>
    UIService(std::unique_ptr<Vesk::UI::IUIData> data, Vesk::Common::IUpdateProvider& updater,
              TServices& services)
        : UIService(std::move(data), updater, static_cast<Startup::ILogicServices&>(services),
                    static_cast<Startup::IViewServices&>(services)) {}
    ~UIService() override;

    Engine::Subscription AddViewShown(ShownHandler handler) override;
    Engine::Subscription AddViewHidden(HiddenHandler handler) override;
    Vesk::UI::IUIFacade& Interface() override { return *_interface; }
    int GetTotalUICount() override;
    void SetEnable(bool isEnable) override;
    using IUIService::IsViewShown;
    bool IsViewShown(const TypeId& type) override;
    bool IsShown(const TypeId& type) override;
    bool TryBackAllPersistent() override;
    bool TryBackCurentScreen() override;
    bool TryBackCurentOverlay() override;
    void ReturnToFirstScreen() override;

    void ShowWindow(Vesk::UI::WindowViewModelPtr wndViewModel, bool immediatly = false);
    void HideWindow(Vesk::UI::WindowViewModelPtr wndViewModel, Vesk::Common::Action action = {},
                    bool immediatly = false);

    UIDisplayer& Displayer() { return *_uiDisplayer; }
    Vesk::UI::IUIData& Data() { return *_data; }
    // The service container's executor, asked for when needed (the UI is made
    // before the executor during start-up).
    Startup::ExecutorService& Executor() { return _logic->Executor(); }

private:
    std::unique_ptr<Vesk::UI::IUIData> _data;
    Engine::Event<const UIDisplayableData&, UIViewType> _viewShown;
    Engine::Event<const TypeId&> _viewHidden;
    std::unique_ptr<UIDisplayer> _uiDisplayer;
    std::unique_ptr<Vesk::UI::IUIFacade> _interface;
    Startup::ILogicServices* _logic;
    Engine::Handle<Engine::GameObject> _root;
};

// The UI service of the game as start-up makes it: the game's window table over
// the windows' container found in `world`, the container's update provider, and
// the container as the data of view models and windows. The service container
// then holds it (`SetUI`).
std::unique_ptr<UIService> CreateGameUI(Startup::Services& services, Engine::World& world);

}  // namespace Stories::UI
