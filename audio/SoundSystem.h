#pragma once

#include <memory>
#include <set>
#include <vector>

#include "audio/AudioSystem.h"

namespace Stories::Audio {

// Sounds: a pool of speakers, grown up to a maximum and reused, never destroyed.
// A speaker is busy from being handed out until it is released: every frame the
// busy speakers that neither play, loop nor wait for a start go back to the pool.
// When all are busy, a sound takes over the first speaker of a lower priority.
class SoundSystem final : public AudioSystem {
public:
    AudioSpeaker* Play(const AudioElement& element, bool loop, float delay, float fadeIn) override;
    AudioSpeaker* GetSpeaker(AudioPriority priority) override;
    // Fades out every busy speaker holding the clip over at least the minimum
    // fade-out time.
    void Stop(const AudioId& id, float fadeTime, std::function<void()> callback = {});
    // Fades out every speaker; each goes back to the pool when its fade ends.
    void ReleaseAllSpeakers(float fadeOut);
    // With the same-sound limit on, a sound plays only while fewer than the
    // maximum busy speakers hold it.
    bool CanPlayThisAudio(const AudioId& id) const;

    int MaxSpeakers() const { return _maxSpeakers; }
    void SetMaxSpeakers(int count) { _maxSpeakers = count; }
    int MaxSameSounds() const { return _maxSameSounds; }
    void SetMaxSameSounds(int count) { _maxSameSounds = count; }
    bool IsSameLimited() const { return _isSameLimited; }
    void SetSameLimited(bool limited) { _isSameLimited = limited; }

    // For tests and tools.
    std::size_t SpeakerCount() const { return _speakers.size(); }
    std::size_t BusyCount() const { return _busy.size(); }
    const std::vector<std::unique_ptr<AudioSpeaker>>& Speakers() const { return _speakers; }
    bool IsBusy(const AudioSpeaker& speaker) const { return _busy.count(&speaker) > 0; }

protected:
    void Update() override;

private:
    int _maxSpeakers = 30;
    int _maxSameSounds = 2;
    bool _isSameLimited = false;
    std::vector<std::unique_ptr<AudioSpeaker>> _speakers;
    std::set<const AudioSpeaker*> _busy;
};

}  // namespace Stories::Audio
