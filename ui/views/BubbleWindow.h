#pragma once

// What the windows of spoken and narrated text share: the text label typed word by
// word, the state machine that unfolds the bubble (the typing starts when its
// unfold state ends: the window is an IPrintable) and plays its exit on the
// trigger "out", and the colours the text is first laid out in unseen and then
// typed in. The dialog, the question and the narration windows derive from it.

#include <memory>
#include <string>
#include <vector>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Text.h"
#include "ui/components/IPrintable.h"
#include "ui/framework/Window.h"

namespace Stories::UI::Views {

// Splits a text at every space; two spaces in a row give an empty word.
std::vector<std::string> SplitWords(const std::string& text);

template <class T>
Engine::Handle<T> HandleOf(T* object) {
    return object ? Engine::Object::HandleTo(*object) : Engine::Handle<T>();
}
inline Engine::Handle<Engine::GameObject> HandleOf(Engine::GameObject* object) {
    return object ? object->GetHandle() : Engine::Handle<Engine::GameObject>();
}

template <class TViewModel>
class BubbleWindow : public Vesk::UI::Window<TViewModel, Startup::IViewServices>,
                     public Components::IPrintable {
public:
    // Seconds between two typed words.
    static constexpr float kTextPause = 0.02f;
    // The state machine's trigger that plays the bubble's exit.
    static constexpr const char* kOutCommand = "out";
    // The state machine's trigger that shows the bubble at once, unfolded.
    static constexpr const char* kInstantTrigger = "instantInst";

    const std::shared_ptr<TViewModel>& ViewModel() const { return _viewModel; }
    // The text shown (or being typed) now.
    const std::string& Message() const { return _message; }
    // Set once the first text has started typing: later texts are typed as soon
    // as they arrive.
    bool CanPrint() const { return _canPrint; }

protected:
    void SetTextParts(Engine::Text* text, Engine::Animator* anim, Engine::Color invisibleColor,
                      Engine::Color targetColor) {
        _text = HandleOf(text);
        _anim = HandleOf(anim);
        _invisibleColor = invisibleColor;
        _targetColor = targetColor;
    }

    // Starts typing `_message` with `typing`; a new text replaces the one being
    // typed. Nothing runs while the window is inactive (its routines could not).
    void StartTyping(Engine::Routine typing) {
        this->StopRoutine(_typing);
        if (this->GetGameObject().ActiveInHierarchy()) {
            _typing = this->StartRoutine(std::move(typing));
        }
    }

    // Appends the words of `_message` one by one to the label, `pause` seconds
    // apart. The label is emptied first.
    Engine::Routine TypeWords(float pause) {
        _textToPrint = SplitWords(_message);
        std::string shown;
        for (const auto& word : _textToPrint) {
            shown += word;
            shown += ' ';
            if (_text) {
                _text->SetText(shown);
            }
            co_await Engine::WaitSeconds{pause};
        }
    }

    void SetLabel(const std::string& text) {
        if (_text) {
            _text->SetText(text);
        }
    }
    void SetLabelColor(Engine::Color color) {
        if (_text) {
            _text->SetColor(color);
        }
    }
    void SetAnimatorEnabled(bool enabled) {
        if (_anim) {
            _anim->SetEnabled(enabled);
        }
    }

    // Plays the exit: the state machine on, its "out" trigger fired, then a wait of
    // `share` of the length of the state it is in. With `settle` the wait starts a
    // frame later, once the machine has entered the exit state, so the whole exit
    // is seen.
    Engine::Routine PlayOut(float share, bool settle) {
        auto self = this->GetHandle();
        if (!_anim) {
            co_return;
        }
        _anim->SetEnabled(true);
        _anim->SetTrigger(kOutCommand);
        if (settle) {
            co_await Engine::NextFrame{};
            if (!self || !_anim) {
                co_return;
            }
        }
        if (auto state = _anim->CurrentState(0)) {
            co_await Engine::WaitSeconds{state->length * share};
        }
    }

    // The bubbles' hiding: half their exit, what the window lets go of
    // (OnBubbleHiding), then the window's own hide.
    Engine::Routine OnHiding() override { return Hiding(); }
    virtual void OnBubbleHiding() {}

    Engine::Handle<Engine::Text> _text;
    Engine::Handle<Engine::Animator> _anim;
    Engine::Color _invisibleColor = Engine::Color::Black();
    Engine::Color _targetColor = Engine::Color::Black();

    std::shared_ptr<TViewModel> _viewModel;
    std::string _message;
    std::vector<std::string> _textToPrint;
    bool _canPrint = false;
    Engine::RoutineHandle _typing;

private:
    Engine::Routine Hiding() {
        auto self = this->GetHandle();
        Engine::Routine out = PlayOut(0.5f, false);
        co_await std::move(out);
        if (!self) {
            co_return;
        }
        OnBubbleHiding();
        Engine::Routine base = Vesk::UI::Window<TViewModel, Startup::IViewServices>::OnHiding();
        co_await std::move(base);
    }
};

}  // namespace Stories::UI::Views
