#pragma once

// Doubles of the audio for tests and benchmarks that are not about sound:
//   - `SilentAudio`, an audio controller that plays nothing: every clip is
//     there (`Has`), nothing loads or plays (null speakers), nothing is muted,
//     the device does not tell its volume. A double that notes some calls
//     derives from it and overrides only those, so a new member of the
//     controller's interface is answered here once;
//   - `AudioViewServices`, view services that hold only an audio controller,
//     for the stages and windows that reach nothing else; asking them for
//     anything else is a fault of the test, named in the error.

#include <stdexcept>
#include <string>
#include <vector>

#include "audio/IAudioController.h"
#include "framework/startup/ServiceViews.h"

namespace Tests {

class SilentAudio : public Stories::Audio::IAudioController {
public:
    using AudioId = Stories::Audio::AudioId;
    using AudioType = Stories::Audio::AudioType;
    using AudioSpeaker = Stories::Audio::AudioSpeaker;

    AudioSpeaker* Load(const AudioId&, bool, Stories::Audio::SpeakerCallback) override {
        return nullptr;
    }
    AudioSpeaker* Play(const AudioId&, bool, float, float) override { return nullptr; }
    bool Has(const AudioId&) const override { return true; }
    void Mute(AudioType, bool) override {}
    void SetAudioVol(AudioType, bool) override {}
    void StopAllSoundEffect(float) override {}
    void StopAllMusic() override {}
    void StopMusicCollection() override {}
    void Stop(const AudioId&, float) override {}
    bool IsMuted(AudioType) override { return false; }
    float GetDeviceVolume() override { return -1; }
    void PlayCollection(const std::vector<AudioId>&, bool, float, float, bool) override {}
    bool IsSavedVolumeOn() override { return true; }
};

class AudioViewServices final : public Stories::Startup::IViewServices {
public:
    explicit AudioViewServices(Stories::Audio::IAudioController& audio) : _audio(&audio) {}
    Stories::Startup::AudioControllerService& AudioController() override { return *_audio; }
    Stories::Startup::CameraService& Cameras() override { throw Missing("Cameras"); }
    Stories::Startup::ResourceService& Resources() override { throw Missing("Resources"); }
    Stories::Startup::UIService& UI() override { throw Missing("UI"); }
    Stories::Startup::UIResourcesTable& UIResources() override { throw Missing("UIResources"); }

private:
    static std::logic_error Missing(const char* what) {
        return std::logic_error(std::string("these view services hold no ") + what +
                                ", only the audio controller");
    }
    Stories::Audio::IAudioController* _audio;
};

}  // namespace Tests
