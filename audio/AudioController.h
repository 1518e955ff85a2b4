#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/AudioSystem.h"
#include "audio/IAudioController.h"
#include "audio/MusicSystem.h"
#include "audio/SoundSystem.h"
#include "device/IDeviceProvider.h"
#include "platform/core/World.h"

namespace Stories::Audio {

class AudioController;

// The audio controller the views reach: one per world (World::Service), set once
// by the controller when it is made.
class AudioControllerProvider {
public:
    // Holds `controller`, unless one is held already: that is an error (logged)
    // and the first one stays.
    void Initialize(IAudioController& controller);
    // The controller; null before it is made and once it is gone.
    IAudioController* Controller() const;
    // Forgets `controller` if it is the one held.
    void Forget(const IAudioController& controller);

private:
    IAudioController* _controller = nullptr;
    Engine::Handle<Engine::Object> _alive;
    bool _isObject = false;
};

// All music and sound of the game. A component made from the template
// "Audio/AudioController" (or found in the loaded scenes) that lives across
// scene loads; its music and sound systems are components of its children.
//
// Volumes. Each type with a system (Music, Sound) is heard through its own mixer
// group at -25 dB when on and -80 dB when muted, under the group "Audio" whose
// level the template sets. The volume a type had is stored in the preferences,
// one key per type ("sound" for Sound, "music" for Music), when IsMuted reads it,
// and put back when the controller is initialised.
class AudioController final : public Engine::Component, public IAudioController {
public:
    static constexpr std::string_view kMixerParameter = "Volume";
    static constexpr float kUnmutedDb = -25.0f;
    static constexpr float kMutedDb = -80.0f;
    static constexpr std::string_view kTemplate = "Audio/AudioController";
    static constexpr std::string_view kManifest = "Audio/manifest";

    // The systems (set in the template) and the mixer groups they play through.
    void SetSystems(MusicSystem* music, SoundSystem* sound);
    void SetMasterGroup(std::string name, float volumeDb);

    // Takes the library, the device and where clips come from; every system gets
    // the loader, and each type's stored volume is put back.
    void Init(Stories::IResourceService& storage, AudioLibrary library,
              std::shared_ptr<Device::IDeviceProvider> device = nullptr);
    void Init(ClipLoader loader, AudioLibrary library,
              std::shared_ptr<Device::IDeviceProvider> device = nullptr);

    // IAudioController
    AudioSpeaker* Load(const AudioId& id, bool loop, SpeakerCallback callback) override;
    AudioSpeaker* Play(const AudioId& id, bool loop, float delay, float fadeIn) override;
    bool Has(const AudioId& id) const override;
    void Mute(AudioType type, bool mute) override;
    void SetAudioVol(AudioType type, bool vol) override;
    void StopAllSoundEffect(float fadeOut) override;
    void StopAllMusic() override;
    void StopMusicCollection() override;
    void Stop(const AudioId& id, float fadeTime) override;
    bool IsMuted(AudioType type) override;
    float GetDeviceVolume() override;
    void PlayCollection(const std::vector<AudioId>& ids, bool loop, float delay, float fadeIn,
                        bool shuffle) override;
    bool IsSavedVolumeOn() override;
    // The stored volume of one type: false only when it is below -25 dB.
    bool IsSavedVolumeOn(AudioType type);

    // The preferences key of a type's stored volume; empty for a type without a
    // system.
    static std::string_view VolumeKey(AudioType type);

    const AudioLibrary& Library() const { return _library; }
    MusicSystem* Music() const { return _music.Get(); }
    SoundSystem* Sound() const { return _sound.Get(); }
    AudioSystem* SystemOf(AudioType type) const;
    // The type's volume in decibels; kMutedDb for a type without a system.
    float VolumeDb(AudioType type) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetVolumeDb(AudioType type, float db);
    void RestoreVolumes();

    Engine::Handle<MusicSystem> _music;
    Engine::Handle<SoundSystem> _sound;
    std::string _masterGroup = "Audio";
    float _masterVolumeDb = 0.0f;
    AudioLibrary _library;
    std::shared_ptr<Device::IDeviceProvider> _device;
    std::map<AudioType, bool> _volumeSwitches;
};

// Registers AudioController, MusicSystem and SoundSystem with the world's
// template registry.
void RegisterAudioComponents(Engine::World& world);

// The audio controller of the loaded scenes, or a new one from the template
// "Audio/AudioController" (through `resources` when given, else the world's
// bundled data), kept across scene loads. Throws std::runtime_error naming the
// template when it is missing or holds no controller.
AudioController& FindOrCreateAudioController(Engine::World& world,
                                             Stories::IResourceService* resources = nullptr);

// Reads the manifest text "Audio/manifest" through the resource service and
// builds the library. A missing manifest throws std::runtime_error; a malformed
// one Engine::JsonError naming the file and the place.
AudioLibrary LoadAudioLibrary(Stories::IResourceService& resources);

// The audio start-up: the library from the manifest, the controller of the
// loaded scenes or a new one from the template, initialised with the resource
// service, the library and the device. Throws as LoadAudioLibrary and
// FindOrCreateAudioController do.
AudioController& InitAudio(Engine::World& world, Stories::IResourceService& resources,
                           std::shared_ptr<Device::IDeviceProvider> device = nullptr);

}  // namespace Stories::Audio
