/*
 * Gathers findings about a story document, gives each a line and column in the text and a story,
 * scene and node, and writes them as plain text or JSON. A finding usually enters through Add with
 * only a JSON pointer and waits in _unplaced until Place resolves it and moves it to _placed;
 * AddPlaced puts a finished one there directly. Count looks at _placed alone, so Place has to run
 * first for its numbers to be complete. The formatting functions keep no state and work on
 * whatever findings they are handed.
 */
#include "apps/stories/lint/Findings.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "platform/core/JsonWriter.h"

namespace StoriesTool::Lint {

using namespace Stories::Logic::Settings;

std::string_view SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    // Reached only by a value outside the enumerators, which is then shown as the gravest kind.
    return "error";
}

namespace {

// Splits a JSON pointer and undoes its escapes in the same pass: "/stories/a~1b" gives "stories"
// and "a/b". A pointer that is empty or does not start with a slash gives no segments.
std::vector<std::string> PointerSegments(std::string_view pointer) {
    std::vector<std::string> segments;
    if (pointer.empty() || pointer[0] != '/') {
        return segments;
    }
    std::string segment;
    // Runs one step past the last character, so that the end of the text closes the last segment
    // just as a slash would.
    for (std::size_t i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            segments.push_back(std::move(segment));
            segment.clear();
        } else if (pointer[i] == '~' && i + 1 < pointer.size() &&
                   (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
            segment += pointer[i + 1] == '0' ? '~' : '/';
            // Skips the digit of the escape. As it is not looked at again, "~01" becomes "~1" and
            // not a slash.
            ++i;
        } else {
            segment += pointer[i];
        }
    }
    return segments;
}

// The pointer without its last segment; empty for the root.
std::string ParentPointer(const std::string& pointer) {
    // A slash inside a key is written "~1", so the last slash always separates segments. Repeated
    // calls go from "/a/b" to "/a" to the empty root pointer.
    auto slash = pointer.rfind('/');
    return slash == std::string::npos ? std::string{} : pointer.substr(0, slash);
}

}  // namespace

// Understands two shapes: /stories/ID/scenes/scenes/SCENE and
// /stories/ID/story/story/scenes/SCENE/nodes/INDEX. It fills in as much as it can resolve and
// leaves the rest empty, so a pointer to an unknown story gives an empty place. In the first shape
// the scene is taken from the pointer as it stands; in the second it is looked up in the graph.
Place PlaceOfPointer(const GameSettings& settings, std::string_view pointer) {
    Place place;
    auto s = PointerSegments(pointer);
    if (s.size() < 2 || s[0] != "stories") {
        return place;
    }
    const StoryGameSettings* story = settings.FindStory(StoryId(s[1]));
    if (story == nullptr) {
        return place;
    }
    place.story = s[1];
    if (s.size() >= 5 && s[2] == "scenes" && s[3] == "scenes") {
        place.scene = s[4];
        return place;
    }
    if (s.size() >= 6 && s[2] == "story" && s[3] == "story" && s[4] == "scenes") {
        const SceneContentData* scene = story->StoryRecord().Graph().Scenes().Find(s[5]);
        if (scene == nullptr) {
            return place;
        }
        place.scene = scene->Id().Value();
        std::size_t index = 0;
        if (s.size() >= 8 && s[6] == "nodes") {
            // The whole segment must be a number within the list: "3" names the fourth node, while
            // "3a" or an index past the end leaves the node empty.
            auto [end, ec] = std::from_chars(s[7].data(), s[7].data() + s[7].size(), index);
            if (ec == std::errc{} && end == s[7].data() + s[7].size() &&
                index < scene->Nodes().size()) {
                place.node = scene->Nodes()[index].Id();
            }
        }
    }
    return place;
}

void FindingList::Add(Severity severity, std::string check, std::string message,
                      std::string pointer) {
    Finding finding;
    finding.severity = severity;
    finding.check = std::move(check);
    finding.message = std::move(message);
    finding.pointer = std::move(pointer);
    _unplaced.push_back(std::move(finding));
}

void FindingList::AddPlaced(Finding finding) {
    _placed.push_back(std::move(finding));
}

// Reaches only findings still waiting for their place, so it has no effect on those that Place has
// already moved.
void FindingList::DropUnplaced(const std::function<bool(const Finding&)>& drop) {
    std::erase_if(_unplaced, drop);
}

