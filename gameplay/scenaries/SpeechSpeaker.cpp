/*
 * Times how long a portrait talks for each phrase of a dialog. SpeechSpeaker hears a phrase from
 * the view model, stops the previous speech and starts the new one through its controller; the
 * controller later fires the break action, which calls StopAnimation() on the model. One
 * controller uses a fixed time, the other plays the clip and uses its length. Delayed callbacks
 * hold the shared action or state weakly and check it when they run, so they may come due after
 * the controller is gone.
 */
#include "gameplay/scenaries/SpeechSpeaker.h"

#include "audio/AudioSpeaker.h"
#include "platform/core/Log.h"

namespace Stories::Scenaries {

// Null has two causes, voice acting off or no controller, and only the second is worth a warning.
Audio::IAudioController* VoiceActingAudio(Startup::ILogicServices& services) {
    if (!services.Config().SpeechAsound) {
        return nullptr;
    }
    Audio::IAudioController* audio = services.FindAudioController();
    if (!audio) {
        Engine::Log::Warning(
            "Voice acting is on, but there is no audio controller: the lines "
            "are shown without their voices");
    }
    return audio;
}

DefaultSpeechController::DefaultSpeechController(Vesk::Common::IRoutineProvider& routines,
                                                 float speechAnimationTime)
    : _updateProvider(&routines),
      _breackAnimationAction(std::make_shared<std::function<void()>>()),
      _speechAnimationTime(speechAnimationTime) {}

DefaultSpeechController::~DefaultSpeechController() {
    if (_started) {
        _updateProvider->StopRoutine(_stopAnimationRoutine);
    }
    // A stop lands in the hub's next drain: should the routine still come due
    // before it, it finds nothing to call.
    *_breackAnimationAction = nullptr;
}

// Does not end a speech already running: _stopAnimationRoutine holds just the latest routine, so
// StopSpeech() must come first, as it does in OnDataChanged().
void DefaultSpeechController::StartSpeech(const Audio::AudioId&) {
    std::weak_ptr<std::function<void()>> action = _breackAnimationAction;
    _stopAnimationRoutine =
        _updateProvider->StartRoutine(Engine::CallAfter(_speechAnimationTime, [action] {
            if (auto a = action.lock(); a && *a) {
                (*a)();
            }
        }));
    _started = true;
}

void DefaultSpeechController::StopSpeech(const Audio::AudioId&) {
    if (_started) {
        _updateProvider->StopRoutine(_stopAnimationRoutine);
        _started = false;
    }
}

// Changes the function inside the shared holder, so a routine already waiting calls the new one.
void DefaultSpeechController::SetBreackAnimationAction(
    std::function<void()> breackAnimationAction) {
    *_breackAnimationAction = std::move(breackAnimationAction);
}

void VoiceActingSpeechController::State::StartBreak(float seconds) {
    // One break at a time: an older timer would cut the new phrase's talking short.
    StopBreak();
    std::weak_ptr<std::function<void()>> action = breackAnimationAction;
    stopAnimationRoutine = updateProvider->StartRoutine(Engine::CallAfter(seconds, [action] {
        if (auto a = action.lock(); a && *a) {
            (*a)();
        }
    }));
    started = true;
}

void VoiceActingSpeechController::State::StopBreak() {
    if (started) {
        updateProvider->StopRoutine(stopAnimationRoutine);
        started = false;
    }
}

VoiceActingSpeechController::VoiceActingSpeechController(Vesk::Common::IRoutineProvider& routines,
                                                         Audio::IAudioController& audioController)
    : _audioController(&audioController) {
    _state->updateProvider = &routines;
    _state->breackAnimationAction = std::make_shared<std::function<void()>>();
}

VoiceActingSpeechController::~VoiceActingSpeechController() {
    _state->StopBreak();
    ++_state->speech;  // a load still under way finds nothing of its own to start
    *_state->breackAnimationAction = nullptr;
}

void VoiceActingSpeechController::StartSpeech(const Audio::AudioId& audioId) {
    if (audioId.IsEmpty()) {
        return;
    }
    // Numbers the phrase so that a late load can be recognised. Say this one gets 5: StopSpeech()
    // makes it 6, the next phrase 7, and an answer still carrying 5 is dropped.
    const std::uint64_t speech = ++_state->speech;
    if (!_audioController->Has(audioId)) {
        // The portrait stops talking as for a clip that cannot load.
        Audio::WarnNoVoiceClip(audioId, "the phrase");
        _state->audioLngth = 0;
        _state->StartBreak(0);
        return;
    }
    _audioController->Play(audioId, false, 0, 0);
    std::weak_ptr<State> weak = _state;
    // The talking lasts from the load's answer for the clip's own length; the
    // answer may come at once (a clip kept decoded) or frames later.
    Audio::AudioSpeaker* loading =
        _audioController->Load(audioId, false, [weak, speech](Audio::AudioSpeaker& speaker) {
            auto state = weak.lock();
            if (!state || state->speech != speech) {
                return;  // the phrase was stopped or replaced meanwhile
            }
            state->audioLngth = speaker.AudioClipLength();
            state->StartBreak(state->audioLngth);
        });
    // A load that answered within the call has already set `started`, and a phrase stopped or
    // replaced during it has changed the number; what remains is a null result with no answer.
    if (!loading && _state->speech == speech && !_state->started) {
        // No clip will answer: the portrait stops talking at once.
        _state->audioLngth = 0;
        _state->StartBreak(0);
    }
}

void VoiceActingSpeechController::StopSpeech(const Audio::AudioId& audioId) {
    if (audioId.IsEmpty()) {
        return;
    }
    _audioController->Stop(audioId, kStopFadeTime);
    // Raising the number disowns a load not yet answered; StopBreak() alone would let it start a
    // timer afterwards.
    ++_state->speech;
    _state->StopBreak();
}

void VoiceActingSpeechController::SetBreackAnimationAction(
    std::function<void()> breackAnimationAction) {
    *_state->breackAnimationAction = std::move(breackAnimationAction);
}

void SpeechSpeaker::Initialize(std::shared_ptr<UI::ViewModels::IDialogViewModel> viewModel,
                               std::unique_ptr<ISpeechController> controller) {
    _viewModel = std::move(viewModel);
    _speechSpeaker = std::move(controller);
    std::weak_ptr<UI::ViewModels::IDialogViewModel> model = _viewModel;
    _speechSpeaker->SetBreackAnimationAction([model] {
        if (auto m = model.lock()) {
            m->StopAnimation();
        }
    });
    // Subscribed last, because a phrase needs the controller with its action in place.
    _phrase = _viewModel->Phrase().Subscribe(
        [this](const UI::ViewModels::PhrasePtr& data) { OnDataChanged(data); });
}

void SpeechSpeaker::OnDataChanged(const UI::ViewModels::PhrasePtr& data) {
    // _audioId still names the previous phrase here, so the stop has to come before the new id is
    // stored.
    _speechSpeaker->StopSpeech(_audioId);
    if (!data) {
        _phrase = {};
        GetGameObject().Destroy();
        return;
    }
    _audioId = data->Audio;
    _speechSpeaker->StartSpeech(_audioId);
}

void SpeechSpeaker::OnDestroy() {
    // The subscription goes first, since OnDataChanged() uses the controller that is destroyed
    // next.
    _phrase = {};
    _speechSpeaker.reset();
}

}  // namespace Stories::Scenaries
