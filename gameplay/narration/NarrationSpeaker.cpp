/*
 * Turns the phrases published by a narration model into calls on the audio controller. The id of
 * the current clip is kept between phrases, so that the next one, or the empty one that ends the
 * narration, can stop it.
 */
#include "gameplay/narration/NarrationSpeaker.h"

#include "platform/core/Log.h"

namespace Stories::Narration {

void NarrationSpeaker::Initialize(std::shared_ptr<UI::ViewModels::NarrationModel> model,
                                  Audio::IAudioController& audioController) {
    _model = std::move(model);
    _audioController = &audioController;
    _narration = _model->Narration().Subscribe(
        [this](const UI::ViewModels::PhrasePtr& text) { OnNarration(text); });
}

void NarrationSpeaker::OnNarration(const UI::ViewModels::PhrasePtr& text) {
    if (!_audioId.IsEmpty()) {
        _audioController->Stop(_audioId, kAudioFadeTime);
    }
    if (!text) {
        _audioId = Audio::AudioId();
        _narration = {};
        GetGameObject().Destroy();
        return;
    }
    _audioId = text->Audio;
    if (_audioId.IsEmpty()) {
        return;
    }
    if (!_audioController->Has(_audioId)) {
        Audio::WarnNoVoiceClip(_audioId, "the narration");
        // Forgotten at once, so that the next text does not stop a clip that never played.
        _audioId = Audio::AudioId();
        return;
    }
    _audioController->Play(_audioId, false, 0, 0);
}

}  // namespace Stories::Narration
