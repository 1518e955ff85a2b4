#pragma once

// The locale keys a story document uses, each with its place, and the check of
// them against the game's locale files.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool {

struct LocaleKeyUse {
    std::string key;
    std::string pointer;  // where the key is written in the document
    std::string where;    // "story <id>: " or the node's description
};

// Every locale key of every story: the story card's texts, the characters' and
// look items' names, and the nodes' dialog phrases, questions, options and
// narrations.
std::vector<LocaleKeyUse> CollectLocaleKeys(const Stories::Logic::Settings::GameSettings& settings);

// The keys of `uses` that a locale file of `localesFolder` lacks, not yet placed
// (each with its pointer), and one line per locale file that is missing or does
// not read.
struct LocaleKeyMisses {
    std::vector<Stories::Scheme::SchemeError> missing;
    std::vector<std::string> fileProblems;
};
LocaleKeyMisses FindMissingLocaleKeys(const std::vector<LocaleKeyUse>& uses,
                                      const std::filesystem::path& localesFolder);

// One error line per key missing from a locale file of `localesFolder`
// (En.json, Ru.json), with the document's file, line, column and pointer; one
// line per locale file that is missing or does not read. `documentText` is asked
// for the document's text only when a key is missing.
std::vector<std::string> MissingLocaleKeys(const std::vector<LocaleKeyUse>& uses,
                                           const std::filesystem::path& localesFolder,
                                           const std::function<std::string_view()>& documentText,
                                           const std::string& sourceName);

}  // namespace StoriesTool
