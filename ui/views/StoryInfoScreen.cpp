/*
 * Fills the window of a story from its model and turns the buttons into calls on that model, with
 * a confirmation panel and an animated side panel handled here. Listening to the play button and
 * offering it for play belong together: ListenToPlay sets up both, and the confirmation or
 * RemoveListeners ends both. The offer needs the listener, the model and the button at once, so
 * Awake and OnIniting each try it and the later of the two succeeds. SetParts has to come before
 * Awake, which wires the buttons only once.
 */
#include "ui/views/StoryInfoScreen.h"

#include "platform/ui/Template.h"
#include "ui/components/OutsideClickDetector.h"
#include "ui/views/Wiring.h"

namespace Stories::UI::Views {

namespace {

using Wiring::CallsModel;
using Wiring::Held;
using Wiring::OnClick;

// A missing text gives an empty string, so the label is blanked instead of keeping what its
// template said.
std::string Translated(const ViewModels::StoryText& text) {
    return text ? text->Translation() : std::string();
}

// Looks at the object's own switch, not at its parents: a label switched on inside a hidden window
// still counts as shown.
bool Shown(const Engine::Handle<Engine::GameObject>& object) {
    return object && object->ActiveSelf();
}

}  // namespace

// The parts are kept as handles and tested before use, so a template may leave some of them out.
void StoryInfoScreen::SetParts(const Parts& parts) {
    _icon = Held(parts.icon);
    _playButton = Held(parts.playButton);
    _restartButton = Held(parts.restartButton);
    _showStoriesButton = Held(parts.showStoriesButton);
    _name = Held(parts.name);
    _desc = Held(parts.desc);
    _genre = Held(parts.genre);
    _firstPlayLabel = Held(parts.firstPlayLabel);
    _continuePlayLabel = Held(parts.continuePlayLabel);
    _settingsButton = Held(parts.settingsButton);
    _doyouwantstartagain = Held(parts.doyouwantstartagain);
    _dontWantToStart1 = Held(parts.dontWantToStart1);
    _dontWantToStart2 = Held(parts.dontWantToStart2);
    _chat = Held(parts.chat);
    _social = Held(parts.social);
    _animator = Held(parts.animator);
    _areYouSurePanel = Held(parts.areYouSurePanel);
}

void StoryInfoScreen::Awake() {
    Window::Awake();
    // A second Awake must not wire again: it would bring back the play listener that a
    // confirmation or a finished choice has taken away.
    if (_woken) {
        return;
    }
    _woken = true;
    ListenToPlay();
    _restart = OnClick(_restartButton, [this] { OnRestart(); });
    _showStories = OnClick(_showStoriesButton, [this] { OpenSidePanel(); });
    _settings = CallsModel(_settingsButton, _viewModel, &ViewModels::IStoryInfoModel::OpenSettings);
    _startAgain = OnClick(_doyouwantstartagain, [this] { OnStartAgain(); });
    _dontWant1 = OnClick(_dontWantToStart1, [this] { OnDontWantToStart(); });
    _dontWant2 = OnClick(_dontWantToStart2, [this] { OnDontWantToStart(); });
    _chatClick = CallsModel(_chat, _viewModel, &ViewModels::IStoryInfoModel::GoToChat);
    _socialClick = CallsModel(_social, _viewModel, &ViewModels::IStoryInfoModel::GoToSocial);
    // The detector is optional and is looked up on the window's own object; without one, no
    // outside click hides the side panel.
    if (auto* detector = GetGameObject().GetComponent<Components::OutsideClickDetector>()) {
        _outsideClick = detector->AddClickedOutside([this] { HideSidePanel(); });
    }
}

// Used by Awake and again when the player declines to start over, as the confirmation drops the
// play listener.
void StoryInfoScreen::ListenToPlay() {
    _play = OnClick(_playButton, [this] { OnPlay(); });
    OfferPlay();
}

// Safe to call at any time, since it works out the state anew: with the confirmation up, _play is
// empty, so a call withdraws the offer instead of making one.
void StoryInfoScreen::OfferPlay() {
    // Only the window of a story (not the copy the templates keep) waits for play.
    if (_play && _viewModel && _playButton) {
        _playOffer.Offer(_playButton->GetGameObject());
    } else {
        _playOffer.Withdraw();
    }
}

void StoryInfoScreen::OnIniting(std::shared_ptr<ViewModels::IStoryInfoModel> viewModel) {
    _viewModel = std::move(viewModel);
    const auto& story = _viewModel->Story();
    // The picture from the template stays when the story names no icon or the resources have no
    // sprite for it.
    if (_icon && Environment && !story.Icon.empty()) {
        if (auto sprite = Environment->UIResources().GetBackgroundStorySprite(story.Icon)) {
            _icon->SetSprite(std::move(sprite));
        }
    }
    if (_name) {
        _name->SetText(Translated(story.Name));
    }
    if (_desc) {
        _desc->SetText(Translated(story.Desc));
    }
    if (_genre) {
        _genre->SetText(Translated(story.Genre));
    }
    // Progress of 0 with the last screen on still counts as begun and shows the continue label.
    // With progress 0 and the last screen off, the labels stay as the template set them and only
    // the start-again button is hidden.
    if (_viewModel->GetProgress() > 0 || _viewModel->IsLastScreenOn()) {
        if (_continuePlayLabel) {
            _continuePlayLabel->SetActive(true);
        }
        if (_firstPlayLabel) {
            _firstPlayLabel->SetActive(false);
        }
    } else if (_doyouwantstartagain) {
        // Nothing to start again.
        _doyouwantstartagain->GetGameObject().SetActive(false);
    }
    OfferPlay();
}

// Ends the ways to play, restart, open the side panel or open the settings. OnPlay and OnRestart
// call this before they reach the model, so a quick second tap can't start or restart the story
// twice.
void StoryInfoScreen::RemoveListeners() {
    _play.Reset();
    _playOffer.Withdraw();
    _restart.Reset();
    _showStories.Reset();
    _settings.Reset();
}

void StoryInfoScreen::OnPlay() {
    RemoveListeners();
    if (_viewModel) {
        _viewModel->Start();
    }
}

void StoryInfoScreen::OnRestart() {
    RemoveListeners();
    if (_viewModel) {
        _viewModel->Restart();
    }
}

// Only the play button is silenced here; the restart button keeps its listener, so a restart can
// still be chosen while the panel is up.
void StoryInfoScreen::OnStartAgain() {
    if (_areYouSurePanel) {
        _areYouSurePanel->SetActive(true);
    }
    // Play does nothing while the confirmation is up.
    _play.Reset();
    _playOffer.Withdraw();
}

// Shared by both refusing buttons. Hiding the panel alone would leave the play button dead, so its
// listener and offer are set up again.
void StoryInfoScreen::OnDontWantToStart() {
    if (_areYouSurePanel) {
        _areYouSurePanel->SetActive(false);
    }
    ListenToPlay();
}

void StoryInfoScreen::OpenSidePanel() {
    if (_animator) {
        _animator->Play("Open");
    }
    // Recorded even without an animator, so that HideSidePanel still pairs with each opening.
    _isOpen = true;
}

// Outside clicks also arrive while the panel is closed; without this check each of them would play
// the hiding animation.
void StoryInfoScreen::HideSidePanel() {
    if (!_isOpen) {
        return;
    }
    if (_animator) {
        _animator->Play("Hide");
    }
    _isOpen = false;
}

bool StoryInfoScreen::IsConfirmationShown() const {
    return Shown(_areYouSurePanel);
}
bool StoryInfoScreen::IsContinueLabelShown() const {
    return Shown(_continuePlayLabel);
}
bool StoryInfoScreen::IsFirstPlayLabelShown() const {
    return Shown(_firstPlayLabel);
}
// Asks the object that carries the button, the same one OnIniting switches off for a story not yet
// begun. False as well when the template has no such button.
bool StoryInfoScreen::IsStartAgainShown() const {
    return _doyouwantstartagain && _doyouwantstartagain->GetGameObject().ActiveSelf();
}

// The offer is withdrawn before the model goes, so the play button isn't offered for a story the
// window no longer holds.
void StoryInfoScreen::OnDisposing() {
    RemoveListeners();
    _viewModel.reset();
}

void RegisterStoryInfoScreen(Engine::ComponentRegistry& registry) {
    // Registered along with the window because Awake looks for this component, so a template of
    // the window can carry it without a separate registration.
    Components::RegisterOutsideClickDetector(registry);
    registry.Register<StoryInfoScreen>(
        "StoryInfoScreen", [](StoryInfoScreen& view, const Engine::TemplateSettings& s) {
            StoryInfoScreen::Parts parts;
            parts.icon = s.Component<Engine::Image>("icon");
            parts.playButton = s.Component<Engine::Button>("playButton");
            parts.restartButton = s.Component<Engine::Button>("restartButton");
            parts.showStoriesButton = s.Component<Engine::Button>("showStoriesButton");
            parts.name = s.Component<Engine::Text>("name");
            parts.desc = s.Component<Engine::Text>("desc");
            parts.genre = s.Component<Engine::Text>("genre");
            // The two labels and the confirmation panel are taken as plain objects, since the
            // window only switches them on and off.
            parts.firstPlayLabel = s.Object("firstPlayLabel");
            parts.continuePlayLabel = s.Object("continuePlayLabel");
            parts.settingsButton = s.Component<Engine::Button>("settingsButton");
            parts.doyouwantstartagain = s.Component<Engine::Button>("doyouwantstartagain");
            parts.dontWantToStart1 = s.Component<Engine::Button>("dontWantToStart1");
            parts.dontWantToStart2 = s.Component<Engine::Button>("dontWantToStart2");
            parts.chat = s.Component<Engine::Button>("chat");
            parts.social = s.Component<Engine::Button>("social");
            parts.animator = s.Component<Engine::Animator>("animator");
            parts.areYouSurePanel = s.Object("areYouSurePanel");
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
