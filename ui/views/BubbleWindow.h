#pragma once

// What the windows of spoken and narrated text share: the text label typed word by
// word, the state machine that unfolds the bubble (the typing starts when its
// unfold state ends: the window is an IPrintable) and plays its exit on the
// trigger "out", the colours the text is first laid out in unseen and then typed
// in, and the tap that goes on once a text is typed. The dialog, the question and
// the narration windows derive from it; the two that speak for a character (the
// dialog and the question) also share SpeakerBubbleWindow below: the speaker's
// portrait, name plate and tail.
//
// When nothing is drawn and nobody watches the time pass (Play::Hooks'
// FastForward), what only paces the eye is done at once: the text is shown whole
// instead of word by word, without the frames of its unseen layout before, and
// the click delay after it does not wait. What the
// window shows at the end, and when a tap counts, stay as they are.

#include <memory>
#include <string>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/common/PlayHooks.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/entity/IGameScene.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "scheme/Enums.h"
#include "ui/components/IPrintable.h"
#include "ui/components/SpeechComponents.h"
#include "ui/framework/Window.h"

namespace Stories::UI::Views {

// Splits a text at every space; two spaces in a row give an empty word.
std::vector<std::string> SplitWords(const std::string& text);

// What a bubble shows once `text` is typed: every word followed by one space.
std::string TypedText(const std::string& text);

template <class T>
Engine::Handle<T> HandleOf(T* object) {
    return object ? Engine::Object::HandleTo(*object) : Engine::Handle<T>();
}
inline Engine::Handle<Engine::GameObject> HandleOf(Engine::GameObject* object) {
    return object ? object->GetHandle() : Engine::Handle<Engine::GameObject>();
}

// A tap anywhere goes on: the bubble's button covers the screen.
class AnywhereTap final : public Play::ITapInput {
public:
    std::optional<Engine::Vector2> TapPoint() override { return std::nullopt; }
    static AnywhereTap& Instance() {
        static AnywhereTap anywhere;
        return anywhere;
    }
};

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
    // True while a tap goes on (the text is typed and the click delay is over).
    bool CanPass() const { return _canPass; }

protected:
    using Base = Vesk::UI::Window<TViewModel, Startup::IViewServices>;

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
        if (Play::Hooks::Get().FastForward()) {
            SetLabel(TypedText(_message));
            co_return;
        }
        std::string shown;
        for (const auto& word : _textToPrint) {
            shown += word;
            shown += ' ';
            SetLabel(shown);
            co_await Engine::WaitSeconds{pause};
        }
    }

    // The typing of a bubble that takes the size of its whole text: the text
    // laid out unseen for a frame, the size then held while the words are typed
    // in the target colour, then after `delay` seconds the size follows the text
    // again and a tap goes on.
    Engine::Routine TypeFitted(float pause, float delay, Engine::ContentSizeFitter* fitter) {
        auto self = this->GetHandle();
        auto fitting = HandleOf(fitter);
        _canPrint = true;
        SetPassable(false);
        SetAnimatorEnabled(false);
        if (Play::Hooks::Get().FastForward()) {
            // Nothing is drawn: the size the unseen text would give the bubble
            // for its typing is never looked at, and the text is shown whole.
            _textToPrint = SplitWords(_message);
            SetLabelColor(_targetColor);
            SetLabel(TypedText(_message));
            SetPassable(true);
            co_return;
        }
        SetLabelColor(_invisibleColor);
        SetLabel(_message);
        co_await Engine::NextFrame{};
        if (fitting) {
            fitting->SetEnabled(false);
        }
        SetLabel(std::string());
        SetLabelColor(_targetColor);
        co_await Engine::NextFrame{};
        Engine::Routine words = TypeWords(pause);
        co_await std::move(words);
        Engine::Routine wait = ClickDelay(delay);
        co_await std::move(wait);
        if (!self) {
            co_return;
        }
        if (fitting) {
            fitting->SetEnabled(true);
        }
        SetPassable(true);
    }

    // The wait after a text before a tap counts; none when fast-forwarding.
    static Engine::Routine ClickDelay(float seconds) {
        if (seconds > 0 && !Play::Hooks::Get().FastForward()) {
            co_await Engine::WaitSeconds{seconds};
        }
    }

    // Whether a tap goes on now; while it does, a headless player is offered a
    // tap anywhere.
    void SetPassable(bool canPass) {
        _canPass = canPass;
        if (canPass) {
            _tapOffer = Play::Hooks::Get().OfferTap(AnywhereTap::Instance());
        } else {
            _tapOffer = {};
        }
        OnPassableChanged(canPass);
    }
    virtual void OnPassableChanged(bool /*canPass*/) {}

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

    void OnDisposing() override {
        SetPassable(false);
        _viewModel.reset();
    }

    Engine::Handle<Engine::Text> _text;
    Engine::Handle<Engine::Animator> _anim;
    Engine::Color _invisibleColor = Engine::Color::Black();
    Engine::Color _targetColor = Engine::Color::Black();

    std::shared_ptr<TViewModel> _viewModel;
    std::string _message;
    std::vector<std::string> _textToPrint;
    bool _canPrint = false;
    bool _canPass = false;
    Engine::RoutineHandle _typing;

