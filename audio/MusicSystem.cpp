/*
 * Plays music on one speaker per priority, created when first needed. Play can fade out the
 * speaker of the new track's priority and start the track in the fade's callback, while a High
 * track starts at once and mutes the lower priorities until it ends. _cachedId and _cachedSpeaker
 * record the last music asked for, so that asking again does not restart it while it plays. A
 * collection runs as a cycle: PlayTrackAtPosition plays a track and starts CollectionRoutine,
 * which waits for silence, moves _position and calls it again.
 */
#include "audio/MusicSystem.h"

#include <algorithm>
#include <utility>

namespace Stories::Audio {

AudioSpeaker* MusicSystem::GetSpeaker(AudioPriority priority) {
    auto& speaker = _speakers[priority];
    if (!speaker) {
        speaker = MakeSpeaker();
    }
    return speaker.get();
}

AudioSpeaker* MusicSystem::FindSpeaker(AudioPriority priority) const {
    auto found = _speakers.find(priority);
    return found == _speakers.end() ? nullptr : found->second.get();
}

// AudioSystem::Play reaches this override through its virtual call to Load, so a start made later
// by a fade callback also renews the cached pair.
AudioSpeaker* MusicSystem::Load(const AudioElement& element, bool loop, SpeakerCallback callback) {
    _cachedId = element.Id();
    _cachedSpeaker = AudioSystem::Load(element, loop, std::move(callback));
    return _cachedSpeaker;
}

AudioSpeaker* MusicSystem::Play(const AudioElement& element, bool loop, float delay, float fadeIn) {
    return Play(element, loop, delay, fadeIn, false);
}

AudioSpeaker* MusicSystem::Play(const AudioElement& element, bool loop, float delay, float fadeIn,
                                bool partOfCollection) {
    if (!partOfCollection) {
        StopCollectionRoutine();
    }
    if (element.Id() == _cachedId) {
        // The same music again: it starts only if it has stopped.
        AudioSystem::Play(element, loop, delay, fadeIn);
        return _cachedSpeaker;
    }
    // A clip that cannot be had changes nothing: what plays goes on, and nobody
    // waits for the silent one.
    if (!FetchClip(element)) {
        return nullptr;
    }
    if (element.Priority() == AudioPriority::High) {
        PlayHigh(element);
    } else if (_changeMusicWithFade) {
        // The element is captured by value, as the callback may run after the caller's reference
        // has gone. With no speaker of this priority yet, it runs at once.
        StopMusicWithFade(element.Priority(), kDefaultFadeTime,
                          [this, element, loop, delay, fadeIn] {
                              AudioSystem::Play(element, loop, delay, fadeIn);
                          });
    } else {
        AudioSystem::Play(element, loop, delay, fadeIn);
    }
    // Recorded before the fade ends: a second request for this id meanwhile takes the same-music
    // path above instead of starting another fade.
    _cachedId = element.Id();
    _cachedSpeaker = GetSpeaker(element.Priority());
    return _cachedSpeaker;
}

void MusicSystem::SetLowerMuted(AudioPriority priority, bool muted) {
    for (auto& [p, speaker] : _speakers) {
        // A larger number is a lower priority: for High (1), Normal (2) and Low (3) are muted.
        if (static_cast<int>(p) > static_cast<int>(priority)) {
            speaker->MuteSpeakerDirectly(muted);
        }
    }
}

AudioSpeaker* MusicSystem::PlayHigh(const AudioElement& element) {
    SetLowerMuted(element.Priority(), true);
    AudioSpeaker* speaker = AudioSystem::Play(element, false, 0.0f, 0.0f);
    if (_highRoutine) {
        // The routine of an earlier High track would lift the mute while the new one plays.
        StopRoutine(_highRoutine);
        _highRoutine = {};
    }
    if (!speaker) {
        SetLowerMuted(element.Priority(), false);
        return nullptr;
    }
    _highRoutine = StartRoutine(HighRoutine(speaker, element.Priority()));
    return speaker;
}

Engine::Routine MusicSystem::HighRoutine(AudioSpeaker* speaker, AudioPriority priority) {
    // Play needs at least a frame to begin, so an immediate check would find silence and end the
    // wait. After a shorter clip the lower speakers stay muted until the second is over.
    co_await Engine::WaitSeconds{1.0};
    while (speaker->IsPlaying()) {
        co_await Engine::NextFrame{};
    }
    speaker->TryToRelease(false);
    SetLowerMuted(priority, false);
}

void MusicSystem::StopMusicWithFade(AudioPriority priority, float fadeTime,
                                    std::function<void()> callback) {
    if (AudioSpeaker* speaker = FindSpeaker(priority)) {
        speaker->StopWithVolumeFade(fadeTime, std::move(callback));
    } else if (callback) {
        callback();
    }
}

void MusicSystem::StopMusicCollectionWithFade(AudioPriority priority, float fadeTime,
                                              std::function<void()> callback) {
    // Stopped before _order is emptied, since the routine divides by its size to find the next
    // position.
    StopCollectionRoutine();
    _hasCollection = false;
    _collection.clear();
    _order.clear();
    _position = 0;
    StopMusicWithFade(priority, fadeTime, std::move(callback));
}

void MusicSystem::StopCollectionRoutine() {
    if (_collectionRoutine) {
        StopRoutine(_collectionRoutine);
        _collectionRoutine = {};
    }
}

std::vector<AudioId> MusicSystem::CollectionOrder() const {
    std::vector<AudioId> ids;
    for (const auto& track : _order) {
        ids.push_back(track.Id());
    }
    return ids;
}

bool MusicSystem::CollectionGoesOn() const {
    if (CollectionRunning()) {
        return true;
    }
    if (_order.empty()) {
        return false;
    }
    // The last track of a collection that does not loop, still playing.
    AudioSpeaker* speaker = FindSpeaker(_order[_position].Priority());
    return speaker && (speaker->IsPlaying() || speaker->IsWaiting()) &&
           speaker->AudioId().Value() == _order[_position].Id().Value();
}

void MusicSystem::PlayCollection(const std::vector<const AudioElement*>& elements, bool loop,
                                 float delay, float fadeIn, bool shuffle) {
    if (elements.empty()) {
        return;
    }
    if (_hasCollection && elements.size() == _collection.size() && CollectionGoesOn()) {
        bool same = true;
        for (std::size_t i = 0; i < elements.size() && same; ++i) {
            // Compared with _collection, which keeps the order as given; _order may be shuffled
            // and would make the same request look new.
            same = elements[i]->Id().Value() == _collection[i].Id().Value();
        }
        if (same) {
            return;
        }
    }
    StopCollectionRoutine();
    StartCollection(elements, loop, delay, fadeIn, shuffle);
}

void MusicSystem::StartCollection(const std::vector<const AudioElement*>& elements, bool loop,
                                  float delay, float fadeIn, bool shuffle) {
    _played = 0;
    _failedInARow = 0;
    _collection.clear();
    for (const auto* element : elements) {
        _collection.push_back(*element);
    }
    _order = _collection;
    _hasCollection = true;
    _collectionLoop = loop;
    _collectionDelay = delay;
    _collectionFadeIn = fadeIn;
    if (shuffle) {
        // Each place takes a random one of the tracks not yet placed: of three, the first picks
        // from 0 to 2, the second from 1 to 2, and the last is what remains.
        for (std::size_t i = 0; i + 1 < _order.size(); ++i) {
            std::uniform_int_distribution<std::size_t> pick(i, _order.size() - 1);
            std::swap(_order[i], _order[pick(_random)]);
        }
    }
    _position = 0;
    PlayTrackAtPosition();
}

void MusicSystem::PlayTrackAtPosition() {
    const AudioElement track = _order[_position];
    AudioSpeaker* speaker = Play(track, false, _collectionDelay, _collectionFadeIn, true);
    ++_played;
    // _played counts failed tracks too. Of three tracks without looping, the third makes it 3, so
    // no routine follows.
    bool more = _collectionLoop || _played < _order.size();
    if (!speaker) {
        // A track that cannot play is skipped at once; when none can, the
        // collection ends rather than trying again and again.
        if (++_failedInARow >= _order.size() || !more) {
            return;
        }
        // Wraps round: position 2 of 3 leads to 0. The nested calls are bounded, as _failedInARow
        // ends them after one round.
        _position = (_position + 1) % _order.size();
        PlayTrackAtPosition();
        return;
    }
    _failedInARow = 0;
    if (more) {
        _collectionRoutine = StartRoutine(CollectionRoutine(track.Priority()));
    }
}

Engine::Routine MusicSystem::CollectionRoutine(AudioPriority priority) {
    co_await Engine::WaitSeconds{1.0};
    // A track waiting for its delayed start counts as playing.
    for (AudioSpeaker* speaker = FindSpeaker(priority);
         speaker && (speaker->IsPlaying() || speaker->IsWaiting());) {
        co_await Engine::NextFrame{};
    }
    _position = (_position + 1) % _order.size();
    // Starts the next routine, if tracks remain, and stores its handle in place of this ending
    // one.
    PlayTrackAtPosition();
}

}  // namespace Stories::Audio
