#pragma once

// The window of the thank-you screen at the end of a story (template kind
// "ThankForPlayScreen"): the bounty to collect once, the credits panel, replay and
// the community link.
//
//   {"type": "ThankForPlayScreen", "socialButton": {"ref": "MainScreen/Social"},
//    "replayButton": {"ref": "MainScreen/Replay"},
//    "getBountyButton": {"ref": "MainScreen/BountyScreen/GetBounty"},
//    "credButton": {"ref": "MainScreen/Cred"}, "backCred": {"ref": "CredsScreen/BackCred"},
//    "bountySize": {"ref": "MainScreen/BountyScreen/BountySize"},
//    "bountyScreen": {"ref": "MainScreen/BountyScreen"},
//    "credits": [{"label": {"ref": "CredsScreen/List/Credits1/Link"},
//                 "button": {"ref": "CredsScreen/List/Credits1"}}, ...],
//    "mainScreen": {"ref": "MainScreen"}, "credsScreen": {"ref": "CredsScreen"},
//    "logo": {"ref": "MainScreen/Logo"}}

#include <memory>
#include <vector>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"
#include "ui/components/TapOffer.h"
#include "ui/framework/Window.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class ThankForPlayScreen final
    : public Vesk::UI::Window<ViewModels::IThankForPlayScreenModel, Startup::IViewServices> {
public:
    static constexpr int kCredits = 6;

    struct Credit {
        Engine::Text* label = nullptr;
        Engine::Button* button = nullptr;
    };
    struct Parts {
        Engine::Button* socialButton = nullptr;
        Engine::Button* replayButton = nullptr;
        Engine::Button* getBountyButton = nullptr;
        Engine::Button* credButton = nullptr;
        Engine::Button* backCred = nullptr;
        Engine::Text* bountySize = nullptr;
        Engine::Animator* bountyScreen = nullptr;
        std::vector<Credit> credits;
        Engine::GameObject* mainScreen = nullptr;
        Engine::GameObject* credsScreen = nullptr;
        Engine::Image* logo = nullptr;
    };
    void SetParts(const Parts& parts);

    // The buttons' actions, as a tap on each does them.
    void OnGetBounty();
    void OpenCredits();
    void CloseCredits();
    void OpenCreditLink(int index);

    // What a player sees of the window now.
    const std::shared_ptr<ViewModels::IThankForPlayScreenModel>& ViewModel() const {
        return _viewModel;
    }
    bool CreditsShown() const;
    bool MainPanelShown() const;
    // The bounty label's text ("x 10"); empty while the bounty is not offered.
    std::string BountyLabel() const;
    bool BountyOffered() const { return _bountyOffered; }

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::IThankForPlayScreenModel> viewModel) override;
    void OnDisposing() override;
    void Update() override;

private:
    void SetMainState(ViewModels::MainScreenState state);

    Parts _parts;
    std::vector<Engine::Handle<Engine::Text>> _creditLabels;
    Engine::Handle<Engine::Animator> _bountyScreen;
    Engine::Handle<Engine::Text> _bountySize;
    Engine::Handle<Engine::GameObject> _mainScreen;
    Engine::Handle<Engine::GameObject> _credsScreen;
    Engine::Handle<Engine::Image> _logo;

    std::shared_ptr<ViewModels::IThankForPlayScreenModel> _viewModel;
    bool _woken = false;
    bool _bountyOffered = false;
    std::vector<Engine::Subscription> _clicks;
    Engine::Subscription _backCredToken;
    // A headless player's tap is awaited on the bounty while it is offered.
    Components::TapOffer _bountyTap;
};

void RegisterThankForPlayScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
