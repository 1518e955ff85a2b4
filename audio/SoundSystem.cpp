/*
 * Hands out pooled speakers for sounds and takes them back. Play checks the same-sound limit
 * before the base class does anything; GetSpeaker marks what it returns as busy, and Update drops
 * the mark once a speaker lets itself be released. The busy set only points at speakers the pool
 * owns.
 */
#include "audio/SoundSystem.h"

#include <algorithm>

namespace Stories::Audio {

void SoundSystem::Update() {
    for (auto it = _busy.begin(); it != _busy.end();) {
        if (const_cast<AudioSpeaker*>(*it)->TryToRelease(false)) {
            it = _busy.erase(it);
        } else {
            ++it;
        }
    }
}

bool SoundSystem::CanPlayThisAudio(const AudioId& id) const {
    if (!_isSameLimited) {
        return true;
    }
    int same = 0;
    for (const auto* speaker : _busy) {
        if (speaker->AudioId().Value() == id.Value()) {
            ++same;
        }
    }
    // With a maximum of 2, one busy holder lets another start; two refuse it.
    return same < _maxSameSounds;
}

AudioSpeaker* SoundSystem::Play(const AudioElement& element, bool loop, float delay, float fadeIn) {
    if (!CanPlayThisAudio(element.Id())) {
        return nullptr;
    }
    return AudioSystem::Play(element, loop, delay, fadeIn);
}

AudioSpeaker* SoundSystem::GetSpeaker(AudioPriority priority) {
    for (auto& speaker : _speakers) {
        if (!_busy.count(speaker.get())) {
            _busy.insert(speaker.get());
            return speaker.get();
        }
    }
    if (static_cast<int>(_speakers.size()) < _maxSpeakers) {
        _speakers.push_back(MakeSpeaker());
        _busy.insert(_speakers.back().get());
        return _speakers.back().get();
    }
    // A larger value is a lower priority. The first match in pool order is taken, not the lowest,
    // and it is still in the busy set.
    for (auto& speaker : _speakers) {
        if (static_cast<int>(speaker->Priority()) > static_cast<int>(priority)) {
            speaker->TryToRelease(true);
            return speaker.get();
        }
    }
    return nullptr;
}

void SoundSystem::Stop(const AudioId& id, float fadeTime, std::function<void()> callback) {
    float time = std::max(_minFadeoutTime, fadeTime);
    for (auto& speaker : _speakers) {
        if (_busy.count(speaker.get()) && speaker->AudioId().Value() == id.Value() &&
            !id.IsEmpty()) {
            // Two matching speakers are each given the callback.
            speaker->StopWithVolumeFade(time, callback);
        }
    }
}

void SoundSystem::ReleaseAllSpeakers(float fadeOut) {
    for (auto& speaker : _speakers) {
        AudioSpeaker* s = speaker.get();
        // The captured pointer survives pool growth, which moves the owning pointers, not the
        // speakers.
        s->StopWithVolumeFade(fadeOut, [this, s] {
            s->TryToRelease(true);
            _busy.erase(s);
        });
    }
}

}  // namespace Stories::Audio