void FindingList::Place(const GameSettings* settings,
                        const std::function<std::string_view()>& documentText,
                        const std::string& documentName) {
    // The text is asked for only when a finding needs it, which spares the caller from providing
    // it for nothing.
    if (!_unplaced.empty()) {
        const std::string_view text = documentText();
        // A pointer may name a key the document leaves out (a default): the place
        // is then the nearest enclosing value that is written.
        std::vector<std::string> at(_unplaced.size());
        // Runs parallel to _unplaced and to the pointers in at; npos marks a finding whose place
        // has not been found. The list open holds the indices still being searched.
        std::vector<std::size_t> offsets(_unplaced.size(), std::string_view::npos);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < _unplaced.size(); ++i) {
            at[i] = _unplaced[i].pointer;
            open.push_back(i);
        }
        // Each round looks up all open pointers together and shortens those not found by one
        // segment. If only "/a" is written, "/a/b/c" is found in the third round. The loop ends
        // because a pointer gets shorter each time, and one that is already empty is not tried
        // again.
        while (!open.empty()) {
            std::vector<std::string_view> pointers;
            for (std::size_t i : open) {
                pointers.push_back(at[i]);
            }
            // The views point into the strings of at, so those may be shortened only after this
            // call has returned.
            auto found = Engine::FindPointerOffsets(text, pointers);
            std::vector<std::size_t> still;
            for (std::size_t k = 0; k < open.size(); ++k) {
                const std::size_t i = open[k];
                if (found[k] != std::string_view::npos) {
                    offsets[i] = found[k];
                } else if (!at[i].empty()) {
                    // Only the search copy is shortened; the finding keeps its full pointer for
                    // the report.
                    at[i] = ParentPointer(at[i]);
                    still.push_back(i);
                }
            }
            open = std::move(still);
        }
        std::vector<std::size_t> known;
        for (std::size_t offset : offsets) {
            if (offset != std::string_view::npos) {
                known.push_back(offset);
            }
        }
        auto positions = Engine::PositionsOfOffsets(text, known);
        // Positions exist only for the offsets that were found, in the order of the findings, so
        // this index moves on only for those. With offsets 40, npos and 12, the third finding
        // takes positions[1].
        std::size_t next = 0;
        for (std::size_t i = 0; i < _unplaced.size(); ++i) {
            Finding& finding = _unplaced[i];
            finding.file = documentName;
            if (offsets[i] != std::string_view::npos) {
                finding.line = positions[next].line;
                finding.column = positions[next].column;
                ++next;
            }
            // Settings may be null, and a finding that already names its story keeps its own
            // place.
            if (settings != nullptr && finding.story.empty()) {
                auto place = PlaceOfPointer(*settings, finding.pointer);
                finding.story = std::move(place.story);
                finding.scene = std::move(place.scene);
                finding.node = std::move(place.node);
            }
            _placed.push_back(std::move(finding));
        }
        _unplaced.clear();
    }
    // Runs even when nothing was waiting, so findings from AddPlaced are sorted too. The stable
    // sort keeps findings at the same position in the order they were added.
    std::stable_sort(_placed.begin(), _placed.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
}

std::size_t FindingList::Count(Severity severity) const {
    return static_cast<std::size_t>(std::count_if(
        _placed.begin(), _placed.end(), [&](const Finding& f) { return f.severity == severity; }));
}

// Gives, for example, "story.json:12:5: warning: text (at /stories/a)". Without a line above 0
// only the file name is put in front, and without a file the text starts with the severity.
std::string FormatText(const Finding& finding) {
    std::string text;
    if (!finding.file.empty()) {
        text += finding.file;
        if (finding.line > 0) {
            text += ':' + std::to_string(finding.line) + ':' + std::to_string(finding.column);
        }
        text += ": ";
    }
    text += SeverityName(finding.severity);
    text += ": ";
    text += finding.message;
    if (!finding.pointer.empty()) {
        text += " (at " + finding.pointer + ")";
    }
    return text;
}

std::string FormatJson(const std::vector<Finding>& findings) {
    Engine::JsonWriter w;
    w.BeginObject();
    WriteFindingsJson(w, findings);
    w.EndObject();
    return w.Take();
}

// Writes keys into an object that the caller has already opened and will close, as FormatJson
// does, so a caller can add keys of its own beside them.
void WriteFindingsJson(Engine::JsonWriter& w, const std::vector<Finding>& findings) {
    std::size_t counts[3] = {0, 0, 0};
    w.Key("findings").BeginArray();
    for (const Finding& f : findings) {
        // The severity is used as an index, so Error, Warning and Note must keep the values 0, 1
        // and 2; another enumerator would need a larger array.
        ++counts[static_cast<int>(f.severity)];
        w.BeginObject();
        w.Key("severity").String(SeverityName(f.severity));
        w.Key("check").String(f.check);
        w.Key("file").String(f.file);
        w.Key("line").Int(f.line);
        w.Key("column").Int(f.column);
        w.Key("pointer").String(f.pointer);
        w.Key("story").String(f.story);
        w.Key("scene").String(f.scene);
        w.Key("node").String(f.node);
        w.Key("message").String(f.message);
        w.EndObject();
    }
    w.EndArray();
    w.Key("errors").Int(static_cast<std::int64_t>(counts[0]));
    w.Key("warnings").Int(static_cast<std::int64_t>(counts[1]));
    w.Key("notes").Int(static_cast<std::int64_t>(counts[2]));
}

// Zero takes the plural like any number but one: 1, 0 and 2 give "1 error, 0 warnings, 2 notes".
std::string FormatCounts(std::size_t errors, std::size_t warnings, std::size_t notes) {
    auto count = [](std::size_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + " " + std::string(n == 1 ? one : many);
    };
    return count(errors, "error", "errors") + ", " + count(warnings, "warning", "warnings") + ", " +
           count(notes, "note", "notes");
}

}  // namespace StoriesTool::Lint
