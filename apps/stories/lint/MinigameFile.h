#pragma once

// A guitar minigame's data file, read as far as an author's check needs it: the
// notes' time points and the tracks it plays.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "minigames/guitar/GuitarMinigameData.h"

namespace StoriesTool::Lint {

struct GuitarDataSummary {
    std::size_t timePoints = 0;
    std::vector<std::string> tracks;  // MusicTrack, SoundTrack and the applause, as written
};

// The game's limits (minigames/guitar/GuitarMinigameData.h).
inline constexpr std::size_t kMaxMinigameFileBytes =
    Stories::Minigames::Guitar::kMaxGuitarDataBytes;
inline constexpr std::size_t kMaxTimePoints = Stories::Minigames::Guitar::kMaxTimePoints;

// Reads the file's text as the game does, and asks for notes: one object with
// "NoteSpawnerData": {"TimePoints": [seconds, ...]} and the tracks as texts. A text
// the game refuses, no time points at all, or a text past the limits throws
// Engine::JsonError "source:line:col: reason (at /pointer)".
GuitarDataSummary ReadGuitarData(std::string_view text, std::string_view source);

}  // namespace StoriesTool::Lint
