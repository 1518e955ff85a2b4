/*
 * Turns an audio element into a sounding speaker. Play is Load with a callback that starts the
 * speaker: Load takes a speaker from the derived class's GetSpeaker, has FetchClip bring the clip
 * if the speaker holds another one, and then runs the callback. FetchClip asks the loader set
 * through SetClipLoader, first in the current language and then in the fallback one.
 * ResourceClipLoader makes such a loader with a cache of recent clips.
 */
#include "audio/AudioSystem.h"

#include <list>
#include <stdexcept>

#include "platform/core/Log.h"

namespace Stories::Audio {

ClipLoader ResourceClipLoader(Stories::IResourceService& resources, std::size_t budgetBytes) {
    // Most recently used first.
    struct Cache {
        std::list<std::pair<std::string, Engine::AudioClipPtr>> clips;
        std::size_t bytes = 0;
    };
    auto cache = std::make_shared<Cache>();
    Stories::IResourceService* service = &resources;
    return [cache, service, budgetBytes](const std::string& path) -> Engine::AudioClipPtr {
        auto& clips = cache->clips;
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            if (it->first == path) {
                clips.splice(clips.begin(), clips, it);
                return clips.front().second;
            }
        }
        Engine::AudioClipPtr clip;
        // The clip is read straight after this call, so it counts only if the service calls back
        // before Get returns.
        service->Get<Engine::AudioClip>(
            path, [&clip](std::shared_ptr<Engine::AudioClip> loaded) { clip = std::move(loaded); });
        if (!clip) {
            return nullptr;
        }
        std::size_t size = clip->Samples().size() * sizeof(float);
        // A clip larger than the whole budget is handed out but not kept; it would push out every
        // other clip and then itself.
        if (size <= budgetBytes) {
            clips.emplace_front(path, clip);
            cache->bytes += size;
            // With a budget of 64 and clips of 40 and 20 kept, a new one of 10 makes 70, so the
            // clip at the back goes. The new clip fits alone, so the loop stops before reaching
            // it.
            while (cache->bytes > budgetBytes) {
                cache->bytes -= clips.back().second->Samples().size() * sizeof(float);
                clips.pop_back();
            }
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
    // SetClip stops what plays, so a speaker that already holds this id is left as it is.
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
    // With "Ru" current and "En" as fallback, a path with {language} is tried in Ru, then in En;
    // with equal folders a second try would only repeat the first.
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
