#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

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

// Escapes one segment of a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string EscapePointerSegment(std::string_view segment);
// "/a/b/3" from segments, each escaped.
std::string JoinPointer(std::initializer_list<std::string_view> segments);

// Places in JSON text, for messages. Lines and columns count from 1; columns count
// characters (UTF-8 sequences), not bytes.
struct TextPosition {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
};
TextPosition PositionOfOffset(std::string_view text, std::size_t offset);

// The byte offset of the value a JSON pointer names in `text`; npos when the text
// is not valid up to there or has no such value.
std::size_t FindPointerOffset(std::string_view text, std::string_view pointer);

// The first syntax error of `text`: its offset and what is wrong; offset npos when
// the text is valid JSON.
struct SyntaxProblem {
    std::size_t offset = std::string_view::npos;
    std::string what;
};
SyntaxProblem FindSyntaxError(std::string_view text);

}  // namespace Stories::Scheme
