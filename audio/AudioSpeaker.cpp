/*
 * Gives one audio source delayed starts and volume fades. SetClip loads the source, Play starts
 * PlayRoutine, which waits and then ramps the volume up, and StopWithVolumeFade ramps it down,
 * clears the speaker and calls back. The routines run on the host and are remembered in
 * _playRoutine and _fadeRoutine, so that a new request can stop the old one. Host and source are
 * held by handles that may come up null, so they are checked before use.
 */
#include "audio/AudioSpeaker.h"

#include <algorithm>
#include <utility>

namespace Stories::Audio {

AudioSpeaker::AudioSpeaker(Engine::Component& host, std::uint32_t seed)
    : _host(Engine::Object::HandleTo(host)), _random(seed) {
    auto& source = host.GetGameObject().AddComponent<Engine::AudioSource>();
    _source = Engine::Object::HandleTo(source);
}

// The routines use this object's members, so they are stopped before it goes; the source was added
// by the constructor and is removed with the speaker.
AudioSpeaker::~AudioSpeaker() {
    StopRoutines();
    if (auto* source = _source.Get()) {
        source->GetGameObject().DestroyComponent(*source);
    }
}

void AudioSpeaker::SetClip(Engine::AudioClipPtr clip, Engine::AudioMixerGroup* mixerGroup,
                           AudioPriority priority, bool isLoop, bool useRandomPitch) {
    _priority = priority;
    if (auto* source = _source.Get()) {
        source->SetLoop(isLoop);
        source->SetOutputGroup(mixerGroup);
        float pitch = 1.0f;
        if (useRandomPitch) {
            std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
            // The fraction lies in [0, 1): 0 gives 0.83, 0.5 gives 1, and values near 1 come close
            // to 1.17.
            pitch = 1.0f - kPitchSpread + fraction(_random) * 2.0f * kPitchSpread;
        }
        source->SetPitch(pitch);
        source->SetClip(std::move(clip));
    }
    // Keeps TryToRelease(false) from clearing a speaker whose clip is set but not started.
    _waiting = true;
}

void AudioSpeaker::Clear() {
    StopRoutines();
    _waiting = false;
    _stopping = false;
    if (auto* source = _source.Get()) {
        source->SetLoop(false);
        source->SetVolume(kFullVolume);
        source->SetClip(nullptr);
        source->SetMute(false);
    }
}

bool AudioSpeaker::TryToRelease(bool force) {
    bool busy = IsLoop() || IsPlaying();
    bool release = busy ? force : (force || !_waiting);
    if (release) {
        Clear();
    }
    return release;
}

void AudioSpeaker::Play(float delay, float fadeIn) {
    auto* host = _host.Get();
    if (!host) {
        return;
    }
    if (_fadeRoutine) {
        host->StopRoutine(_fadeRoutine);
        _fadeRoutine = {};
    }
    if (_playRoutine) {
        host->StopRoutine(_playRoutine);
        _playRoutine = {};
    }
    _stopping = false;
    _waiting = true;
    auto handle = host->StartRoutine(PlayRoutine(delay, fadeIn));
    if (!handle.IsDone()) {
        _playRoutine = handle;
    }
}

void AudioSpeaker::Continue(float fadeIn) {
    auto* host = _host.Get();
    if (!host) {
        return;
    }
    if (_fadeRoutine) {
        host->StopRoutine(_fadeRoutine);
        _fadeRoutine = {};
    }
    _stopping = false;
    // Starts at the present volume, so there is no jump: from 0.4 with a fadeIn of 2 s, the volume
    // is 0.7 after 1 s.
    auto handle = host->StartRoutine(Ramp(Volume(), kFullVolume, fadeIn));
    if (!handle.IsDone()) {
        _fadeRoutine = handle;
    }
}

// The callback is called only at the end of FadeOutRoutine: it is dropped when the host is gone or
// when Play, Continue or another fade stops this one.
void AudioSpeaker::StopWithVolumeFade(float time, std::function<void()> callback) {
    auto* host = _host.Get();
    if (!host) {
        return;
    }
    // The fade-out takes over from a fade-in or a start still to come.
    if (_playRoutine) {
        host->StopRoutine(_playRoutine);
        _playRoutine = {};
    }
    if (_fadeRoutine) {
        host->StopRoutine(_fadeRoutine);
        _fadeRoutine = {};
    }
    // The routine may end (and its callback start something new) before the
    // call returns: only a routine still running is remembered.
    _stopping = true;
    auto handle = host->StartRoutine(FadeOutRoutine(time, std::move(callback)));
    if (!handle.IsDone() && !_fadeRoutine) {
        _fadeRoutine = handle;
    }
}

void AudioSpeaker::MuteSpeakerDirectly(bool enabled) {
    if (auto* source = _source.Get()) {
        source->SetMute(enabled);
    }
}

bool AudioSpeaker::IsPlaying() const {
    auto* source = _source.Get();
    return source && source->IsPlaying();
}

bool AudioSpeaker::IsLoop() const {
    auto* source = _source.Get();
    return source && source->Loop();
}

Stories::Audio::AudioId AudioSpeaker::AudioId() const {
    auto* source = _source.Get();
    if (!source || !source->Clip()) {
        return {};
    }
    return Stories::Audio::AudioId(source->Clip()->Name());
}

float AudioSpeaker::AudioClipLength() const {
    auto* source = _source.Get();
    if (!source || !source->Clip()) {
        return 0.0f;
    }
    return static_cast<float>(source->Clip()->Length());
}

bool AudioSpeaker::IsStopping() const {
    // _fadeRoutine also holds the fade-in of Continue, so the flag is needed to tell the two
    // apart.
    return _stopping && _fadeRoutine && _fadeRoutine.IsRunning();
}

float AudioSpeaker::Volume() const {
    auto* source = _source.Get();
    return source ? source->Volume() : 0.0f;
}

bool AudioSpeaker::IsMuted() const {
    auto* source = _source.Get();
    return source && source->Mute();
}

float AudioSpeaker::Pitch() const {
    auto* source = _source.Get();
    return source ? source->Pitch() : 1.0f;
}

void AudioSpeaker::SetVolume(float volume) {
    if (auto* source = _source.Get()) {
        source->SetVolume(volume);
    }
}

void AudioSpeaker::StopRoutines() {
    auto* host = _host.Get();
    if (host) {
        if (_playRoutine) {
            host->StopRoutine(_playRoutine);
        }
        if (_fadeRoutine) {
            host->StopRoutine(_fadeRoutine);
        }
    }
    _playRoutine = {};
    _fadeRoutine = {};
}

Engine::Routine AudioSpeaker::Ramp(float from, float to, float time) {
    if (time > 0) {
        double elapsed = 0;
        while (elapsed < time) {
            SetVolume(from + (to - from) * static_cast<float>(elapsed / time));
            co_await Engine::NextFrame{};
            auto* host = _host.Get();
            // Without a host there is no frame time; adding the whole duration ends the loop.
            elapsed += host ? host->GetWorld().GetTime().deltaTime : time;
        }
    }
    SetVolume(to);
}

Engine::Routine AudioSpeaker::PlayRoutine(float delay, float fadeIn) {
    co_await Engine::WaitSeconds{std::max(0.0f, delay)};
    _waiting = false;
    // Silenced before the source starts, so that no sound at the old volume precedes the ramp.
    SetVolume(0.0f);
    if (auto* source = _source.Get()) {
        source->Play();
    }
    co_await Ramp(0.0f, kFullVolume, fadeIn);
}

Engine::Routine AudioSpeaker::FadeOutRoutine(float time, std::function<void()> callback) {
    co_await Ramp(Volume(), 0.0f, time);
    // This routine ends here; Clear must not stop it, nor forget a fade the
    // callback starts.
    _fadeRoutine = {};
    // Clears before calling back: a clip the callback puts on this speaker would otherwise be
    // removed again.
    Clear();
    if (callback) {
        callback();
    }
}

}  // namespace Stories::Audio
