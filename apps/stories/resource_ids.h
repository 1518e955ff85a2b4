#pragma once

// The resource ids a story document uses (stage scenes, character and avatar
// templates), each with its place, and the check of them against the resource
// manifest.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool {

struct ResourceIdUse {
    std::string id;
    std::string pointer;  // where the id is written in the document
    std::string where;    // "story <id>: "
};

// Every resource id of every story: each scene's stage, each character's
// template and avatar.
std::vector<ResourceIdUse> CollectResourceIds(
    const Stories::Logic::Settings::GameSettings& settings);

// The ids of `uses` the manifest at `manifestFile` lacks, not yet placed, and
// the line saying why the manifest cannot be read (then nothing is missing).
struct ResourceIdMisses {
    std::vector<Stories::Scheme::SchemeError> missing;
    std::vector<std::string> fileProblems;
};
ResourceIdMisses FindMissingResourceIds(const std::vector<ResourceIdUse>& uses,
                                        const std::filesystem::path& manifestFile);

// One error line per id missing from the manifest at `manifestFile`, with the
// document's file, line, column and pointer; one line when the manifest is
// missing or does not read. `documentText` is asked for only when an id is missing.
std::vector<std::string> MissingResourceIds(const std::vector<ResourceIdUse>& uses,
                                            const std::filesystem::path& manifestFile,
                                            const std::function<std::string_view()>& documentText,
                                            const std::string& sourceName);

}  // namespace StoriesTool
