#pragma once

#include <memory>
#include <string_view>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "logic/GameState.h"
#include "platform/core/Event.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// Where the game stands, as the persistent layer arranges itself for it. Each name
// is also an animation state of the layer's template and a part of its sound-icon
// keys.
enum class MainScreenState {
    Start,
    Scene,
    SceneStatic,
    Customization,
    Credits,
    ThankForPlay,
    ThankForPlayStatic,
};

std::string_view MainScreenStateName(MainScreenState state);

// The balance as the layer shows it: none until the game state first delivered it.
using BalancePtr = std::shared_ptr<Logic::ResourceMap>;

// The interface the main screen: the persistent layer over the home and game screens is addressed
// by.
class IMainScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    virtual Vesk::Common::ObservableProperty<MainScreenState>& State() = 0;
    virtual Vesk::Common::ObservableProperty<BalancePtr>& Resources() = 0;
    // Follows the game state's balance into Resources, for as long as the model
    // lives. Asked again (by every window made for the model), it keeps the one
    // subscription it has.
    virtual void SubscribeOnResourceDictChange() = 0;
    // The home button: in a scene it does what the back key does and puts the
    // layer into Start; on the thank-you screen it does what the back key does; on
    // the home window and the customization screen it does nothing.
    virtual void BackButton() = 0;
};

// The view model of the main screen: the persistent layer over the home and game screens. Made at
// start by the window table and kept for the whole run.
class MainScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                        public virtual IMainScreenModel {
public:
    Vesk::Common::ObservableProperty<MainScreenState>& State() override { return _state; }
    Vesk::Common::ObservableProperty<BalancePtr>& Resources() override { return _resources; }
    void SubscribeOnResourceDictChange() override;
    void BackButton() override;

    // Subscribers hear of it only when the state differs from the current one.
    void ChangeState(MainScreenState state) { _state.SetValue(state); }

    // How many subscriptions to the game state's balance the model holds (0 or 1).
    int BalanceSubscriptions() const { return _balance ? 1 : 0; }

private:
    Vesk::Common::ObservableProperty<MainScreenState> _state{MainScreenState::Start};
    Vesk::Common::ObservableProperty<BalancePtr> _resources;
    Engine::Subscription _balance;
    // The game state followed; another one (a new start-up's) is followed afresh.
    const Logic::GameState* _followed = nullptr;
};

// The main screen's model made at start, reached through the UI service; null (with
// a warning) where the services hold no UI, as for a window drawn on its own.
std::shared_ptr<MainScreenModel> FindMainScreenModel(Startup::ILogicServices& services);
std::shared_ptr<MainScreenModel> FindMainScreenModel(Startup::IViewServices& services);

}  // namespace Stories::UI::ViewModels
