#pragma once

// The world's sound: audio sources on scene objects, mixer groups with a volume
// in decibels, and the output the mix goes to.
//
// Game code plays sound only through these types; which output hears the mix is
// the executable's choice (the sound device in the window, a capture in headless
// runs and tests, silence). Every output gets the same samples, because one
// software mixer makes them: at the end of each frame (in the Render phase) the
// world's mixer mixes exactly that frame's length of sound (unscaled time: a time
// scale slows routines, not sound) at AudioFormat::SampleRate, so a run on the
// fixed-step clock always makes the same sound, sample for sample.
//
// Nothing here is process-wide: each world has its own mixer
// (World::Service<AudioMixer>()), groups, sources and output.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Event.h"
#include "platform/core/World.h"

namespace Engine {

class AudioMixer;

// Decibels: at or below MutedDb a group is silent.
struct AudioVolume {
    static constexpr float MutedDb = -80.0f;
    static constexpr float MaxDb = 20.0f;
    // 10^(dB/20), and 0 at or below MutedDb.
    static float DbToGain(float db);
    // The decibels of a gain, MutedDb for 0 and below.
    static float GainToDb(float gain);
};

// A mixer group: the sources routed to it are attenuated by its volume and by
// the volumes of the groups above it (every group is below "Master").
class AudioMixerGroup {
public:
    const std::string& Name() const { return _name; }
    AudioMixerGroup* Parent() const { return _parent; }
    // The exposed volume, in decibels; kept within [MutedDb, MaxDb].
    float VolumeDb() const { return _volumeDb; }
    void SetVolumeDb(float db);
    // This group's gain times its parents' gains.
    float Gain() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(std::string name, AudioMixerGroup* parent)
        : _name(std::move(name)), _parent(parent) {}
    std::string _name;
    AudioMixerGroup* _parent;
    float _volumeDb = 0.0f;
};

// Where the mix goes. Write() gets each frame's mix once, in order.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Interleaved stereo at AudioFormat::SampleRate, clipped to [-1, 1].
    virtual void Write(std::span<const float> samples) = 0;
};

// An audio source: plays one clip at a time on its scene object. Its volume may
// be changed every frame (fades): within a frame the mixer moves from the
// previous frame's volume to the new one in a straight line, so a fade has no
// steps. A source is heard while it is active and enabled; disabling it stops it.
class AudioSource final : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    // Setting a clip (or none) stops what plays.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return _clip; }
    // The mixer group the source is heard through; none plays into "Master".
    // The group belongs to this world's mixer.
    void SetOutputGroup(AudioMixerGroup* group) { _group = group; }
    AudioMixerGroup* OutputGroup() const { return _group; }

    // 0..1 (values outside are clamped).
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    // Playback speed and pitch together: 1 plays as recorded, within [0.1, 4].
    void SetPitch(float pitch);
    float Pitch() const { return _pitch; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Loop() const { return _loop; }
    // A muted source goes on playing, silently.
    void SetMute(bool mute) { _mute = mute; }
    bool Mute() const { return _mute; }

    // Plays the clip: a playing or paused source starts again from the start, a
    // stopped one from where SetTime put it (the start, unless set). Without a
    // clip nothing plays.
    void Play();
    void Stop();
    // Holds the position; UnPause goes on from it. A paused source is not playing.
    void Pause();
    void UnPause();
    // Playing and not paused. A clip that is not looped stops at its end.
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _playing && _paused; }
    // The position in the clip, in seconds. Stopping (or the clip's end) goes
    // back to the start.
    double Time() const;
    void SetTime(double seconds);

private:
    friend class AudioMixer;
    void OnEnable() override;
    void OnDisable() override;
    // Adds `frames` frames of this source into `mix` (interleaved stereo).
    void MixInto(float* mix, std::size_t frames);
    // Moves on `frames` frames without a sound: the clip still ends, and a looped
    // one comes round, when it would be heard.
    void Advance(std::size_t frames);

    AudioMixer* _mixer = nullptr;  // while enabled
    AudioClipPtr _clip;
    AudioMixerGroup* _group = nullptr;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _mute = false;
    bool _playing = false;
    bool _paused = false;
    double _position = 0;     // in frames of the clip
    float _lastGain = -1.0f;  // the gain the previous mix ended on; < 0: none yet
};

// The world's mixer: its groups, the enabled sources and the output.
class AudioMixer {
public:
    explicit AudioMixer(World& world);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // "Master", the group above all others.
    AudioMixerGroup& Master() { return *_groups.front(); }
    // The group of this name, made below `parent` (Master when none) on first use.
    AudioMixerGroup& Group(std::string_view name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // Replaces the output (none: silence). The old one is destroyed.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* Output() const { return _output.get(); }

    // Mixes `frames` frames of every playing source into `out` (2 per frame),
    // advancing them. The frame driver calls it once per frame; tools and
    // benchmarks may call it directly.
    void Mix(std::size_t frames, float* out);
    // Frames mixed since the world began (the mix's clock).
    std::uint64_t FramesMixed() const { return _framesMixed; }
    std::size_t SourceCount() const;

private:
    friend class AudioSource;
    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void MixFrame();

    World& _world;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::vector<AudioSource*> _sources;  // enabled, in the order they were enabled
    std::unique_ptr<AudioOutput> _output;
    std::vector<float> _buffer;
    double _clock = 0;  // seconds of sound the frames asked for
    std::uint64_t _framesMixed = 0;
    Subscription _hook;
};

}  // namespace Engine
