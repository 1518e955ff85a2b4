#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float AudioVolume::DbToGain(float db) {
    if (!(db > MutedDb)) {
        return 0.0f;
    }
    return std::pow(10.0f, std::min(db, MaxDb) / 20.0f);
}

float AudioVolume::GainToDb(float gain) {
    if (!(gain > 0.0f)) {
        return MutedDb;
    }
    return std::clamp(20.0f * std::log10(gain), MutedDb, MaxDb);
}

// ---- groups ---------------------------------------------------------------

void AudioMixerGroup::SetVolumeDb(float db) {
    _volumeDb = std::isnan(db) ? AudioVolume::MutedDb
                               : std::clamp(db, AudioVolume::MutedDb, AudioVolume::MaxDb);
}

float AudioMixerGroup::Gain() const {
    float gain = AudioVolume::DbToGain(_volumeDb);
    for (const AudioMixerGroup* g = _parent; g && gain > 0.0f; g = g->_parent) {
        gain *= AudioVolume::DbToGain(g->_volumeDb);
    }
    return gain;
}

// ---- sources --------------------------------------------------------------

AudioSource::~AudioSource() {
    if (_mixer) {
        _mixer->Remove(*this);
    }
}

void AudioSource::OnEnable() {
    _mixer = &GetWorld().Service<AudioMixer>();
    _mixer->Add(*this);
}

void AudioSource::OnDisable() {
    Stop();
    if (_mixer) {
        _mixer->Remove(*this);
        _mixer = nullptr;
    }
}

void AudioSource::SetClip(AudioClipPtr clip) {
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.1f, 4.0f);
}

void AudioSource::Play() {
    if (!_clip || _clip->Frames() == 0) {
        Stop();
        return;
    }
    if (_playing) {
        _position = 0;  // a restart; a stopped source starts where SetTime put it
    }
    _playing = true;
    _paused = false;
    _lastGain = -1.0f;  // the first mix starts at the volume of that moment
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _position = 0;
}

void AudioSource::Pause() {
    if (_playing) {
        _paused = true;
    }
}

void AudioSource::UnPause() {
    _paused = false;
}

double AudioSource::Time() const {
    return _clip ? _position / _clip->SampleRate() : 0.0;
}

void AudioSource::SetTime(double seconds) {
    if (!_clip || !(seconds > 0)) {
        _position = 0;
        return;
    }
    _position = std::min(seconds * _clip->SampleRate(), static_cast<double>(_clip->Frames()));
}

void AudioSource::Advance(std::size_t frames) {
    if (!_playing || _paused || !_clip || frames == 0) {
        return;
    }
    _lastGain = _mute ? 0.0f : _volume * (_group ? _group->Gain() : 1.0f);
    const double length = static_cast<double>(_clip->Frames());
    const double step = static_cast<double>(_clip->SampleRate()) / AudioFormat::SampleRate * _pitch;
    double position = _position + step * static_cast<double>(frames);
    if (position >= length) {
        if (!_loop) {
            Stop();
            return;
        }
        position = std::fmod(position, length);
    }
    _position = position;
}

