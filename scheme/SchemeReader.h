#pragma once

// Reading the story document with simdjson's DOM: the parser builds its tape, the
// reader walks it once into the scheme's records, and the tape is dropped. Records
// keep only what they need (untyped values as JsonValue), never the parsed tree.

#include <memory>
#include <string>

#include <simdjson.h>

#include "scheme/StoryScheme.h"

namespace Stories::Scheme {

class SchemeReader {
public:
    // Parses `text` (which must have SIMDJSON_PADDING readable bytes past its end)
    // into a GameSettings. Throws SchemeError naming `sourceName`, the line and
    // column and the JSON pointer of the problem.
    static std::unique_ptr<Logic::Settings::GameSettings> Read(
        const simdjson::padded_string_view& text, const std::string& sourceName,
        const Logic::Settings::ReadOptions& options = {});

    // The same with a parser the caller keeps (its buffers are reused).
    static std::unique_ptr<Logic::Settings::GameSettings> Read(
        simdjson::dom::parser& parser, const simdjson::padded_string_view& text,
        const std::string& sourceName, const Logic::Settings::ReadOptions& options = {});

    // Converts a parsed value into an owned JsonValue.
    static JsonValue ToJsonValue(simdjson::dom::element element);
    // Appends a parsed value as compact JSON text (keys in document order).
    static void AppendJson(std::string& out, simdjson::dom::element element);

private:
    struct Impl;
};

}  // namespace Stories::Scheme
