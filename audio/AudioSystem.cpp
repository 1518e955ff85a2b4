#include "audio/AudioSystem.h"

#include <map>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/ui/Resources.h"

namespace Stories::Audio {

ClipLoader BundledClipLoader(Engine::World& world) {
    auto cache = std::make_shared<std::map<std::string, Engine::AudioClipPtr>>();
    Engine::World* w = &world;
    return [cache, w](const std::string& path) -> Engine::AudioClipPtr {
        if (auto found = cache->find(path); found != cache->end()) {
            return found->second;
        }
        auto file = Engine::Resources::Resolve(Engine::ResourceCache::Of(*w).Root(), path,
                                               {".ogg", ".wav"});
        if (!file) {
            return nullptr;
        }
        Engine::AudioClipPtr clip = Engine::LoadAudioClipFile(*file);
        if (clip) {
            cache->emplace(path, clip);
        }
        return clip;
    };
}

void AudioSystem::SetMixerGroups(Engine::AudioMixerGroup* master, Engine::AudioMixerGroup* own) {
    _master = master;
    _group = own;
}

void AudioSystem::SetLanguageFolders(std::string current, std::string fallback) {
    _language = std::move(current);
    _fallbackLanguage = std::move(fallback);
}

AudioSpeaker* AudioSystem::Load(const AudioElement& element, bool loop, SpeakerCallback callback) {
    AudioSpeaker* speaker = GetSpeaker(element.Priority());
    if (!speaker) {
        Engine::Log::Warning("No speaker available.");
        return nullptr;
    }
    if (speaker->AudioId() != element.Id()) {
        Engine::AudioClipPtr clip = FetchClip(element);
        if (!clip) {
            return nullptr;
        }
        speaker->SetClip(std::move(clip), MixerGroup(), element.Priority(), loop,
                         element.Type() == AudioType::Effect);
    }
    if (callback) {
        callback(*speaker);
    }
    return speaker;
}

AudioSpeaker* AudioSystem::Play(const AudioElement& element, bool loop, float delay, float fadeIn) {
    return Load(element, loop, [delay, fadeIn](AudioSpeaker& speaker) {
        if (!speaker.IsPlaying()) {
            speaker.Play(delay, fadeIn);
        } else if (speaker.IsStopping()) {
            speaker.Continue(fadeIn);
        }
    });
}

void AudioSystem::PlayCollection(const std::vector<const AudioElement*>&, bool, float, float,
                                 bool) {
    throw std::logic_error("The method or operation is not implemented.");
}

Engine::AudioClipPtr AudioSystem::FetchClip(const AudioElement& element) {
    std::string path = element.IsLocalized() ? element.PathIn(_language) : element.Path();
    Engine::AudioClipPtr clip = _loader ? _loader(path) : nullptr;
    if (!clip && element.IsLocalized() && _fallbackLanguage != _language) {
        clip = _loader(element.PathIn(_fallbackLanguage));
        if (clip) {
            Engine::Log::Warning("No " + _language + " clip at path " + path + "; the " +
                                 _fallbackLanguage + " one plays");
        }
    }
    if (!clip) {
        Engine::Log::Error("Can't load audioClip at path " + path);
    }
    return clip;
}

std::unique_ptr<AudioSpeaker> AudioSystem::MakeSpeaker() {
    // Each speaker its own random pitches, the same in every run.
    return std::make_unique<AudioSpeaker>(*this, 0x5EED0000u + _speakersMade++);
}

void AudioSystem::OnDestroy() {
    _loader = nullptr;
}

}  // namespace Stories::Audio