void AudioSource::MixInto(float* mix, std::size_t frames) {
    if (!_playing || _paused || !_clip || frames == 0) {
        return;
    }
    const AudioClip& clip = *_clip;
    const std::size_t length = clip.Frames();
    const float* samples = clip.Samples().data();
    const bool stereo = clip.Channels() == 2;
    float target = _mute ? 0.0f : _volume * (_group ? _group->Gain() : 1.0f);
    float start = _lastGain < 0.0f ? target : _lastGain;
    _lastGain = target;
    const double step = static_cast<double>(clip.SampleRate()) / AudioFormat::SampleRate * _pitch;
    if (start == 0.0f && target == 0.0f) {
        // Silent (muted, or a group at -80 dB): only the position moves.
        Advance(frames);
        return;
    }
    const float slope = (target - start) / static_cast<float>(frames);
    const bool loop = _loop;
    const auto channels = static_cast<std::size_t>(clip.Channels());
    // Sample `k` of channel `c`, with what lies past either end: the other end
    // of a loop, else silence.
    auto at = [&](std::ptrdiff_t k, std::size_t c) -> float {
        auto n = static_cast<std::ptrdiff_t>(length);
        if (k < 0 || k >= n) {
            if (!loop) {
                return 0.0f;
            }
            k = ((k % n) + n) % n;
        }
        return samples[static_cast<std::size_t>(k) * channels + c];
    };
    // Four-point cubic (Catmull-Rom) between samples: a clip at another rate, or
    // at another pitch, keeps its tone without the images a straight line leaves
    // above the original's highest frequency. On a sample it gives that sample.
    auto cubic = [](float ym1, float y0, float y1, float y2, float f) {
        float c1 = 0.5f * (y1 - ym1);
        float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * f + c2) * f + c1) * f + y0;
    };
    double position = _position;
    for (std::size_t i = 0; i < frames; ++i) {
        auto index = static_cast<std::ptrdiff_t>(position);
        auto fraction = static_cast<float>(position - static_cast<double>(index));
        float gain = start + slope * static_cast<float>(i + 1);
        float left, right;
        if (fraction == 0.0f) {
            left = samples[static_cast<std::size_t>(index) * channels];
            right = stereo ? samples[static_cast<std::size_t>(index) * channels + 1] : left;
        } else if (index >= 1 && static_cast<std::size_t>(index) + 2 < length) {
            // Away from the ends, the four samples are side by side.
            const float* p = samples + (static_cast<std::size_t>(index) - 1) * channels;
            if (stereo) {
                left = cubic(p[0], p[2], p[4], p[6], fraction);
                right = cubic(p[1], p[3], p[5], p[7], fraction);
            } else {
                left = right = cubic(p[0], p[1], p[2], p[3], fraction);
            }
        } else {
            left =
                cubic(at(index - 1, 0), at(index, 0), at(index + 1, 0), at(index + 2, 0), fraction);
            right = stereo ? cubic(at(index - 1, 1), at(index, 1), at(index + 1, 1),
                                   at(index + 2, 1), fraction)
                           : left;
        }
        mix[2 * i] += gain * left;
        mix[2 * i + 1] += gain * right;
        position += step;
        if (position >= static_cast<double>(length)) {
            if (!loop) {
                Stop();
                return;
            }
            position = std::fmod(position, static_cast<double>(length));
        }
    }
    _position = position;
}

// ---- the mixer ------------------------------------------------------------

AudioMixer::AudioMixer(World& world) : _world(world) {
    _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup("Master", nullptr)));
    // Last in the frame: the volumes set by this frame's updates, routines and
    // animation are what it mixes.
    _hook = world.AddFrameHook(FramePhase::Render, [this] { MixFrame(); });
}

AudioMixer::~AudioMixer() {
    for (AudioSource* s : _sources) {
        s->_mixer = nullptr;
    }
}

AudioMixerGroup& AudioMixer::Group(std::string_view name, AudioMixerGroup* parent) {
    if (AudioMixerGroup* found = FindGroup(name)) {
        return *found;
    }
    _groups.push_back(std::unique_ptr<AudioMixerGroup>(
        new AudioMixerGroup(std::string(name), parent ? parent : &Master())));
    return *_groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : _groups) {
        if (g->Name() == name) {
            return g.get();
        }
    }
    return nullptr;
}

void AudioMixer::SetOutput(std::unique_ptr<AudioOutput> output) {
    _output = std::move(output);
}

std::size_t AudioMixer::SourceCount() const {
    return _sources.size();
}

void AudioMixer::Add(AudioSource& source) {
    if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end()) {
        _sources.push_back(&source);
    }
}

void AudioMixer::Remove(AudioSource& source) {
    auto it = std::find(_sources.begin(), _sources.end(), &source);
    if (it != _sources.end()) {
        _sources.erase(it);
    }
}

void AudioMixer::Mix(std::size_t frames, float* out) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (AudioSource* s : _sources) {
        s->MixInto(out, frames);
    }
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        float v = out[i];
        // Written so that a value that is no number comes out as silence.
        out[i] = v > 1.0f ? 1.0f : (v >= -1.0f ? v : (v < -1.0f ? -1.0f : 0.0f));
    }
    _framesMixed += frames;
}

void AudioMixer::MixFrame() {
    // The mix follows the total time, not each frame rounded on its own, so
    // frames of a length that is no whole number of samples do not drift.
    _clock += _world.GetTime().unscaledDeltaTime;
    auto due = static_cast<std::uint64_t>(std::llround(_clock * AudioFormat::SampleRate));
    if (due <= _framesMixed) {
        return;
    }
    auto frames = static_cast<std::size_t>(due - _framesMixed);
    if (!_output) {
        // Nobody listens (a headless run without a recording): the sources move
        // on as they would be heard (and hold while paused); no sample is made.
        if (!_world.Paused()) {
            for (AudioSource* s : _sources) {
                s->Advance(frames);
            }
        }
        _framesMixed += frames;
        return;
    }
    _buffer.resize(2 * frames);
    if (_world.Paused()) {
        // While the application is paused its sound holds; the output hears silence.
        std::fill(_buffer.begin(), _buffer.end(), 0.0f);
        _framesMixed += frames;
    } else {
        Mix(frames, _buffer.data());
    }
    if (_output) {
        _output->Write(_buffer);
    }
}

}  // namespace Engine
