#pragma once

// What the authors' commands take from the game's data folder when no file is
// named: the story document the configuration names and the configuration's
// save flags.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "scheme/Enums.h"
#include "scheme/StoryDocumentFile.h"
#include "scheme/StoryScheme.h"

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

// A story document read and one of its stories bound, for the commands that
// work on one story.
struct OpenedStory {
    std::unique_ptr<Stories::Scheme::StoryDocumentFile> document;
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings;
    Stories::Logic::Settings::StoryGameSettings* story = nullptr;
    std::string id;
};

// Reads `file` and binds its story `storyId` (empty: `fallback` when the
// document has it, else the document's first). The document's text is whole
// again afterwards. Returns 0, or the exit code with the problem written to
// `errors`: 2 for a file that cannot be opened, 1 for a document that does not
// read or bind or has no such story (its stories named).
int OpenStory(const std::string& file, const std::string& storyId, const std::string& fallback,
              OpenedStory& out, std::ostream& errors);

}  // namespace StoriesTool::Lint
