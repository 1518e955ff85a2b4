/*
 * Shows the phrases of a dialog one after another in the speaker's bubble. Each phrase from the
 * view model reaches OnDataChanged, which stores it, types it if printing is allowed, and sets the
 * tail and emotion. PrepareBoxAndStartPrinting types the stored phrase when printing was not yet
 * allowed on its arrival. A tap that OnClick lets through asks the model for the next phrase, and
 * a null phrase ends the dialog with Accept.
 */
#include "ui/views/DialogView.h"

#include "platform/core/Log.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

void DialogView::SetParts(const Parts& parts) {
    // Kept as handles, not raw pointers, so that a part destroyed before the view can be noticed.
    _button = HandleOf(parts.button);
    _contentSizeFitter = HandleOf(parts.contentSizeFitter);
    SetTextParts(parts.text, parts.anim, parts.invisibleColor, parts.targetColor);
    SetSpeakerParts({parts.name, parts.avatarChanger, parts.tailChanger, parts.avatarPlaceHolder});
}

void DialogView::Awake() {
    SpeakerBubbleWindow::Awake();
    if (_button) {
        _click = _button->OnClick().Subscribe([this] { OnClick(); });
    }
}

void DialogView::OnIniting(std::shared_ptr<ViewModels::IDialogViewModel> viewModel) {
    _viewModel = std::move(viewModel);
    // Delivers the current phrase at once.
    _phrase = _viewModel->Phrase().Subscribe(
        [this](const ViewModels::PhrasePtr& data) { OnDataChanged(data); });
    if (const auto& phrase = _viewModel->Phrase().Value()) {
        _message = phrase->Phrase;
        SetLabel(_message);
    }
    InitSpeaker(_viewModel->Name(), _viewModel->Sex());
}

void DialogView::OnDataChanged(const ViewModels::PhrasePtr& data) {
    // No phrase is left, so the node is accepted and the bubble keeps its last text.
    if (!data) {
        if (_viewModel) {
            _viewModel->Accept();
        }
        return;
    }
    // Only a first phrase goes into the label at once; a later one leaves the old text until its
    // typing starts.
    if (_message.empty()) {
        SetLabel(data->Phrase);
    }
    _message = data->Phrase;
    // Before printing is allowed the phrase is only stored, and PrepareBoxAndStartPrinting types
    // it later.
    if (_canPrint) {
        StartTyping(TypeText(kTextPause));
    }
    SetTail(data->Phrase);
    ShowEmotion(data->Emotion);
}

Engine::Routine DialogView::OnShowing() {
    if (Play::Hooks::Get().FastForward()) {
        // Nothing is drawn: the bubble's unfolding only paces the eye.
        return ShowWithoutAnimation();
    }
    // Set before the base starts the opening, so that the animation already knows its direction.
    SetDirectionParameter();
    return SpeakerBubbleWindow::OnShowing();
}

Engine::Routine DialogView::OnShowingWithoutAnimation() {
    return ShowWithoutAnimation();
}

Engine::Routine DialogView::ShowWithoutAnimation() {
    if (_anim) {
        _anim->SetTrigger(kInstantTrigger);
    }
    SetDirectionParameter();
    Engine::Routine base = SpeakerBubbleWindow::OnShowingWithoutAnimation();
    co_await std::move(base);
}

void DialogView::PrepareBoxAndStartPrinting() {
    StartTyping(TypeText(kTextPause));
}

Engine::Routine DialogView::TypeText(float pause) {
    // The whole phrase, unseen, gives the bubble its final size first.
    return TypeFitted(pause, _viewModel ? _viewModel->InputAvailabilityDelay() : 0.0f,
                      _contentSizeFitter.Get());
}

void DialogView::OnClick() {
    // Typing cannot be skipped: a tap counts once the phrase is typed and the
    // delay has passed.
    if (!_canPass || !_viewModel) {
        return;
    }
    // Closed before Next(), which may deliver a phrase within the call; closing afterwards could
    // undo what that phrase set up. It also makes a quick second tap do nothing.
    SetPassable(false);
    _viewModel->Next();
}

void DialogView::OnDisposing() {
    // The handler captures this, so it is dropped before the base class tears down.
    _phrase = {};
    SpeakerBubbleWindow::OnDisposing();
}

void RegisterDialogView(Engine::ComponentRegistry& registry) {
    registry.Register<DialogView>(
        "DialogView", [](DialogView& view, const Engine::TemplateSettings& s) {
            DialogView::Parts parts;
            parts.button = s.Component<Engine::Button>("button");
            parts.text = s.Component<Engine::Text>("text");
            parts.name = s.Component<Components::PhraseAuthorName>("name");
            parts.avatarChanger = s.Component<Components::AvatarChanger>("avatarChanger");
            parts.tailChanger = s.Component<Components::TailChanger>("tailChanger");
            parts.avatarPlaceHolder = s.Object("avatarPlaceHolder");
            parts.anim = s.Component<Engine::Animator>("anim");
            parts.contentSizeFitter = s.Component<Engine::ContentSizeFitter>("contentSizeFitter");
            parts.invisibleColor = s.GetColor("invisibleColor", Engine::Color::Black());
            parts.targetColor = s.GetColor("targetColor", Engine::Color::Black());
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
