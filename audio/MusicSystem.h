#pragma once

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "audio/AudioSystem.h"

namespace Stories::Audio {

// Music: one speaker per priority. A new track of a priority fades out what that
// speaker played; High music silences the lower priorities while it plays;
// collections play their tracks in turn, shuffled if asked, once or in a loop.
class MusicSystem final : public AudioSystem {
public:
    static constexpr float kDefaultFadeTime = 0.25f;

    AudioSpeaker* Load(const AudioElement& element, bool loop, SpeakerCallback callback) override;
    AudioSpeaker* Play(const AudioElement& element, bool loop, float delay, float fadeIn) override;
    AudioSpeaker* Play(const AudioElement& element, bool loop, float delay, float fadeIn,
                       bool partOfCollection);
    // Starts the collection unless the same tracks, in the same order, are the
    // collection that is going on (also when it was shuffled).
    void PlayCollection(const std::vector<const AudioElement*>& elements, bool loop, float delay,
                        float fadeIn, bool shuffle) override;
    // The speaker of the priority, made on first use.
    AudioSpeaker* GetSpeaker(AudioPriority priority) override;

    void StopMusicWithFade(AudioPriority priority, float fadeTime,
                           std::function<void()> callback = {});
    // Ends the collection (and forgets it), then StopMusicWithFade.
    void StopMusicCollectionWithFade(AudioPriority priority, float fadeTime,
                                     std::function<void()> callback = {});

    bool ChangeMusicWithFade() const { return _changeMusicWithFade; }
    void SetChangeMusicWithFade(bool fade) { _changeMusicWithFade = fade; }
    void SetShuffleSeed(std::uint32_t seed) { _random.seed(seed); }

    // What is going on, for tests and tools.
    AudioSpeaker* FindSpeaker(AudioPriority priority) const;
    // The tracks of the current collection in playing order (shuffled) and the
    // position of the one playing; empty when there is none.
    std::vector<AudioId> CollectionOrder() const;
    std::size_t CollectionPosition() const { return _position; }
    bool CollectionRunning() const { return _collectionRoutine && _collectionRoutine.IsRunning(); }
    const AudioId& CachedMusicId() const { return _cachedId; }

private:
    AudioSpeaker* PlayHigh(const AudioElement& element);
    void SetLowerMuted(AudioPriority priority, bool muted);
    void StartCollection(const std::vector<const AudioElement*>& elements, bool loop, float delay,
                         float fadeIn, bool shuffle);
    void PlayTrackAtPosition();
    Engine::Routine HighRoutine(AudioSpeaker* speaker, AudioPriority priority);
    Engine::Routine CollectionRoutine(AudioPriority priority);
    void StopCollectionRoutine();
    bool CollectionGoesOn() const;

    bool _changeMusicWithFade = true;
    std::map<AudioPriority, std::unique_ptr<AudioSpeaker>> _speakers;
    AudioId _cachedId;
    AudioSpeaker* _cachedSpeaker = nullptr;
    Engine::RoutineHandle _highRoutine;
    Engine::RoutineHandle _collectionRoutine;
    // The collection as asked for (unshuffled), and as it plays.
    std::vector<AudioElement> _collection;
    std::vector<AudioElement> _order;
    bool _hasCollection = false;
    bool _collectionLoop = false;
    float _collectionDelay = 0;
    float _collectionFadeIn = 0;
    std::size_t _position = 0;
    std::size_t _played = 0;
    std::size_t _failedInARow = 0;
    std::mt19937 _random{0x5EEDu};
};

}  // namespace Stories::Audio
