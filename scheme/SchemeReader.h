#pragma once

// Reading the story document with simdjson: the nodes of the scenes (nearly all of
// a long story) on demand, straight from the text into the scheme's records, the
// small parts through the DOM. Records keep only what they need (untyped values as
// JsonValue), never a parsed tree.

#include <cstddef>
#include <memory>
#include <string>

#include <simdjson.h>

#include "scheme/StoryDocumentFile.h"
#include "scheme/StoryScheme.h"

namespace Stories::Scheme {

class SchemeReader {
public:
    // Bounds no honest story document reaches (a million nodes take about 280 MB,
    // and nesting is about a dozen levels deep); a document past one is refused
    // with the place.
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 30;
    static constexpr std::size_t kMaxDepth = 128;

    // The parsers' buffers, kept from one read to the next.
    class Parser {
    public:
        Parser();
        ~Parser();
        Parser(const Parser&) = delete;
        Parser& operator=(const Parser&) = delete;

    private:
        friend class SchemeReader;
        struct Buffers;
        std::unique_ptr<Buffers> _buffers;
    };

    // Parses `text` (which must have SIMDJSON_PADDING readable bytes past its end)
    // into a GameSettings. Throws SchemeError naming `sourceName`, the line and
    // column and the JSON pointer of the problem.
    static std::unique_ptr<Logic::Settings::GameSettings> Read(
        const simdjson::padded_string_view& text, const std::string& sourceName,
        const Logic::Settings::ReadOptions& options = {});

    // The same with parsers the caller keeps for many reads: their buffers are
    // reused, and the document's index stays while the records are made (a
    // one-off read gives it back first, for a lower peak).
    static std::unique_ptr<Logic::Settings::GameSettings> Read(
        Parser& parser, const simdjson::padded_string_view& text, const std::string& sourceName,
        const Logic::Settings::ReadOptions& options = {});

    // The same for a document read from a file: the pages of its text are handed
    // back as its scenes are read (see StoryDocumentFile::Restore to read them
    // again). When this throws, the text is whole again, for the problem's place.
    static std::unique_ptr<Logic::Settings::GameSettings> Read(
        StoryDocumentFile& document, const std::string& sourceName,
        const Logic::Settings::ReadOptions& options = {});

    // Converts a parsed value into an owned JsonValue.
    static JsonValue ToJsonValue(simdjson::dom::element element);
    // Appends a parsed value as compact JSON text (keys in document order).
    static void AppendJson(std::string& out, simdjson::dom::element element);

private:
    struct Impl;
};

}  // namespace Stories::Scheme
