#pragma once

// What the authors' checks report: each finding with its severity, the check that
// found it, its place in the document (file, line, column, JSON pointer) and the
// story, scene and node it is about, written as text lines or as JSON.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonWriter.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool::Lint {

enum class Severity { Error, Warning, Note };

// "error", "warning", "note".
std::string_view SeverityName(Severity severity);

struct Finding {
    Severity severity = Severity::Error;
    std::string check;    // which check found it ("unreachable", "locale-key", ...)
    std::string message;  // what is wrong, beginning with the story, scene and node
    std::string file;     // the file the place is in (empty when there is none)
    std::string pointer;  // where in that file, as a JSON pointer (may be empty)
    int line = 0;         // 0 while unknown
    int column = 0;
    std::string story;  // ids, empty when the finding is about no such thing
    std::string scene;
    std::string node;
};

// The story, scene and node a pointer into the story document points into:
// "/stories/<story>/story/story/scenes/<key>/nodes/<i>/..." names all three,
// "/stories/<story>/scenes/scenes/<scene>/..." a story and a scene.
struct Place {
    std::string story;
    std::string scene;
    std::string node;
};
Place PlaceOfPointer(const Stories::Logic::Settings::GameSettings& settings,
                     std::string_view pointer);

// Findings about the story document, collected in any order and placed at the end
// with one walk over the document's text.
class FindingList {
public:
    // A finding about the document at `pointer` (its story, scene and node are
    // found from the pointer when placed).
    void Add(Severity severity, std::string check, std::string message, std::string pointer);
    // A finding about another file, placed already (or with no place).
    void AddPlaced(Finding finding);
    // Forgets the findings not yet placed for which `drop` is true.
    void DropUnplaced(const std::function<bool(const Finding&)>& drop);

    // Gives every finding about the document its line and column (a pointer with
    // no place in the text is placed at the nearest enclosing value that has one),
    // its file and its story, scene and node; then sorts all by file, line and
    // column. `documentText` is asked for only when there is something to place.
    void Place(const Stories::Logic::Settings::GameSettings* settings,
               const std::function<std::string_view()>& documentText,
               const std::string& documentName);

    const std::vector<Finding>& Findings() const { return _placed; }
    std::size_t Count(Severity severity) const;

private:
    std::vector<Finding> _unplaced;
    std::vector<Finding> _placed;
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE (at POINTER)", leaving out what is unknown.
std::string FormatText(const Finding& finding);
// {"findings": [{"severity", "check", "file", "line", "column", "pointer",
// "story", "scene", "node", "message"}...], "errors": N, "warnings": N, "notes": N}
std::string FormatJson(const std::vector<Finding>& findings);
// The same members into an object `json` has begun, for reports that say more.
void WriteFindingsJson(Engine::JsonWriter& json, const std::vector<Finding>& findings);
// "N errors, N warnings, N notes"
std::string FormatCounts(std::size_t errors, std::size_t warnings, std::size_t notes);

}  // namespace StoriesTool::Lint
