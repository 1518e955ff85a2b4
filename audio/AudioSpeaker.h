#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "audio/AudioTypes.h"
#include "platform/audio/Audio.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "scheme/Ids.h"

namespace Stories::Audio {

// One playback channel: an audio source on the host's scene object, with
// delayed starts and volume fades run as routines on the host.
//
// A speaker plays at full volume (1): how loud a type is, and whether it is
// muted, is its mixer group's business. So a fade-in always ends at full volume,
// also when it starts while a fade-out was under way. A new start cancels a
// fade-out that has not ended, and a new fade replaces a running one.
class AudioSpeaker {
public:
    static constexpr float kPitchSpread = 0.17f;
    static constexpr float kFullVolume = 1.0f;

    // The source is made on `host`'s object; the host runs the routines.
    AudioSpeaker(Engine::Component& host, std::uint32_t seed);
    ~AudioSpeaker();
    AudioSpeaker(const AudioSpeaker&) = delete;
    AudioSpeaker& operator=(const AudioSpeaker&) = delete;

    // Sets the clip (what played stops) and waits for a start. The pitch is 1, or
    // with `useRandomPitch` a random value in [1 - 0.17, 1 + 0.17).
    void SetClip(Engine::AudioClipPtr clip, Engine::AudioMixerGroup* mixerGroup,
                 AudioPriority priority, bool isLoop, bool useRandomPitch);
    // No clip, no loop, full volume, not muted, no start or fade pending.
    void Clear();
    // Releases (clears) the speaker: one that loops or plays only when `force`,
    // any other when `force` or when no start is pending. Tells whether it did.
    bool TryToRelease(bool force);
    // After `delay` seconds (at least until the next frame), plays from the start
    // with the volume ramped from 0 to full over `fadeIn` seconds.
    void Play(float delay, float fadeIn);
    // Ramps the volume from where it is back to full over `fadeIn` seconds,
    // cancelling a fade-out under way: for a clip asked for again while it plays.
    void Continue(float fadeIn);
    // Ramps the volume from where it is to 0 over `time` seconds (at once for 0 or
    // less), then clears the speaker and calls `callback`. Runs for a silent
    // speaker too.
    void StopWithVolumeFade(float time, std::function<void()> callback = {});
    void MuteSpeakerDirectly(bool enabled);

    bool IsPlaying() const;
    bool IsLoop() const;
    // The name of the clip on the source; empty when it has none.
    Stories::Audio::AudioId AudioId() const;
    // The clip's length in seconds; 0 without a clip.
    float AudioClipLength() const;
    AudioPriority Priority() const { return _priority; }
    // From SetClip or Play until the delayed start begins.
    bool IsWaiting() const { return _waiting; }
    // A fade-out is under way.
    bool IsStopping() const;
    float Volume() const;
    bool IsMuted() const;
    float Pitch() const;
    Engine::AudioSource* Source() const { return _source.Get(); }

private:
    Engine::Routine PlayRoutine(float delay, float fadeIn);
    Engine::Routine FadeOutRoutine(float time, std::function<void()> callback);
    Engine::Routine Ramp(float from, float to, float time);
    void StopRoutines();
    void SetVolume(float volume);

    Engine::Handle<Engine::Component> _host;
    Engine::Handle<Engine::AudioSource> _source;
    AudioPriority _priority = AudioPriority::Normal;
    std::mt19937 _random;
    bool _waiting = false;
    bool _stopping = false;  // the running fade is a fade-out
    Engine::RoutineHandle _playRoutine;
    Engine::RoutineHandle _fadeRoutine;
};

}  // namespace Stories::Audio
