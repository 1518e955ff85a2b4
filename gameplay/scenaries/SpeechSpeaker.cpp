#include "gameplay/scenaries/SpeechSpeaker.h"

#include "audio/AudioSpeaker.h"

namespace Stories::Scenaries {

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

void DefaultSpeechController::SetBreackAnimationAction(
    std::function<void()> breackAnimationAction) {
    *_breackAnimationAction = std::move(breackAnimationAction);
}

namespace {

Engine::RoutineHandle StartBreak(Vesk::Common::IRoutineProvider& routines, float seconds,
                                 std::weak_ptr<std::function<void()>> action) {
    return routines.StartRoutine(Engine::CallAfter(seconds, [action] {
        if (auto a = action.lock(); a && *a) {
            (*a)();
        }
    }));
}

}  // namespace

VoiceActingSpeechController::VoiceActingSpeechController(Vesk::Common::IRoutineProvider& routines,
                                                         Audio::IAudioController& audioController)
    : _updateProvider(&routines),
      _audioController(&audioController),
      _breackAnimationAction(std::make_shared<std::function<void()>>()) {}

VoiceActingSpeechController::~VoiceActingSpeechController() {
    if (_started) {
        _updateProvider->StopRoutine(_stopAnimationRoutine);
    }
    *_breackAnimationAction = nullptr;
}

void VoiceActingSpeechController::StartSpeech(const Audio::AudioId& audioId) {
    if (audioId.IsEmpty()) {
        return;
    }
    _audioController->Play(audioId, false, 0, 0);
    std::weak_ptr<float> length = _audioLngth;
    _audioController->Load(audioId, false, [length](Audio::AudioSpeaker& speaker) {
        if (auto l = length.lock()) {
            *l = speaker.AudioClipLength();
        }
    });
    _stopAnimationRoutine = StartBreak(*_updateProvider, *_audioLngth, _breackAnimationAction);
    _started = true;
}

void VoiceActingSpeechController::StopSpeech(const Audio::AudioId& audioId) {
    if (audioId.IsEmpty()) {
        return;
    }
    _audioController->Stop(audioId, kStopFadeTime);
    if (_started) {
        _updateProvider->StopRoutine(_stopAnimationRoutine);
        _started = false;
    }
}

void VoiceActingSpeechController::SetBreackAnimationAction(
    std::function<void()> breackAnimationAction) {
    *_breackAnimationAction = std::move(breackAnimationAction);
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
    _phrase = _viewModel->Phrase().Subscribe(
        [this](const UI::ViewModels::PhrasePtr& data) { OnDataChanged(data); });
}

void SpeechSpeaker::OnDataChanged(const UI::ViewModels::PhrasePtr& data) {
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
    _phrase = {};
    _speechSpeaker.reset();
}

}  // namespace Stories::Scenaries
