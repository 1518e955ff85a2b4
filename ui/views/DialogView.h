#pragma once

// The window of a dialog phrase in a bubble beside the speaker (template kind
// "DialogView"). The phrase is typed word by word once the opening animation has
// unfolded; a tap after the click delay shows the next phrase, and after the last
// one the node may be passed.
//
//   {"type": "DialogView", "button": {"ref": "Button"}, "text": {"ref": "Bubble/Text"},
//    "name": {"ref": "Bubble"}, "avatarChanger": {"ref": "."}, "tailChanger": {"ref": "."},
//    "avatarPlaceHolder": {"ref": "Portrait/AvatarPlaceHolder"}, "anim": {"ref": "."},
//    "contentSizeFitter": {"ref": "Bubble"},
//    "invisibleColor": "#1E223000", "targetColor": "#1E2230"}

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/views/BubbleWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class DialogView final : public SpeakerBubbleWindow<ViewModels::IDialogViewModel> {
public:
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

    void PrepareBoxAndStartPrinting() override;
    void OnClick();

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::IDialogViewModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    void OnDisposing() override;

private:
    void OnDataChanged(const ViewModels::PhrasePtr& data);
    Engine::Routine TypeText(float pause);
    Engine::Routine ShowWithoutAnimation();

    Engine::Handle<Engine::Button> _button;
    Engine::Handle<Engine::ContentSizeFitter> _contentSizeFitter;
    Engine::Subscription _click;
    Engine::Subscription _phrase;
};

void RegisterDialogView(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
