#include "ui/views/DialogView.h"

#include "platform/core/Log.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

namespace {

template <class T>
Engine::Handle<T> HandleOf(T* object) {
    return object ? Engine::Object::HandleTo(*object) : Engine::Handle<T>();
}

// A phrase set in italics is a thought.
bool IsSaidOutLoud(const std::string& phrase) {
    return phrase.find("<i>") == std::string::npos;
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

void DialogView::SetParts(const Parts& parts) {
    _button = HandleOf(parts.button);
    _text = HandleOf(parts.text);
    _name = HandleOf(parts.name);
    _avatarChanger = HandleOf(parts.avatarChanger);
    _tailChanger = HandleOf(parts.tailChanger);
    _avatarPlaceHolder = parts.avatarPlaceHolder ? parts.avatarPlaceHolder->GetHandle()
                                                 : Engine::Handle<Engine::GameObject>();
    _anim = HandleOf(parts.anim);
    _contentSizeFitter = HandleOf(parts.contentSizeFitter);
    _invisibleColor = parts.invisibleColor;
    _targetColor = parts.targetColor;
}

void DialogView::Awake() {
    Window::Awake();
    if (_button) {
        _click = _button->OnClick().Subscribe([this] { OnClick(); });
    }
}

void DialogView::OnIniting(std::shared_ptr<ViewModels::IDialogViewModel> viewModel) {
    _viewModel = std::move(viewModel);
    if (Environment) {
        if (_name) {
            _name->SetResources(&Environment->UIResources());
        }
        if (_tailChanger) {
            _tailChanger->SetResources(&Environment->UIResources());
        }
    }
    // Delivers the current phrase at once.
    _phrase = _viewModel->Phrase().Subscribe(
        [this](const ViewModels::PhrasePtr& data) { OnDataChanged(data); });
    if (const auto& phrase = _viewModel->Phrase().Value()) {
        _message = phrase->Phrase;
        if (_text) {
            _text->SetText(_message);
        }
    }
    if (_name) {
        _name->Initialize(_viewModel->Name(), _viewModel->Sex());
    }
}

void DialogView::OnDataChanged(const ViewModels::PhrasePtr& data) {
    if (!data) {
        if (_viewModel) {
            _viewModel->Accept();
        }
        return;
    }
    if (_message.empty() && _text) {
        _text->SetText(data->Phrase);
    }
    _message = data->Phrase;
    if (_canPrint) {
        StartTyping();
    }
    if (_tailChanger) {
        _tailChanger->SetTailType(IsSaidOutLoud(data->Phrase));
    }
    _emotion = data->Emotion;
    if (_avatar && _avatarChanger) {
        _avatarChanger->SetAvatar(_emotion, *_avatar);
    }
}

void DialogView::BindTo(Gameplay::Entity::IAvatar& avatar) {
    _avatar = &avatar;
    if (Engine::GameObject* portrait = avatar.ViewObject(); portrait && _avatarPlaceHolder) {
        portrait->SetParent(_avatarPlaceHolder.Get());
    }
    _direction = std::string(Logic::Settings::EnumName(avatar.Direction()));
    if (_avatarChanger) {
        _avatarChanger->SetAvatar(_emotion, avatar);
    }
}

void DialogView::SetDirectionParameter() {
    if (_anim) {
        _anim->SetBool(_direction, true);
    }
}

Engine::Routine DialogView::OnShowing() {
    SetDirectionParameter();
    return Window::OnShowing();
}

Engine::Routine DialogView::OnShowingWithoutAnimation() {
    return ShowWithoutAnimation();
}

Engine::Routine DialogView::ShowWithoutAnimation() {
    if (_anim) {
        _anim->SetTrigger(kInstantTrigger);
    }
    SetDirectionParameter();
    Engine::Routine base = Window::OnShowingWithoutAnimation();
    co_await std::move(base);
}

void DialogView::PrepareBoxAndStartPrinting() {
    StartTyping();
}

void DialogView::StartTyping() {
    // A new phrase replaces the one being typed.
    StopRoutine(_typing);
    if (GetGameObject().ActiveInHierarchy()) {
        _typing = StartRoutine(TypeText(kTextPause));
    }
}

Engine::Routine DialogView::TypeText(float pause) {
    _canPrint = true;
    _canPass = false;
    if (_anim) {
        _anim->SetEnabled(false);
    }
    // The whole phrase, unseen, gives the bubble its final size first.
    if (_text) {
        _text->SetColor(_invisibleColor);
        _text->SetText(_message);
    }
    co_await Engine::NextFrame{};
    if (_contentSizeFitter) {
        _contentSizeFitter->SetEnabled(false);
    }
    if (_text) {
        _text->SetText(std::string());
        _text->SetColor(_targetColor);
    }
    _textToPrint = SplitWords(_message);
    co_await Engine::NextFrame{};
    std::string shown;
    for (const auto& word : _textToPrint) {
        shown += word;
        shown += ' ';
        if (_text) {
            _text->SetText(shown);
        }
        co_await Engine::WaitSeconds{pause};
    }
    co_await Engine::WaitSeconds{_viewModel ? _viewModel->InputAvailabilityDelay() : 0.0f};
    if (_contentSizeFitter) {
        _contentSizeFitter->SetEnabled(true);
    }
    _canPass = true;
}

void DialogView::OnClick() {
    // Typing cannot be skipped: a tap counts once the phrase is typed and the
    // delay has passed.
    if (!_canPass || !_viewModel) {
        return;
    }
    _canPass = false;
    _viewModel->Next();
}

Engine::Routine DialogView::OnHiding() {
    return Hiding();
}

Engine::Routine DialogView::Hiding() {
    auto self = GetHandle();
    if (_anim) {
        _anim->SetEnabled(true);
        _anim->SetTrigger(kOutCommand);
        if (auto state = _anim->CurrentState(0)) {
            co_await Engine::WaitSeconds{state->length / 2};
        }
    }
    if (!self) {
        co_return;
    }
    if (_avatar) {
        _avatar->DetachCharacterFromView();
        _avatar = nullptr;
    }
    Engine::Routine base = Window::OnHiding();
    co_await std::move(base);
}

void DialogView::OnDisposing() {
    _phrase = {};
    _viewModel.reset();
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
