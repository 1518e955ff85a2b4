/*
 * Turns a table of windows into the lists the framework reads: template path by interface,
 * interfaces by view-model class, and the classes made at start. The game's constructor feeds its
 * fixed table and start list to the general one, which fills the lists once. The scene's container
 * is not needed until UIContainer() is first called, so the world passed in has to outlive this
 * object.
 */
#include "ui/framework/UIData.h"

#include <stdexcept>

#include "ui/framework/UIComponents.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace Stories::UI {

using Vesk::UI::TypeId;
using Vesk::UI::TypeOf;
using namespace ViewModels;

// Built once, on the first call, and shared by reference afterwards. The first column is the
// concrete class and the second the id its window is addressed by; the fade, message and narration
// rows repeat the class there because they have no separate interface.
const std::vector<WindowRow>& UIData::Rows() {
    static const std::vector<WindowRow> rows = {
        {TypeOf<LoadingScreenModel>(), TypeOf<ILoadingScreenModel>(), "UI/Loading/LoadingScreen",
         true},
        {TypeOf<TermsOfUseScreenModel>(), TypeOf<ITermsOfUseScreenModel>(),
         "UI/Loading/TermsOfUseScreen", true},
        {TypeOf<MainScreenModel>(), TypeOf<IMainScreenModel>(), "UI/Start/GuiInterface", true},
        {TypeOf<StoryInfoScreenModel>(), TypeOf<IStoryInfoModel>(), "UI/Start/StoryInfoScreen",
         false},
        {TypeOf<SettingsScreenModel>(), TypeOf<ISettingsScreenModel>(),
         "UI/Settings/SettingsScreen", true},
        {TypeOf<CustomizationScreenModel>(), TypeOf<ICustomizationScreenModel>(),
         "UI/Customization/CustomizationScreen", false},
        {TypeOf<FadeScreenModel>(), TypeOf<FadeScreenModel>(), "UI/Fade/FadeScreen", true},
        {TypeOf<MessageScreenModel>(), TypeOf<MessageScreenModel>(), "UI/Message/MessageScreen",
         true},
        {TypeOf<NarrationModel>(), TypeOf<NarrationModel>(), "UI/Narration/Narration", false},
        {TypeOf<ChoiceBubblesContainerModel>(), TypeOf<IChoiceBubblesContainerModel>(),
         "UI/Choice/ChoiceBubblesContainer", false},
        {TypeOf<ThankForPlayScreenModel>(), TypeOf<IThankForPlayScreenModel>(),
         "UI/ThankForPlay/ThankForPlayScreen", false},
        {TypeOf<TapToContinueScreenModel>(), TypeOf<ITapToContinueScreenModel>(),
         "UI/TapToContinue/TapToContinueScreen", true},
        {TypeOf<DialogViewModel>(), TypeOf<IDialogViewModel>(), "UI/Speech/DialogView", false},
        // The name-input window, shown by the name-input scenario.
        {TypeOf<NameWindowModel>(), TypeOf<INameWindowModel>(), "UI/Name/NameWindow", false},
    };
    return rows;
}

namespace {

// The classes made at start, in the order they are made.
std::vector<TypeId> GameExisted() {
    // This list, not the MadeAtStart flags, is what the game's constructor passes on. It names the
    // same seven classes that the table flags, in a different order, so a change to one has to be
    // made in the other as well.
    return {TypeOf<LoadingScreenModel>(), TypeOf<TermsOfUseScreenModel>(),
            TypeOf<FadeScreenModel>(),    TypeOf<MainScreenModel>(),
            TypeOf<MessageScreenModel>(), TypeOf<TapToContinueScreenModel>(),
            TypeOf<SettingsScreenModel>()};
}

}  // namespace

UIData::UIData(Engine::World& world) : UIData(world, Rows(), GameExisted()) {}

UIData::UIData(Engine::World& world, std::vector<WindowRow> rows, std::vector<TypeId> existed)
    : _world(&world), _existed(std::move(existed)) {
    // Each row feeds both lists, in table order. The NameWindowModel row, for instance, gives the
    // path entry INameWindowModel with "UI/Name/NameWindow" and the map entry NameWindowModel with
    // a list holding just INameWindowModel.
    for (auto& row : rows) {
        _viewPaths.emplace_back(row.ViewModelId, row.TemplatePath);
        _viewModelViewMap.emplace_back(row.ViewModelClass, std::vector<TypeId>{row.ViewModelId});
    }
}

Vesk::UI::IUIContainer& UIData::UIContainer() {
    // The type is written in full because inside this class the plain name means this method. The
    // cast holds since the handle is only ever set from a UIContainer below.
    if (auto* found = static_cast<Stories::UI::UIContainer*>(_container.Get())) {
        return *found;
    }
    auto* found = _world->FindObjectOfType<Stories::UI::UIContainer>();
    if (!found) {
        // The method returns a reference, so there is no empty result to give. Nothing is
        // remembered on failure, and a later call searches the scene again.
        throw std::runtime_error(
            "The scene has no UIContainer: the windows have nowhere to be created");
    }
    _container = found->GetHandle();
    return *found;
}

}  // namespace Stories::UI
