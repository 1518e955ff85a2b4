#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/JsonReader.h"

namespace Stories::Scheme {

// A broken story document, or a story graph that cannot be bound or searched.
// Carries the reason, the place as a JSON pointer ("/stories/main/story/...") and,
// once known, the file and the line and column there.
class SchemeError : public std::exception {
public:
    explicit SchemeError(std::string reason, std::string pointer = {});

    const std::string& Reason() const { return _reason; }
    const std::string& Pointer() const { return _pointer; }
    const std::string& Source() const { return _source; }
    int Line() const { return _line; }  // 0 while unknown
    int Column() const { return _column; }

    // Building the pointer from the inside out while the error leaves the reader.
    void PrependKey(std::string_view key);
    void PrependIndex(std::size_t index);
    void SetSource(std::string source);
    void SetLocation(int line, int column);
    // Finds the pointer's place in the document text and sets line and column (left
    // unknown when the text has no such place).
    void Locate(std::string_view documentText);
    // The same for many errors with one walk over the text (locating each on its own
    // walks the text once per error).
    static void LocateAll(std::span<SchemeError> errors, std::string_view documentText);

    // "<source>:<line>:<column>: <reason> (at <pointer>)", leaving out what is unknown.
    const char* what() const noexcept override { return _what.c_str(); }

private:
    void Compose();

    std::string _reason;
    std::string _pointer;
    std::string _source;
    int _line = 0;
    int _column = 0;
    std::string _what;
};

// Places in JSON text, as every reader names them.
using Engine::EscapePointerSegment;
using Engine::FindPointerOffset;
using Engine::FindPointerOffsets;
using Engine::FindSyntaxError;
using Engine::JoinPointer;
using Engine::PositionOfOffset;
using Engine::PositionsOfOffsets;
using Engine::SyntaxProblem;
using Engine::TextPosition;

}  // namespace Stories::Scheme
