/*
 * Boils a guitar data file down to its number of time points and its non-empty track names, in a
 * fixed order: music, sound, then the two applause tracks. Errors from the reader pass through to
 * the caller.
 */
#include "apps/stories/lint/MinigameFile.h"

#include "minigames/guitar/GuitarMinigameData.h"

namespace StoriesTool::Lint {

GuitarDataSummary ReadGuitarData(std::string_view text, std::string_view source) {
    const auto data =
        Stories::Minigames::Guitar::ReadGuitarMinigameData(text, source, {.requireNotes = true});
    GuitarDataSummary summary;
    summary.timePoints = data.NoteSpawnerData.TimePoints.size();
    for (const std::string* track :
         {&data.MusicTrack, &data.SoundTrack, &data.ApplauseHeightTrack, &data.ApplauseLowTrack}) {
        if (!track->empty()) {
            summary.tracks.push_back(*track);
        }
    }
    return summary;
}

}  // namespace StoriesTool::Lint
