#pragma once

// What the authors' tool reports about a story document: every problem a story has
// (binding, the characters of each scene, unbound links, link transitions) with
// its place, a summary of each story, and a node described as JSON.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/GameNodeTransition.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryDocumentFile.h"
#include "scheme/StoryScheme.h"

namespace Stories::Scheme {

struct StorySummary {
    Logic::Data::StoryId id;
    std::size_t scenes = 0;
    std::size_t nodes = 0;
    std::size_t links = 0;
    std::size_t characters = 0;
};

struct ValidationResult {
    std::vector<StorySummary> valid;  // the stories without problems, in document order
    std::vector<std::string> errors;  // one line each, with file, line, column and pointer
    // The same problems as placed, one for each line of `errors` and in its order,
    // for tools that report the reason and the place apart.
    std::vector<SchemeError> problems;
    // What the game steps over with a warning of its own (a speaker who is not
    // among the node's characters): "FILE: warning: reason (at /pointer)". They
    // leave the document valid, and its text is not read again to place them.
    std::vector<std::string> warnings;
    bool Ok() const { return errors.empty(); }
};

// Binds every story, collects the characters from every node that starts a scene,
// reports every link whose target is not in the story, and makes every link's
// transition with `transitions`. `documentText` and `sourceName` give the errors
// their place.
ValidationResult ValidateGameSettings(
    Logic::Settings::GameSettings& settings, std::string_view documentText,
    const std::string& sourceName, const Logic::Settings::GameNodeTransitionCreator& transitions);

// The same for a document read from a file, whose text is read again only when
// there are problems to place.
ValidationResult ValidateGameSettings(
    Logic::Settings::GameSettings& settings, StoryDocumentFile& document,
    const std::string& sourceName, const Logic::Settings::GameNodeTransitionCreator& transitions);

// "story <id>: <n> scenes, <n> nodes, <n> links, <n> characters"
std::string FormatSummary(const StorySummary& summary);

// One JSON object describing a bound node as it is played from `point` (a node
// as written, or a resume point with its amendments): "id", "scene" (or null),
// "flags", "storable" (against `saveFlags`), "animation" ({"name", "offset"} or
// null), "audio" (the actions as written, or null), "action" (null, or {"type":
// name, <payload key>: payload as written}), "characters" (id -> {"position",
// "direction", "animations"}, enumerations by name) and "links" ([{"node",
// "transition": {kind: parameter}}]).
std::string DescribeNode(const Logic::Settings::ResumePoint& point,
                         Logic::Settings::GameNodeFlags saveFlags);

}  // namespace Stories::Scheme
