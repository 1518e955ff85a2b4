#include "ui/views/ChoiceBubblesContainer.h"

#include "platform/core/Log.h"
#include "ui/views/DialogView.h"

namespace Stories::UI::Views {

namespace {

template <class T>
Engine::Handle<T> HandleOf(T* object) {
    return object ? Engine::Object::HandleTo(*object) : Engine::Handle<T>();
}

Engine::Handle<Engine::GameObject> HandleOf(Engine::GameObject* object) {
    return object ? object->GetHandle() : Engine::Handle<Engine::GameObject>();
}

}  // namespace

// --- one answer -----------------------------------------------------------------------

void ChoiceBubble::SetParts(const Parts& parts) {
    _button = HandleOf(parts.button);
    _choiceText = HandleOf(parts.choiceText);
    _costVisualisation = HandleOf(parts.costVisualisation);
    _cost = HandleOf(parts.cost);
    _animator = HandleOf(parts.animator);
    _animationDelay = parts.animationDelay;
    _backGroundSprite = HandleOf(parts.backGroundSprite);
}

void ChoiceBubble::Initialize(const Logic::Settings::ChoiceData& choiceData, int index,
                              std::function<void()> action) {
    if (_choiceText) {
        _choiceText->SetText(choiceData.Phrase()->Translation());
    }
    const int cost = choiceData.Cost();
    if (cost < 1) {
        if (_choiceText) {
            _choiceText->SetMargins(Engine::Margins{});
        }
        if (_costVisualisation) {
            _costVisualisation->SetActive(false);
        }
    } else {
        if (_cost) {
            _cost->SetText(std::to_string(cost));
        }
        if (_backGroundSprite && _uIResources) {
            if (auto premium = _uIResources->GetAnswerDiamondBack()) {
                _backGroundSprite->SetSprite(std::move(premium));
            }
        }
    }
    _action = std::move(action);
    if (_button) {
        _click = _button->OnClick().Subscribe([this] {
            if (_action) {
                _action();
            }
        });
    }
    if (_animator) {
        _animator->SetEnabled(false);
    }
    if (GetGameObject().ActiveInHierarchy()) {
        StartRoutine(Appear(_animationDelay * static_cast<float>(index)));
    }
}

Engine::Routine ChoiceBubble::Appear(float delay) {
    if (delay > 0) {
        co_await Engine::WaitSeconds{delay};
    }
    if (_animator) {
        _animator->SetEnabled(true);
    }
}

// --- the question -----------------------------------------------------------------------

void ChoiceBubblesContainer::SetParts(const Parts& parts) {
    _text = HandleOf(parts.text);
    _name = HandleOf(parts.name);
    _choicesContainer = HandleOf(parts.choicesContainer);
    _choiceBubbleTemplate = parts.choiceBubbleTemplate;
    _tailChanger = HandleOf(parts.tailChanger);
    _avatarPlaceHolder = HandleOf(parts.avatarPlaceHolder);
    _avatarChanger = HandleOf(parts.avatarChanger);
    _anim = HandleOf(parts.anim);
    _invisibleColor = parts.invisibleColor;
    _targetColor = parts.targetColor;
    _vertLayoutGroup = HandleOf(parts.vertLayoutGroup);
}

std::vector<ChoiceBubble*> ChoiceBubblesContainer::Answers() const {
    std::vector<ChoiceBubble*> answers;
    for (const auto& answer : _answers) {
        if (answer) {
            answers.push_back(answer.Get());
        }
    }
    return answers;
}

void ChoiceBubblesContainer::OnIniting(
    std::shared_ptr<ViewModels::IChoiceBubblesContainerModel> viewModel) {
    _viewModel = std::move(viewModel);
    if (Environment) {
        if (_name) {
            _name->SetResources(&Environment->UIResources());
        }
        if (_tailChanger) {
            _tailChanger->SetResources(&Environment->UIResources());
        }
    }
    if (const auto* data = _viewModel->Data()) {
        _message = data->Phrase()->Translation();
        if (_text) {
            _text->SetText(_message);
        }
        if (_tailChanger) {
            _tailChanger->SetTailType(_message.find("<i>") == std::string::npos);
        }
        _emotion = data->Emotion();
    }
    if (_name) {
        _name->Initialize(_viewModel->Name(), _viewModel->PhraseAuthorSex());
    }
    _remainDelayTime = _viewModel->InputAvailabilityDelay();
    _inputAvailabilityDelay = _viewModel->InputAvailabilityDelay();
}

void ChoiceBubblesContainer::Update() {
    _remainDelayTime -= static_cast<float>(GetGameObject().GetWorld().GetTime().deltaTime);
}

void ChoiceBubblesContainer::BindTo(Gameplay::Entity::IAvatar& avatar) {
    _avatar = &avatar;
    if (Engine::GameObject* portrait = avatar.ViewObject(); portrait && _avatarPlaceHolder) {
        portrait->SetParent(_avatarPlaceHolder.Get());
    }
    _direction = std::string(Logic::Settings::EnumName(avatar.Direction()));
    if (_viewModel && _viewModel->Data()) {
        _emotion = _viewModel->Data()->Emotion();
    }
    if (_avatarChanger) {
        _avatarChanger->SetAvatar(_emotion, avatar);
    }
}

void ChoiceBubblesContainer::CreateChoiceBubbles() {
    const auto* data = _viewModel ? _viewModel->Data() : nullptr;
    if (!data || !_choiceBubbleTemplate || !_choicesContainer) {
        return;
    }
    // The template's sample answers show how the column looks; the node's own
    // answers take their place.
    std::vector<Engine::GameObject*> samples;
    for (const auto& child : _choicesContainer->Children()) {
        samples.push_back(child.get());
    }
    for (auto* sample : samples) {
        sample->Destroy();
    }
    _answers.clear();
    const auto& answers = data->ChoiceData();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Engine::GameObject& made = Engine::Instantiate(*_choiceBubbleTemplate, *_choicesContainer);
        auto* bubble = made.GetComponent<ChoiceBubble>();
        if (!bubble) {
            Engine::Log::Error("The answer template " + _choiceBubbleTemplate->Origin() +
                               " has no ChoiceBubble");
            made.Destroy();
            return;
        }
        if (Environment) {
            bubble->SetResources(&Environment->UIResources());
        }
        const int index = static_cast<int>(i);
        bubble->Initialize(answers[i], index, [this, index] { TryChoose(index); });
        _answers.push_back(Engine::Object::HandleTo(*bubble));
    }
}

