#pragma once

#include <functional>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the thank-you screen at the end of a story is addressed by.
class IThankForPlayScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    virtual void GoToSocial() = 0;
    // Plays the current story again from its start, under the fade.
    virtual void ReplayGame() = 0;
    // Puts the main screen into its thank-you state.
    virtual void ChangeInterface() = 0;
    virtual int GetBountySize() = 0;
    virtual bool IsBountyTaken() = 0;
    virtual void SetBountyWasTaken() = 0;
    // Adds the bounty to the balance, once per ending: a second tap, or a bounty
    // taken before, adds nothing. True when the crystals were added.
    virtual bool AddBounty() = 0;
    // The story stands on its last screen: starting it again shows this screen.
    virtual void SetLastScreen() = 0;
    // Raised by the back action while the credits are open (someone listens).
    [[nodiscard]] virtual Engine::Subscription AddNotifyOnBackCred(
        std::function<void()> handler) = 0;
    // The credits panel is open when someone listens for their closing.
    virtual bool AreCreditsOpen() const = 0;
};

// The view model of the thank-you screen at the end of a story. Made by game code for one showing.
class ThankForPlayScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                public virtual IThankForPlayScreenModel {
public:
    void GoToSocial() override;
    void ReplayGame() override;
    void ChangeInterface() override;
    int GetBountySize() override;
    bool IsBountyTaken() override;
    void SetBountyWasTaken() override;
    bool AddBounty() override;
    void SetLastScreen() override;
    Engine::Subscription AddNotifyOnBackCred(std::function<void()> handler) override {
        return _notifyOnBackCred.Subscribe(std::move(handler));
    }
    bool AreCreditsOpen() const override { return !_notifyOnBackCred.Empty(); }
    // With the credits open, closes them; otherwise leaves for the story info
    // screen. True either way: the back key never leaves the game from here.
    bool TryBack() override;

    bool IsReplaying() const { return _replaying; }

protected:
    void OnIniting() override;

private:
    // The game's logic; none for a window drawn on its own, which then offers nothing.
    Logic::LogicFacade* _logic = nullptr;
    Engine::Event<> _notifyOnBackCred;
    bool _bountyAdded = false;
    bool _replaying = false;
};

}  // namespace Stories::UI::ViewModels
