#pragma once

// The window of a line of narration (template kind "NarrationView"): a panel at
// the top, in the middle or at the bottom of the screen that types the node's
// texts one after another. The first text is typed once the opening animation
// has unfolded, later ones as soon as they come; a tap after a text is typed and
// the click delay is over shows the next one, and after the last one the panel
// plays its exit and the node may be passed.
//
//   {"type": "NarrationView", "body": {"ref": "Panel"}, "back": {"ref": "Panel/Back"},
//    "text": {"ref": "Panel/Text"}, "button": {"ref": "Button"},
//    "layout": {"ref": "Panel"}, "contentSizeFitter": {"ref": "Panel"}, "anim": {"ref": "."},
//    "shade": {"ref": "Shade"}, "nextMark": {"ref": "Panel/Back/Next"},
//    "invisibleColor": "#F3EBDD00", "targetColor": "#F3EBDD"}
//
// "shade" (a band that darkens the screen's edge behind the panel) and "nextMark"
// (shown while a tap goes on) are optional.

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "scheme/Enums.h"
#include "ui/viewmodels/NarrationModel.h"
#include "ui/views/BubbleWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class NarrationView final : public BubbleWindow<ViewModels::NarrationModel> {
public:
    struct Parts {
        Engine::RectTransform* body = nullptr;
        Engine::RectTransform* back = nullptr;
        Engine::Text* text = nullptr;
        Engine::Button* button = nullptr;
        Engine::LayoutGroup* layout = nullptr;
        Engine::ContentSizeFitter* contentSizeFitter = nullptr;
        Engine::Animator* anim = nullptr;
        Engine::RectTransform* shade = nullptr;
        Engine::GameObject* nextMark = nullptr;
        Engine::Color invisibleColor = Engine::Color::Black();
        Engine::Color targetColor = Engine::Color::Black();
        // How far below the screen's top edge a panel at the top hangs, so the
        // scene's top bar (home, sound, crystals) stays clear of it.
        float topInset = 0;
    };
    void SetParts(const Parts& parts);

    void PrepareBoxAndStartPrinting() override;
    void OnClick();

    // Where the panel was placed (Up, Middle or Down).
    Logic::Settings::Direction Placed() const { return _placed; }

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::NarrationModel> viewModel) override;
    Engine::Routine OnHiding() override;
    void OnDisposing() override;

private:
    void OnNarration(const ViewModels::PhrasePtr& text);
    void Place(Logic::Settings::Direction direction);
    void OnPassableChanged(bool canPass) override;
    Engine::Routine TypeText(float pause);
    Engine::Routine Leave();

    Engine::Handle<Engine::RectTransform> _body;
    Engine::Handle<Engine::RectTransform> _back;
    Engine::Handle<Engine::Button> _button;
    Engine::Handle<Engine::LayoutGroup> _layout;
    Engine::Handle<Engine::ContentSizeFitter> _contentSizeFitter;
    Engine::Handle<Engine::RectTransform> _shade;
    Engine::Handle<Engine::GameObject> _nextMark;
    // The layout's paddings as authored (the panel placed at the bottom).
    Engine::Padding _padding;
    float _topInset = 0;

    Logic::Settings::Direction _placed = Logic::Settings::Direction::Down;
    Engine::Subscription _click;
    Engine::Subscription _narration;
};

void RegisterNarrationView(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
