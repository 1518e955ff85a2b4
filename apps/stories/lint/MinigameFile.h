#pragma once

// A guitar minigame's data file, read as far as an author's check needs it: the
// notes' time points and the tracks it plays.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace StoriesTool::Lint {

struct GuitarDataSummary {
    std::size_t timePoints = 0;
    std::vector<std::string> tracks;  // MusicTrack, SoundTrack and the applause, as written
};

// Limits no honest data file reaches (a song of an hour has a few thousand notes).
inline constexpr std::size_t kMaxMinigameFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxTimePoints = 100'000;

// Reads the file's text: one object with "NoteSpawnerData": {"TimePoints": [seconds,
// ...]} and the tracks as texts. A text that is not such an object, a time point
// that is no number of seconds from 0 on, no time points at all, or a text past
// the limits throws Engine::JsonError "source:line:col: reason (at /pointer)".
GuitarDataSummary ReadGuitarData(std::string_view text, std::string_view source);

}  // namespace StoriesTool::Lint
