#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/AudioSpeaker.h"
#include "audio/IAudioController.h"
#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "resources/IResourceService.h"

namespace Stories::Audio {

// Fetches the clip at a resource path (without extension); null when there is
// none or it is not audio (the reason is logged by whoever decoded it).
using ClipLoader = std::function<Engine::AudioClipPtr(const std::string& path)>;

// Clips through the game's resource service (the bundled data), keeping the
// most recently used decoded clips up to `budgetBytes` of samples, so that a
// track played again is not decoded again. The service must outlive the loader.
ClipLoader ResourceClipLoader(Stories::IResourceService& resources,
                              std::size_t budgetBytes = std::size_t{64} << 20);

// The base of the music and sound systems: a component on its own scene object,
// whose speakers' sources live on that object and are heard through the
// system's mixer group.
class AudioSystem : public Engine::Component {
public:
    // The system's own mixer group (its type's volume).
    virtual Engine::AudioMixerGroup* MixerGroup() const { return _group; }
    // Takes a speaker for the element's priority and puts its clip on it unless
    // it holds it already, then calls `callback`. Null (logged) when no speaker
    // is free or the clip cannot be loaded.
    virtual AudioSpeaker* Load(const AudioElement& element, bool loop, SpeakerCallback callback);
    // Load, then a start unless the speaker plays already (one that is fading
    // out is brought back instead).
    virtual AudioSpeaker* Play(const AudioElement& element, bool loop, float delay, float fadeIn);
    // Only the music system plays collections: throws std::logic_error.
    virtual void PlayCollection(const std::vector<const AudioElement*>& elements, bool loop,
                                float delay, float fadeIn, bool shuffle);
    virtual AudioSpeaker* GetSpeaker(AudioPriority priority) = 0;

    // The group above the system's own ("Master" when none); made on first use.
    void SetMixerGroups(Engine::AudioMixerGroup* master, Engine::AudioMixerGroup* own);
    void SetClipLoader(ClipLoader loader) { _loader = std::move(loader); }
    // The folder put where a clip's path says "{language}" ("En", "Ru"); clips
    // missing in it are taken from `fallback`.
    void SetLanguageFolders(std::string current, std::string fallback);
    float MinFadeoutTime() const { return _minFadeoutTime; }
    void SetMinFadeoutTime(float seconds) { _minFadeoutTime = seconds; }

protected:
    // The clip of the element, or null with the error logged.
    Engine::AudioClipPtr FetchClip(const AudioElement& element);
    std::unique_ptr<AudioSpeaker> MakeSpeaker();
    void OnDestroy() override;

    Engine::AudioMixerGroup* _master = nullptr;
    Engine::AudioMixerGroup* _group = nullptr;
    float _minFadeoutTime = 0.2f;

private:
    ClipLoader _loader;
    std::string _language = "En";
    std::string _fallbackLanguage = "En";
    std::uint32_t _speakersMade = 0;
};

}  // namespace Stories::Audio
