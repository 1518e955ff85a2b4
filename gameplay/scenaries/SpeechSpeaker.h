#pragma once

// The speaker of a dialog: while a phrase is shown, the speaker's portrait talks
// for a fixed time (or, with voice acting, for the length of the phrase's clip),
// then its talking animation is stopped. The speech-bubble scenario makes one per
// dialog, on its own object named "SpeechSpeaker"; it removes itself after the
// last phrase.

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/IAudioController.h"
#include "framework/common/Interfaces.h"
#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "ui/viewmodels/DialogViewModel.h"

namespace Stories::Scenaries {

// The controller voice acting plays through: null while "speechAsound" is off,
// and null where the world has no audio controller, which a warning says (the
// phrases and narrations are then shown silent, on the fixed talking time).
Audio::IAudioController* VoiceActingAudio(Startup::ILogicServices& services);

class ISpeechController {
public:
    virtual ~ISpeechController() = default;
    virtual void StartSpeech(const Audio::AudioId& audioId) = 0;
    virtual void StopSpeech(const Audio::AudioId& audioId) = 0;
    // What stops the talking animation when the speech is over.
    virtual void SetBreackAnimationAction(std::function<void()> breackAnimationAction) = 0;
};

// Lets the portrait talk for a fixed number of seconds per phrase; the clip is not used.
class DefaultSpeechController final : public ISpeechController {
public:
    DefaultSpeechController(Vesk::Common::IRoutineProvider& routines, float speechAnimationTime);
    ~DefaultSpeechController() override;

    void StartSpeech(const Audio::AudioId& audioId) override;
    void StopSpeech(const Audio::AudioId& audioId) override;
    void SetBreackAnimationAction(std::function<void()> breackAnimationAction) override;

private:
    Vesk::Common::IRoutineProvider* _updateProvider;
    std::shared_ptr<std::function<void()>> _breackAnimationAction;
    Engine::RoutineHandle _stopAnimationRoutine;
    bool _started = false;
    float _speechAnimationTime;
};

// Plays the phrase's voice clip and lets the portrait talk for the clip's length,
// counted from when the clip's load has answered (a clip still loading has no
// length yet). A clip that cannot be loaded stops the talking at once, and so
// does one the audio manifest lacks (a warning names it; it is not played). A phrase
// without a clip is neither played nor stopped, and its talking is not cut short.
class VoiceActingSpeechController final : public ISpeechController {
public:
    static constexpr float kStopFadeTime = 0.15f;

    VoiceActingSpeechController(Vesk::Common::IRoutineProvider& routines,
                                Audio::IAudioController& audioController);
    ~VoiceActingSpeechController() override;

    void StartSpeech(const Audio::AudioId& audioId) override;
    void StopSpeech(const Audio::AudioId& audioId) override;
    void SetBreackAnimationAction(std::function<void()> breackAnimationAction) override;

    // The length of the clip loaded last, in seconds (0 before the first).
    float AudioLength() const { return _state->audioLngth; }

private:
    // Shared with the load's callback, which may come after the controller is gone
    // or after its phrase was stopped.
    struct State {
        Vesk::Common::IRoutineProvider* updateProvider = nullptr;
        std::shared_ptr<std::function<void()>> breackAnimationAction;
        Engine::RoutineHandle stopAnimationRoutine;
        bool started = false;
        std::uint64_t speech = 0;  // which StartSpeech the pending load belongs to
        float audioLngth = 0;
        void StartBreak(float seconds);
        void StopBreak();
    };

    Audio::IAudioController* _audioController;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

class SpeechSpeaker final : public Engine::Component {
public:
    void Initialize(std::shared_ptr<UI::ViewModels::IDialogViewModel> viewModel,
                    std::unique_ptr<ISpeechController> controller);

    const Audio::AudioId& SpokenClip() const { return _audioId; }

protected:
    void OnDestroy() override;

private:
    void OnDataChanged(const UI::ViewModels::PhrasePtr& data);

    std::shared_ptr<UI::ViewModels::IDialogViewModel> _viewModel;
    std::unique_ptr<ISpeechController> _speechSpeaker;
    Audio::AudioId _audioId;
    Engine::Subscription _phrase;
};

}  // namespace Stories::Scenaries