private:
    Engine::Routine Hiding() {
        auto self = this->GetHandle();
        SetPassable(false);
        Engine::Routine out = PlayOut(0.5f, false);
        co_await std::move(out);
        if (!self) {
            co_return;
        }
        OnBubbleHiding();
        Engine::Routine base = Base::OnHiding();
        co_await std::move(base);
    }

    Engine::Subscription _tapOffer;
};

// A bubble a character speaks: the portrait of the speaker's stage avatar moved
// into it, the name plate, the tail (said or thought), and the state machine's
// parameter of the avatar's direction, which opens the bubble on its side.
template <class TViewModel>
class SpeakerBubbleWindow : public BubbleWindow<TViewModel>,
                            public Vesk::Common::IBindable<Gameplay::Entity::IAvatar> {
public:
    const std::string& Direction() const { return _direction; }
    Gameplay::Entity::IAvatar* BoundAvatar() const { return _avatar; }

    // The avatar moves under the placeholder with its local placement kept; the
    // bubble opens on the avatar's side and the portrait takes the emotion.
    void BindTo(Gameplay::Entity::IAvatar& avatar) override {
        _avatar = &avatar;
        if (Engine::GameObject* portrait = avatar.ViewObject(); portrait && _avatarPlaceHolder) {
            portrait->SetParent(_avatarPlaceHolder.Get());
        }
        _direction = std::string(Logic::Settings::EnumName(avatar.Direction()));
        ShowEmotion(_emotion);
    }

protected:
    struct SpeakerParts {
        Components::PhraseAuthorName* name = nullptr;
        Components::AvatarChanger* avatarChanger = nullptr;
        Components::TailChanger* tailChanger = nullptr;
        Engine::GameObject* avatarPlaceHolder = nullptr;
    };
    void SetSpeakerParts(const SpeakerParts& parts) {
        _name = HandleOf(parts.name);
        _avatarChanger = HandleOf(parts.avatarChanger);
        _tailChanger = HandleOf(parts.tailChanger);
        _avatarPlaceHolder = HandleOf(parts.avatarPlaceHolder);
    }

    // The name plate and the tail take their pictures from the UI resources.
    void InitSpeaker(const std::shared_ptr<const Vesk::Localization::ILocaleString>& name,
                     Logic::Settings::Sex sex) {
        if (this->Environment) {
            if (_name) {
                _name->SetResources(&this->Environment->UIResources());
            }
            if (_tailChanger) {
                _tailChanger->SetResources(&this->Environment->UIResources());
            }
        }
        if (_name) {
            _name->Initialize(name, sex);
        }
    }

    // A text set in italics is a thought. The tail takes its picture from the UI
    // resources even when the first text comes before the name plate is set up.
    void SetTail(const std::string& text) {
        if (_tailChanger) {
            if (this->Environment) {
                _tailChanger->SetResources(&this->Environment->UIResources());
            }
            _tailChanger->SetTailType(text.find("<i>") == std::string::npos);
        }
    }

    // The portrait shows `emotion` (kept for an avatar bound later).
    void ShowEmotion(Logic::Settings::Emotion emotion) {
        _emotion = emotion;
        if (_avatar && _avatarChanger) {
            _avatarChanger->SetAvatar(_emotion, *_avatar);
        }
    }

    void SetDirectionParameter() {
        if (this->_anim) {
            this->_anim->SetBool(_direction, true);
        }
    }

    // The portrait goes back to the stage as the bubble goes, unless the next
    // bubble has taken it already (the same speaker goes on in another window).
    void OnBubbleHiding() override {
        if (!_avatar) {
            return;
        }
        Engine::GameObject* portrait = _avatar->ViewObject();
        if (!portrait || !_avatarPlaceHolder || portrait->IsChildOf(*_avatarPlaceHolder)) {
            _avatar->DetachCharacterFromView();
        }
        _avatar = nullptr;
    }

    // A window hidden at once (a question taking over from the dialog) skips its
    // exit: the portrait still goes back as the window goes inactive, before the
    // window is destroyed with it. A window hidden with its parent (the whole UI)
    // keeps it.
    void OnDisable() override {
        BubbleWindow<TViewModel>::OnDisable();
        if (!this->GetGameObject().ActiveSelf()) {
            OnBubbleHiding();
        }
    }
    void OnDisposing() override {
        OnBubbleHiding();
        BubbleWindow<TViewModel>::OnDisposing();
    }

    Engine::Handle<Components::PhraseAuthorName> _name;
    Engine::Handle<Components::AvatarChanger> _avatarChanger;
    Engine::Handle<Components::TailChanger> _tailChanger;
    Engine::Handle<Engine::GameObject> _avatarPlaceHolder;
    std::string _direction = "Left";
    Logic::Settings::Emotion _emotion = Logic::Settings::Emotion::Neutral;
    Gameplay::Entity::IAvatar* _avatar = nullptr;
};

}  // namespace Stories::UI::Views
