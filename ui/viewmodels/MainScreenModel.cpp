#include "ui/viewmodels/MainScreenModel.h"

#include <stdexcept>
#include <string>

#include "platform/core/Log.h"

namespace Stories::UI::ViewModels {

std::string_view MainScreenStateName(MainScreenState state) {
    switch (state) {
        case MainScreenState::Start:
            return "Start";
        case MainScreenState::Scene:
            return "Scene";
        case MainScreenState::SceneStatic:
            return "SceneStatic";
        case MainScreenState::Customization:
            return "Customization";
        case MainScreenState::Credits:
            return "Credits";
        case MainScreenState::ThankForPlay:
            return "ThankForPlay";
        case MainScreenState::ThankForPlayStatic:
            return "ThankForPlayStatic";
    }
    return "Start";
}

namespace {
template <class TServices>
std::shared_ptr<MainScreenModel> Find(TServices& services) {
    try {
        return services.UI().template GetUIViewModel<MainScreenModel>();
    } catch (const std::logic_error& e) {
        Engine::Log::Warning(std::string("No main screen to change: ") + e.what());
        return nullptr;
    }
}
}  // namespace

std::shared_ptr<MainScreenModel> FindMainScreenModel(Startup::ILogicServices& services) {
    return Find(services);
}
std::shared_ptr<MainScreenModel> FindMainScreenModel(Startup::IViewServices& services) {
    return Find(services);
}

void MainScreenModel::SubscribeOnResourceDictChange() {
    if (!Environment) {
        return;
    }
    Logic::GameState* found = nullptr;
    try {
        found = &Environment->Logic().Data();
    } catch (const std::logic_error& e) {
        // A layer shown without the game's logic (a window drawn on its own by a
        // tool) shows no counters rather than failing its show.
        Engine::Log::Warning(std::string("The main screen follows no balance: ") + e.what());
        return;
    }
    auto& state = *found;
    // Every window made for the model asks; one subscription serves them all, so the
    // counters' handlers do not pile up with each window shown.
    if (_balance && _followed == &state) {
        return;
    }
    _followed = &state;
    // Delivers the current balance at once.
    _balance = state.Resources.Subscribe(
        [this](const std::shared_ptr<Logic::ResourceMap>& map) { _resources.SetValue(map); });
}

void MainScreenModel::BackButton() {
    if (!Environment) {
        return;
    }
    switch (_state.Value()) {
        case MainScreenState::Scene:
        case MainScreenState::SceneStatic:
            Environment->BackButtonHandler().BackButtonAction();
            ChangeState(MainScreenState::Start);
            return;
        case MainScreenState::Credits:
        case MainScreenState::ThankForPlay:
        case MainScreenState::ThankForPlayStatic:
            Environment->BackButtonHandler().BackButtonAction();
            return;
        case MainScreenState::Start:
        case MainScreenState::Customization:
            return;
    }
}

}  // namespace Stories::UI::ViewModels