void ChoiceBubblesContainer::TryChoose(int index) {
    // Answers count once the window has been open for the click delay, typed or not.
    if (_remainDelayTime <= 0 && _viewModel) {
        _viewModel->Select(index);
    }
}

Engine::Routine ChoiceBubblesContainer::OnShowing() {
    return Showing(false);
}

Engine::Routine ChoiceBubblesContainer::OnShowingWithoutAnimation() {
    return Showing(true);
}

Engine::Routine ChoiceBubblesContainer::Showing(bool immediately) {
    auto self = GetHandle();
    if (immediately && _anim) {
        _anim->SetTrigger(DialogView::kInstantTrigger);
    }
    if (_anim) {
        _anim->SetBool(_direction, true);
    }
    if (immediately && _anim) {
        if (auto state = _anim->CurrentState(0)) {
            co_await Engine::WaitSeconds{state->length / 4};
        }
        if (!self) {
            co_return;
        }
    }
    CreateChoiceBubbles();
    Engine::Routine base = immediately ? Window::OnShowingWithoutAnimation() : Window::OnShowing();
    co_await std::move(base);
}

void ChoiceBubblesContainer::PrepareBoxAndStartPrinting() {
    StopRoutine(_typing);
    if (GetGameObject().ActiveInHierarchy()) {
        _typing = StartRoutine(TypeText(kTextPause));
    }
}

Engine::Routine ChoiceBubblesContainer::TypeText(float pause) {
    if (_anim) {
        _anim->SetEnabled(false);
    }
    if (_vertLayoutGroup) {
        _vertLayoutGroup->SetChildControlHeight(false);
    }
    if (_text) {
        _text->SetText(std::string());
        _text->SetColor(_invisibleColor);
    }
    co_await Engine::NextFrame{};
    if (_text) {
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
    co_await Engine::WaitSeconds{_inputAvailabilityDelay};
    if (_vertLayoutGroup) {
        _vertLayoutGroup->SetChildControlHeight(true);
    }
}

Engine::Routine ChoiceBubblesContainer::OnHiding() {
    return Hiding();
}

Engine::Routine ChoiceBubblesContainer::Hiding() {
    auto self = GetHandle();
    if (_anim) {
        _anim->SetEnabled(true);
        _anim->SetTrigger(DialogView::kOutCommand);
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

void ChoiceBubblesContainer::OnDisposing() {
    _viewModel.reset();
}

void RegisterChoiceViews(Engine::ComponentRegistry& registry) {
    registry.Register<ChoiceBubble>(
        "ChoiceBubble", [](ChoiceBubble& c, const Engine::TemplateSettings& s) {
            ChoiceBubble::Parts parts;
            parts.button = s.Component<Engine::Button>("button");
            parts.choiceText = s.Component<Engine::Text>("choiceText");
            parts.costVisualisation = s.Object("costVisualisation");
            parts.cost = s.Component<Engine::Text>("cost");
            parts.animator = s.Component<Engine::Animator>("animator");
            parts.animationDelay = s.Float("animationDelay", ChoiceBubble::kDefaultAnimationDelay);
            parts.backGroundSprite = s.Component<Engine::Image>("backGroundSprite");
            c.SetParts(parts);
        });
    registry.Register<ChoiceBubblesContainer>(
        "ChoiceBubblesContainer",
        [](ChoiceBubblesContainer& view, const Engine::TemplateSettings& s) {
            ChoiceBubblesContainer::Parts parts;
            parts.text = s.Component<Engine::Text>("text");
            parts.name = s.Component<Components::PhraseAuthorName>("name");
            parts.choicesContainer = s.Object("choicesContainer");
            parts.choiceBubbleTemplate = s.GetTemplate("choiceBubbleTemplate");
            parts.tailChanger = s.Component<Components::TailChanger>("tailChanger");
            parts.avatarPlaceHolder = s.Object("avatarPlaceHolder");
            parts.avatarChanger = s.Component<Components::AvatarChanger>("avatarChanger");
            parts.anim = s.Component<Engine::Animator>("anim");
            parts.invisibleColor = s.GetColor("invisibleColor", Engine::Color::Black());
            parts.targetColor = s.GetColor("targetColor", Engine::Color::Black());
            parts.vertLayoutGroup = s.Component<Engine::LayoutGroup>("vertLayoutGroup");
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
