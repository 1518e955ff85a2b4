#pragma once

// The window of a dialog phrase in a bubble beside the speaker (template kind
// "DialogView"). The phrase is typed word by word once the opening animation has
// unfolded; a tap after the click delay shows the next phrase, and after the last
// one the node may be passed.
//
//   {"type": "DialogView", "button": {"ref": "Button"}, "text": {"ref": "Bubble/Text"},
//    "name": {"ref": "Bubble"}, "avatarChanger": {"ref": "."}, "tailChanger": {"ref": "."},
//    "avatarPlaceHolder": {"ref": "AvatarPlaceHolder"}, "anim": {"ref": "."},
//    "contentSizeFitter": {"ref": "Bubble"},
//    "invisibleColor": "#1E223000", "targetColor": "#1E2230"}

#include <memory>
#include <string>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/entity/IGameScene.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/components/IPrintable.h"
#include "ui/components/SpeechComponents.h"
#include "ui/framework/Window.h"
#include "ui/viewmodels/DialogViewModel.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

// Splits a phrase at every space; two spaces in a row give an empty word.
std::vector<std::string> SplitWords(const std::string& text);

class DialogView final
    : public Vesk::UI::Window<ViewModels::IDialogViewModel, Startup::IViewServices>,
      public Vesk::Common::IBindable<Gameplay::Entity::IAvatar>,
      public Components::IPrintable {
public:
    static constexpr float kTextPause = 0.02f;
    static constexpr const char* kOutCommand = "out";
    static constexpr const char* kInstantTrigger = "instantInst";

    struct Parts {
        Engine::Button* button = nullptr;
        Engine::Text* text = nullptr;
        Components::PhraseAuthorName* name = nullptr;
        Components::AvatarChanger* avatarChanger = nullptr;
        Components::TailChanger* tailChanger = nullptr;
        Engine::GameObject* avatarPlaceHolder = nullptr;
        Engine::Animator* anim = nullptr;
        Engine::ContentSizeFitter* contentSizeFitter = nullptr;
        Engine::Color invisibleColor = Engine::Color::Black();
        Engine::Color targetColor = Engine::Color::Black();
    };
    void SetParts(const Parts& parts);

    void BindTo(Gameplay::Entity::IAvatar& avatar) override;
    void PrepareBoxAndStartPrinting() override;
    void OnClick();

    // What a player sees of the window now.
    const std::shared_ptr<ViewModels::IDialogViewModel>& ViewModel() const { return _viewModel; }
    bool CanPass() const { return _canPass; }
    bool CanPrint() const { return _canPrint; }
    const std::string& Message() const { return _message; }
    const std::string& Direction() const { return _direction; }
    Gameplay::Entity::IAvatar* BoundAvatar() const { return _avatar; }

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::IDialogViewModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    Engine::Routine OnHiding() override;
    void OnDisposing() override;

private:
    void OnDataChanged(const ViewModels::PhrasePtr& data);
    void StartTyping();
    Engine::Routine TypeText(float pause);
    Engine::Routine ShowWithoutAnimation();
    Engine::Routine Hiding();
    void SetDirectionParameter();

    Engine::Handle<Engine::Button> _button;
    Engine::Handle<Engine::Text> _text;
    Engine::Handle<Components::PhraseAuthorName> _name;
    Engine::Handle<Components::AvatarChanger> _avatarChanger;
    Engine::Handle<Components::TailChanger> _tailChanger;
    Engine::Handle<Engine::GameObject> _avatarPlaceHolder;
    Engine::Handle<Engine::Animator> _anim;
    Engine::Handle<Engine::ContentSizeFitter> _contentSizeFitter;
    Engine::Color _invisibleColor = Engine::Color::Black();
    Engine::Color _targetColor = Engine::Color::Black();

    std::shared_ptr<ViewModels::IDialogViewModel> _viewModel;
    std::string _direction = "Left";
    std::string _message;
    Logic::Settings::Emotion _emotion = Logic::Settings::Emotion::Neutral;
    Gameplay::Entity::IAvatar* _avatar = nullptr;
    bool _canPrint = false;
    bool _canPass = false;
    std::vector<std::string> _textToPrint;
    Engine::RoutineHandle _typing;
    Engine::Subscription _click;
    Engine::Subscription _phrase;
};

void RegisterDialogView(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
