#pragma once

// The checks of `stories lint`: everything `stories validate` reports, and what
// a story author would otherwise learn only by playing: nodes no path reaches,
// nodes where the story stops, links that never match their node's answers,
// speakers who are not on the stage, texts, sounds, resources and minigame data
// the game's data folder lacks, {name} shown before the player can have given a
// name, and fades of no known kind.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "apps/stories/lint/Findings.h"
#include "scheme/GameNodeTransition.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool::Lint {

// Where the game's data is: each path left empty skips the checks that need it.
struct LintData {
    std::filesystem::path assets;         // the data folder (minigame data files)
    std::filesystem::path locales;        // the folder of En.json and Ru.json
    std::filesystem::path resources;      // the resource manifest
    std::filesystem::path audioManifest;  // the audio manifest

    // The game's data folder: Locales/, Resources/manifest.json, Audio/manifest.json.
    static LintData InAssets(const std::filesystem::path& assets);
};

// Runs every check on a document that has been read; the stories are bound on the
// way. Findings about the document are left to be placed (FindingList::Place).
void LintGameSettings(Stories::Logic::Settings::GameSettings& settings,
                      const std::function<std::string_view()>& documentText,
                      const std::string& documentName,
                      const Stories::Logic::Settings::GameNodeTransitionCreator& transitions,
                      const LintData& data, FindingList& findings);

// Reads the document at `file`, runs every check and places every finding: a
// document that does not read is one error finding. Returns false when the file
// cannot be opened at all.
bool LintFile(const std::string& file, const LintData& data, FindingList& findings);

}  // namespace StoriesTool::Lint
