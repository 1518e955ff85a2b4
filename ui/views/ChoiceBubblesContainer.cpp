/*
 * Shows a question in a speech bubble with a column of answer bubbles, and hands the chosen
 * answer's index to the view model. The registered setters fill the parts from template settings,
 * OnIniting then takes text, speaker and delay from the view model, and Showing builds the answers
 * before the base window opens. A tap runs the action stored in the bubble, which leads to
 * TryChoose; that lets it through only when the countdown kept by Update has run out. Parts are
 * held as handles and tested before most uses, so a template may leave many of them out.
 */
#include "ui/views/ChoiceBubblesContainer.h"

#include "platform/core/Log.h"

namespace Stories::UI::Views {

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

// Call SetResources first: the premium background is looked up here and not again later. A cost of
// 0 hides the badge and clears the text margins, while a cost of 5 writes "5" and swaps the
// background.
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
        // The tap reads _action when it happens, so it runs whatever the latest Initialize stored.
        _click = _button->OnClick().Subscribe([this] {
            if (_action) {
                _action();
            }
        });
    }
    // Off until Appear switches it on; Appeared() reads this same flag.
    if (_animator) {
        _animator->SetEnabled(false);
    }
    if (GetGameObject().ActiveInHierarchy()) {
        // The delay grows with the index: at 0.3 seconds, answers 0, 1 and 2 wait 0, 0.3 and 0.6
        // seconds.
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
    _choicesContainer = HandleOf(parts.choicesContainer);
    _choiceBubbleTemplate = parts.choiceBubbleTemplate;
    _vertLayoutGroup = HandleOf(parts.vertLayoutGroup);
    SetTextParts(parts.text, parts.anim, parts.invisibleColor, parts.targetColor);
    SetSpeakerParts({parts.name, parts.avatarChanger, parts.tailChanger, parts.avatarPlaceHolder});
}

// Bubbles destroyed since they were made are left out, so a position in this list need not match
// the index that TryChoose takes.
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
    if (const auto* data = _viewModel->Data()) {
        _message = data->Phrase()->Translation();
        SetLabel(_message);
        SetTail(_message);
        _emotion = data->Emotion();
    }
    InitSpeaker(_viewModel->Name(), _viewModel->PhraseAuthorSex());
    // Two copies of one delay: this one is counted down by Update and gates the taps, the other
    // stays whole for the wait at the end of TypeText.
    _remainDelayTime = _viewModel->InputAvailabilityDelay();
    _inputAvailabilityDelay = _viewModel->InputAvailabilityDelay();
}

void ChoiceBubblesContainer::Update() {
    // The count starts from OnIniting and simply runs on below zero, which is why TryChoose tests
    // for zero or less.
    _remainDelayTime -= static_cast<float>(GetGameObject().GetWorld().GetTime().deltaTime);
}

void ChoiceBubblesContainer::BindTo(Gameplay::Entity::IAvatar& avatar) {
    if (_viewModel && _viewModel->Data()) {
        _emotion = _viewModel->Data()->Emotion();
    }
    SpeakerBubbleWindow::BindTo(avatar);
}

void ChoiceBubblesContainer::CreateChoiceBubbles() {
    const auto* data = _viewModel ? _viewModel->Data() : nullptr;
    if (!data || !_choiceBubbleTemplate || !_choicesContainer) {
        return;
    }
    // The template's sample answers show how the column looks; the node's own
    // answers take their place.
    std::vector<Engine::GameObject*> samples;
    // Collected first because Destroy changes the child list this loop walks.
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
        // Every copy comes from the same template, so the remaining answers would fail too; the
        // loop ends here instead of logging once for each.
        if (!bubble) {
            Engine::Log::Error("The answer template " + _choiceBubbleTemplate->Origin() +
                               " has no ChoiceBubble");
            made.Destroy();
            return;
        }
        // Has to come before Initialize, which picks the premium background from these resources.
        if (Environment) {
            bubble->SetResources(&Environment->UIResources());
        }
        const int index = static_cast<int>(i);
        // The index is captured by value and is the answer's place in ChoiceData, the same number
        // that Select receives.
        bubble->Initialize(answers[i], index, [this, index] { TryChoose(index); });
        _answers.push_back(Engine::Object::HandleTo(*bubble));
    }
}

// A tap that comes too early is dropped, not kept for later. The cost plays no part in this test.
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

// Both ways of opening run through here. The immediate one fires the instant trigger and waits a
// quarter of the current state's length, 0.25 seconds for a state of one second, before it goes
// on.
Engine::Routine ChoiceBubblesContainer::Showing(bool immediately) {
    // Taken before the first wait, since the window can be destroyed during it and its members
    // must not be touched afterwards.
    auto self = GetHandle();
    if (immediately && _anim) {
        _anim->SetTrigger(kInstantTrigger);
    }
    SetDirectionParameter();
    if (immediately && _anim) {
        if (auto state = _anim->CurrentState(0)) {
            co_await Engine::WaitSeconds{state->length / 4};
        }
        if (!self) {
            co_return;
        }
    }
    // Made before the base routine is created, so the answers are already in the column when the
    // opening runs.
    CreateChoiceBubbles();
    Engine::Routine base = immediately ? Window::OnShowingWithoutAnimation() : Window::OnShowing();
    co_await std::move(base);
}

void ChoiceBubblesContainer::PrepareBoxAndStartPrinting() {
    StartTyping(TypeText(kTextPause));
}

Engine::Routine ChoiceBubblesContainer::TypeText(float pause) {
    auto self = GetHandle();
    SetAnimatorEnabled(false);
    // The answers below keep their place while the question grows.
    if (_vertLayoutGroup) {
        _vertLayoutGroup->SetChildControlHeight(false);
    }
    // The label is emptied in the invisible colour and given a frame, then gets its real colour
    // and another frame before the first word is typed.
    SetLabel(std::string());
    SetLabelColor(_invisibleColor);
    co_await Engine::NextFrame{};
    SetLabelColor(_targetColor);
    co_await Engine::NextFrame{};
    Engine::Routine words = TypeWords(pause);
    co_await std::move(words);
    // Waits the full delay again once typing is over, apart from the countdown behind TryChoose.
    // Answers can therefore be taken before the layout gets its height control back.
    Engine::Routine wait = ClickDelay(_inputAvailabilityDelay);
    co_await std::move(wait);
    // The window may be gone after these waits, so the handle is tested before the layout group
    // member is read.
    if (self && _vertLayoutGroup) {
        _vertLayoutGroup->SetChildControlHeight(true);
    }
}

// The names given here are the "type" values that templates use. An omitted animationDelay falls
// back to the bubble's default, and omitted colours to black.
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
