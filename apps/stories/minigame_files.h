#pragma once

// The minigame data files a story document names (a minigame node's
// "logic_path"), each with its place, and the check of them in the data folder:
// there, readable as the game reads them, and with notes to play.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/StoryScheme.h"

namespace StoriesTool {

struct MinigameFileUse {
    std::string path;     // the node's "logic_path"
    std::string pointer;  // where it is written in the document
    std::string where;    // "story <id>, scene <id>, node <id>: "
};

std::vector<MinigameFileUse> CollectMinigameFiles(
    const Stories::Logic::Settings::GameSettings& settings);

// One error line per use whose data file under `assets` is missing, outside the
// folder, unreadable, refused by the game's reader (with the file's own place),
// or without time points (no note would fall: the game gives the lowest result).
// The document's lines name the node's place; `documentText` is asked for only
// when there is something to place.
std::vector<std::string> MinigameFileProblems(const std::vector<MinigameFileUse>& uses,
                                              const std::filesystem::path& assets,
                                              const std::function<std::string_view()>& documentText,
                                              const std::string& sourceName);

}  // namespace StoriesTool
