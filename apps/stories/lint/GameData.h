#pragma once

// What the authors' commands take from the game's data folder when no file is
// named: the story document the configuration names and the configuration's
// save flags.

#include <filesystem>
#include <string>

#include "scheme/Enums.h"

namespace StoriesTool::Lint {

// The story document the configuration of `assets` names (its "gameSettingsPathes"
// "Flexible"), or Stories/stories.json there when the configuration names none.
std::filesystem::path DefaultStoryDocument(const std::filesystem::path& assets);

// The configuration's "saveFlags": which nodes a save records. SavePoint when the
// configuration cannot be read.
Stories::Logic::Settings::GameNodeFlags SaveFlagsOf(const std::filesystem::path& assets);

// The save file's path in the persistent data folder, as the configuration
// names it ("GameState_1.json").
std::string SaveFileOf(const std::filesystem::path& assets);

// The configuration's "defaultStory": the story a new player plays. Empty when
// the configuration cannot be read.
std::string DefaultStoryOf(const std::filesystem::path& assets);

}  // namespace StoriesTool::Lint
