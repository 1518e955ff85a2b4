/*
 * Runs an end-of-story window that offers a bounty and switches between a main panel and a credits
 * panel. SetParts stores the pieces, Awake subscribes the buttons, and OnIniting takes the model
 * and decides whether the bounty is offered. That answer lives in _bountyOffered, which
 * OnGetBounty clears. Opening and closing the credits swaps the two panels and tells the main
 * screen's model which state it is in. Credit links go through LinkAddress, shared with the terms
 * window.
 */
#include "ui/views/ThankForPlayScreen.h"

#include "localization/game/TranslationsDictionary.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Template.h"
#include "ui/components/Links.h"
#include "ui/views/TermsOfUseScreen.h"
#include "ui/views/Wiring.h"

namespace Stories::UI::Views {

namespace {

using Model = ViewModels::IThankForPlayScreenModel;
using Wiring::CallsModel;
using Wiring::Held;
using Wiring::OnClick;

}  // namespace

void ThankForPlayScreen::SetParts(const Parts& parts) {
    // The plain pointers serve mainly to wire up the buttons in Awake; pieces used later are also
    // kept as handles, which the methods test before each use.
    _parts = parts;
    _creditLabels.clear();
    // One entry per credit, in the same order and with empty ones kept, because a credit button's
    // index is used to look up its label here.
    for (const auto& credit : parts.credits) {
        _creditLabels.push_back(Held(credit.label));
    }
    _bountyScreen = Held(parts.bountyScreen);
    _bountySize = Held(parts.bountySize);
    _mainScreen = Held(parts.mainScreen);
    _credsScreen = Held(parts.credsScreen);
    _logo = Held(parts.logo);
}

void ThankForPlayScreen::Awake() {
    Window::Awake();
    // The subscriptions are appended to _clicks, so a second pass would double them and one tap
    // would run its action twice.
    if (_woken) {
        return;
    }
    _woken = true;
    _clicks.push_back(CallsModel(_parts.socialButton, _viewModel, &Model::GoToSocial));
    _clicks.push_back(CallsModel(_parts.replayButton, _viewModel, &Model::ReplayGame));
    _clicks.push_back(OnClick(_parts.getBountyButton, [this] { OnGetBounty(); }));
    _clicks.push_back(OnClick(_parts.credButton, [this] { OpenCredits(); }));
    _clicks.push_back(OnClick(_parts.backCred, [this] { CloseCredits(); }));
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    for (std::size_t i = 0; i < _parts.credits.size(); ++i) {
        _clicks.push_back(
            OnClick(_parts.credits[i].button, [this, i] { OpenCreditLink(static_cast<int>(i)); }));
    }
}

// Does nothing when the window has no environment or no main screen model is found; the panels
// still switch in that case.
void ThankForPlayScreen::SetMainState(ViewModels::MainScreenState state) {
    if (!Environment) {
        return;
    }
    if (auto main = ViewModels::FindMainScreenModel(*Environment)) {
        main->ChangeState(state);
    }
}

void ThankForPlayScreen::OnIniting(
    std::shared_ptr<ViewModels::IThankForPlayScreenModel> viewModel) {
    _viewModel = std::move(viewModel);
    _viewModel->ChangeInterface();
    // Asked once per initialisation. From here on the window goes by its own flag and does not ask
    // the model again.
    _bountyOffered = !_viewModel->IsBountyTaken();
    if (_bountyOffered) {
        if (_bountySize) {
            _bountySize->SetText("x " + std::to_string(_viewModel->GetBountySize()));
        }
        if (_bountyScreen) {
            _bountyScreen->Play("ShowBonus");
        }
        if (_parts.getBountyButton) {
            _bountyTap.Offer(_parts.getBountyButton->GetGameObject());
        }
    } else if (_bountyScreen) {
        // A bounty taken at an earlier ending is not offered again.
        _bountyScreen->GetGameObject().SetActive(false);
    }
    _viewModel->SetLastScreen();
    if (_logo) {
        // Without a localized sprite the logo keeps the picture it already has.
        if (auto sprite =
                Localization::LocalizedImagesDictionary::Image::halcyraLogo()->LocalizedSprite()) {
            // The dictionary hands out a pointer to a const sprite while the image takes a
            // non-const one. The cast shares the same sprite and copies nothing.
            _logo->SetSprite(std::const_pointer_cast<Engine::Sprite>(sprite));
        }
    }
}

void ThankForPlayScreen::OnGetBounty() {
    if (!_viewModel || !_bountyOffered) {
        return;
    }
    // Taken once: the button does nothing more, whatever the taps that follow.
    _bountyOffered = false;
    _bountyTap.Withdraw();
    // The flag is already down at this point, so a call that comes back into this method while the
    // bounty is being added returns at once.
    _viewModel->AddBounty();
    if (_bountyScreen) {
        _bountyScreen->Play("HideBonus");
    }
}

void ThankForPlayScreen::OpenCredits() {
    // A second tap while the credits are up changes nothing and leaves the back-key listener as it
    // is.
    if (!_viewModel || CreditsShown()) {
        return;
    }
    SetMainState(ViewModels::MainScreenState::Credits);
    // Held just while the credits are open, so that the back key leads to CloseCredits, the same
    // as the panel's own back button.
    _backCredToken = _viewModel->AddNotifyOnBackCred([this] { CloseCredits(); });
    if (_credsScreen) {
        _credsScreen->SetActive(true);
    }
    if (_mainScreen) {
        _mainScreen->SetActive(false);
    }
}

// Does not check that the credits are up: any call sets the main state to ThankForPlayStatic and
// brings the main panel back.
void ThankForPlayScreen::CloseCredits() {
    SetMainState(ViewModels::MainScreenState::ThankForPlayStatic);
    if (_credsScreen) {
        _credsScreen->SetActive(false);
    }
    if (_mainScreen) {
        _mainScreen->SetActive(true);
    }
    // Last on purpose: on the back-key path this method runs inside the callback the token holds,
    // and nothing after this line needs the window.
    _backCredToken.Reset();
}

void ThankForPlayScreen::OpenCreditLink(int index) {
    // With six labels, 0 to 5 pass. Negative numbers have to be turned away before the cast below,
    // where -1 would become a huge unsigned index.
    if (index < 0 || index >= static_cast<int>(_creditLabels.size())) {
        return;
    }
    const auto& label = _creditLabels[static_cast<std::size_t>(index)];
    if (!label) {
        return;
    }
    if (auto address = LinkAddress(label->GetText())) {
        Components::OpenLink(GetWorld().Service<Engine::UrlOpener>(), *address);
    }
}

void ThankForPlayScreen::Update() {
    // A link clicked inside a credit's text opens as well.
    auto& input = GetWorld().Input();
    if (!input.PointerWentUp()) {
        return;
    }
    for (const auto& label : _creditLabels) {
        // Labels that are gone or not active are passed over, so credits that are hidden do not
        // catch a tap meant for the main panel.
        if (!label || !label->IsActiveAndEnabled()) {
            continue;
        }
        // The first label with a link under the pointer settles the tap, whether or not its target
        // can be opened.
        if (auto target = label->LinkAtScreen(input.PointerPosition())) {
            if (auto address = LinkAddress(*target)) {
                Components::OpenLink(GetWorld().Service<Engine::UrlOpener>(), *address);
            }
            return;
        }
    }
}

bool ThankForPlayScreen::CreditsShown() const {
    // False as well when there is no credits panel, so OpenCredits is not held back by a missing
    // one.
    return _credsScreen && _credsScreen->ActiveSelf();
}
bool ThankForPlayScreen::MainPanelShown() const {
    return _mainScreen && _mainScreen->ActiveSelf();
}
std::string ThankForPlayScreen::BountyLabel() const {
    // The condition covers both tests: the text is read only when the bounty is offered and its
    // label exists.
    return _bountyOffered && _bountySize ? _bountySize->GetText() : std::string();
}

void ThankForPlayScreen::OnDisposing() {
    _backCredToken.Reset();
    _bountyTap.Withdraw();
    // With the model gone, OnGetBounty and OpenCredits stop at their first check.
    _viewModel.reset();
}

void RegisterThankForPlayScreen(Engine::ComponentRegistry& registry) {
    registry.Register<ThankForPlayScreen>(
        "ThankForPlayScreen", [](ThankForPlayScreen& view, const Engine::TemplateSettings& s) {
            ThankForPlayScreen::Parts parts;
            parts.socialButton = s.Component<Engine::Button>("socialButton");
            parts.replayButton = s.Component<Engine::Button>("replayButton");
            parts.getBountyButton = s.Component<Engine::Button>("getBountyButton");
            parts.credButton = s.Component<Engine::Button>("credButton");
            parts.backCred = s.Component<Engine::Button>("backCred");
            parts.bountySize = s.Component<Engine::Text>("bountySize");
            parts.bountyScreen = s.Component<Engine::Animator>("bountyScreen");
            // The order of this list in the template becomes the index that OpenCreditLink takes.
            for (const auto& credit : s.List("credits")) {
                parts.credits.push_back({credit.Component<Engine::Text>("label"),
                                         credit.Component<Engine::Button>("button")});
            }
            parts.mainScreen = s.Object("mainScreen");
            parts.credsScreen = s.Object("credsScreen");
            parts.logo = s.Component<Engine::Image>("logo");
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
