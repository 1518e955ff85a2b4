#pragma once

#include "audio/IAudioController.h"
#include "scheme/NodePayloads.h"

namespace Stories::Audio {

// Runs a node's audio actions in the order they are written, one call each:
// Play and Stop take the first id, StopAll stops every sound, PlayCollection
// plays all ids, StopAllMusic ends the collection. A Play or Stop without an id
// is skipped with a warning. Any other action type raises std::invalid_argument
// "Using invalid AudioActionType".
void RunAudioActions(IAudioController& controller, const Logic::Settings::AudioData& audio);

// What leaving a game scene does to the sound: every sound fades out over
// 0.25 s, then the music collection ends and the music fades out.
void StopSceneAudio(IAudioController& controller);

}  // namespace Stories::Audio
