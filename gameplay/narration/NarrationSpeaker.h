#pragma once

// Speaks the texts of a narration with their voice clips: each new text stops the
// clip that plays (a short fade) and plays its own once; when the texts are used
// up the speaker's object goes. A text whose clip the audio manifest lacks is
// shown silent, with a warning naming the clip. The narration action makes one per narration node
// while voice acting is on, on its own object named "NarrationSpeaker".

#include <memory>

#include "audio/IAudioController.h"
#include "platform/core/Event.h"
#include "platform/core/World.h"
#include "ui/viewmodels/NarrationModel.h"

namespace Stories::Narration {

class NarrationSpeaker final : public Engine::Component {
public:
    static constexpr float kAudioFadeTime = 0.15f;

    void Initialize(std::shared_ptr<UI::ViewModels::NarrationModel> model,
                    Audio::IAudioController& audioController);

    const Audio::AudioId& Playing() const { return _audioId; }

private:
    void OnNarration(const UI::ViewModels::PhrasePtr& text);

    std::shared_ptr<UI::ViewModels::NarrationModel> _model;
    Audio::IAudioController* _audioController = nullptr;
    Audio::AudioId _audioId;
    Engine::Subscription _narration;
};

}  // namespace Stories::Narration
