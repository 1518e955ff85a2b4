#pragma once

// The window of a question with its answer bubbles (template kind
// "ChoiceBubblesContainer"). The answers appear one after the other; a tap on one
// takes it once the click delay after the window opened is over, when the player
// can pay for it. The question is typed once the opening animation has unfolded.
//
//   {"type": "ChoiceBubblesContainer", "text": {"ref": "Bubble/Text"},
//    "name": {"ref": "Bubble"}, "choicesContainer": {"ref": "Choices"},
//    "choiceBubbleTemplate": "UI/Choice/ChoiceBubble", "tailChanger": {"ref": "."},
//    "avatarPlaceHolder": {"ref": "Portrait/AvatarPlaceHolder"}, "avatarChanger": {"ref": "."},
//    "anim": {"ref": "."}, "vertLayoutGroup": {"ref": "Bubble"},
//    "invisibleColor": "#1E223000", "targetColor": "#1E2230"}
//   {"type": "ChoiceBubble", "button": {"ref": "."}, "choiceText": {"ref": "Text"},
//    "costVisualisation": {"ref": "Cost"}, "cost": {"ref": "Cost/Amount"},
//    "animator": {"ref": "."}, "animationDelay": 0.3, "backGroundSprite": {"ref": "Face"}}

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "ui/components/SpeechComponents.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/views/BubbleWindow.h"

namespace Stories::UI::Views {

// One answer: its text, its cost badge and premium background when it costs
// crystals, appearing after the answers before it.
class ChoiceBubble final : public Engine::Component {
public:
    static constexpr float kDefaultAnimationDelay = 0.3f;

    struct Parts {
        Engine::Button* button = nullptr;
        Engine::Text* choiceText = nullptr;
        Engine::GameObject* costVisualisation = nullptr;
        Engine::Text* cost = nullptr;
        Engine::Animator* animator = nullptr;
        float animationDelay = kDefaultAnimationDelay;
        Engine::Image* backGroundSprite = nullptr;
    };
    void SetParts(const Parts& parts);
    void SetResources(Resources::UIResources* uIResources) { _uIResources = uIResources; }
    void Initialize(const Logic::Settings::ChoiceData& choiceData, int index,
                    std::function<void()> action);

    bool CostShown() const { return _costVisualisation && _costVisualisation->ActiveSelf(); }
    bool Appeared() const { return _animator && _animator->Enabled(); }
    Engine::Button* GetButton() const { return _button.Get(); }

private:
    Engine::Routine Appear(float delay);

    Engine::Handle<Engine::Button> _button;
    Engine::Handle<Engine::Text> _choiceText;
    Engine::Handle<Engine::GameObject> _costVisualisation;
    Engine::Handle<Engine::Text> _cost;
    Engine::Handle<Engine::Animator> _animator;
    float _animationDelay = kDefaultAnimationDelay;
    Engine::Handle<Engine::Image> _backGroundSprite;
    Resources::UIResources* _uIResources = nullptr;
    std::function<void()> _action;
    Engine::Subscription _click;
};

class ChoiceBubblesContainer final
    : public SpeakerBubbleWindow<ViewModels::IChoiceBubblesContainerModel> {
public:
    static constexpr float kUninitialisedDelay = 1.5f;

    struct Parts {
        Engine::Text* text = nullptr;
        Components::PhraseAuthorName* name = nullptr;
        Engine::GameObject* choicesContainer = nullptr;
        std::shared_ptr<Engine::Template> choiceBubbleTemplate;
        Components::TailChanger* tailChanger = nullptr;
        Engine::GameObject* avatarPlaceHolder = nullptr;
        Components::AvatarChanger* avatarChanger = nullptr;
        Engine::Animator* anim = nullptr;
        Engine::Color invisibleColor = Engine::Color::Black();
        Engine::Color targetColor = Engine::Color::Black();
        Engine::LayoutGroup* vertLayoutGroup = nullptr;
    };
    void SetParts(const Parts& parts);

    void BindTo(Gameplay::Entity::IAvatar& avatar) override;
    void PrepareBoxAndStartPrinting() override;
    void TryChoose(int index);

    // The answers made for this showing, in order.
    std::vector<ChoiceBubble*> Answers() const;
    float RemainDelayTime() const { return _remainDelayTime; }

protected:
    void Update() override;
    void OnIniting(std::shared_ptr<ViewModels::IChoiceBubblesContainerModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;

private:
    void CreateChoiceBubbles();
    Engine::Routine Showing(bool immediately);
    Engine::Routine TypeText(float pause);

    Engine::Handle<Engine::GameObject> _choicesContainer;
    std::shared_ptr<Engine::Template> _choiceBubbleTemplate;
    Engine::Handle<Engine::LayoutGroup> _vertLayoutGroup;

    float _remainDelayTime = kUninitialisedDelay;
    float _inputAvailabilityDelay = 0;
    std::vector<Engine::Handle<ChoiceBubble>> _answers;
};

void RegisterChoiceViews(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
