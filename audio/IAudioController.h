#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "scheme/Ids.h"

namespace Stories::Audio {

class AudioSpeaker;

// Called with the speaker once its clip is ready.
using SpeakerCallback = std::function<void(AudioSpeaker&)>;

// The one door to music and sound: every audio id is looked up in the audio
// library and played by the system of its type (Music, Sound). Failures are
// logged and give silence (a null speaker); nothing is raised to the caller.
// Times in seconds; a negative time (the story document's "not given") counts
// as none. A returned speaker belongs to the controller and stays valid while
// the controller lives.
class IAudioController {
public:
    virtual ~IAudioController() = default;

    // Prepares the clip on a channel of the element's system and calls back with
    // the speaker when it is ready. Null for an id the library lacks, when no
    // channel is free or when the clip cannot be loaded (no call back then).
    virtual AudioSpeaker* Load(const AudioId& id, bool loop, SpeakerCallback callback) = 0;
    virtual AudioSpeaker* Play(const AudioId& id, bool loop, float delay, float fadeIn) = 0;
    // Whether the library names the id: a voice line the story document names
    // but the manifest lacks is asked about first, so that it is passed with a
    // warning of its own instead of the error an unknown id gives.
    virtual bool Has(const AudioId& id) const = 0;
    // The type's volume to -80 dB (mute) or -25 dB, only while its switch is on.
    virtual void Mute(AudioType type, bool mute) = 0;
    // Sets the type's volume switch, and its volume to -25 dB (on) or -80 dB.
    virtual void SetAudioVol(AudioType type, bool vol) = 0;
    virtual void StopAllSoundEffect(float fadeOut) = 0;
    // Fades out the music of High, Low and Normal priority over 0.25 s.
    virtual void StopAllMusic() = 0;
    // Ends the running collection, then fades out the music as StopAllMusic.
    virtual void StopMusicCollection() = 0;
    virtual void Stop(const AudioId& id, float fadeTime) = 0;
    // Whether the type's volume is below -25 dB while its switch is on (the
    // volume is stored in the preferences as a side effect).
    virtual bool IsMuted(AudioType type) = 0;
    // The device's media volume; -1 where the device does not tell.
    virtual float GetDeviceVolume() = 0;
    virtual void PlayCollection(const std::vector<AudioId>& ids, bool loop, float delay,
                                float fadeIn, bool shuffle) = 0;
    // False only when the stored sound volume is below -25 dB.
    virtual bool IsSavedVolumeOn() = 0;
};

// A voice line the story names but the manifest lacks: a story without its
// voice files still plays, shown silent. Said once per clip in a run: a story
// recorded in part would otherwise repeat it at every line (`stories lint`
// lists them all). `shown` names what goes silent ("the phrase").
inline void WarnNoVoiceClip(const AudioId& id, std::string_view shown) {
    if (Engine::Log::FirstTime("no voice clip " + id.Value())) {
        Engine::Log::Warning("No voice clip \"" + id.Value() +
                             "\" in the audio manifest: " + std::string(shown) +
                             " is shown without its voice (said once for each clip)");
    }
}

}  // namespace Stories::Audio
