/*
 * Keeps an error's message in step with its parts: each change to the pointer, source or position
 * ends in Compose(), which rebuilds the whole text, so what() only has to return a stored string.
 * The pointer grows at its front while the error travels outwards, and the line and column are
 * looked up from it afterwards. It must therefore be complete before Locate() or LocateAll() runs.
 */
#include "scheme/SchemeError.h"

#include <utility>
#include <vector>

namespace Stories::Scheme {

SchemeError::SchemeError(std::string reason, std::string pointer)
    : _reason(std::move(reason)), _pointer(std::move(pointer)) {
    Compose();
}

// An error at "/nodes/0" given the key "main" moves to "/main/nodes/0". The key is escaped because
// a '/' inside it would otherwise read as another level.
void SchemeError::PrependKey(std::string_view key) {
    std::string pointer(1, '/');
    pointer += EscapePointerSegment(key);
    pointer += _pointer;
    _pointer = std::move(pointer);
    Compose();
}

void SchemeError::PrependIndex(std::size_t index) {
    std::string pointer(1, '/');
    pointer += std::to_string(index);
    pointer += _pointer;
    _pointer = std::move(pointer);
    Compose();
}

void SchemeError::SetSource(std::string source) {
    _source = std::move(source);
    Compose();
}

void SchemeError::SetLocation(int line, int column) {
    _line = line;
    _column = column;
    Compose();
}

void SchemeError::Locate(std::string_view documentText) {
    std::size_t offset = FindPointerOffset(documentText, _pointer);
    if (offset != std::string_view::npos) {
        TextPosition position = PositionOfOffset(documentText, offset);
        SetLocation(position.line, position.column);
    }
}

void SchemeError::LocateAll(std::span<SchemeError> errors, std::string_view documentText) {
    // Views into the errors' own strings; they stay valid because SetLocation() below never
    // touches a _pointer.
    std::vector<std::string_view> pointers;
    std::vector<std::size_t> located;  // index into errors of each pointer
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (!errors[i]._pointer.empty()) {
            pointers.push_back(errors[i]._pointer);
            located.push_back(i);
        }
    }
    std::vector<std::size_t> offsets = FindPointerOffsets(documentText, pointers);
    // Places that were not found drop out here, so a second index list leads each position back to
    // its error.
    std::vector<std::size_t> found;
    std::vector<std::size_t> foundErrors;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] != std::string_view::npos) {
            found.push_back(offsets[i]);
            foundErrors.push_back(located[i]);
        }
    }
    std::vector<TextPosition> positions = PositionsOfOffsets(documentText, found);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        errors[foundErrors[i]].SetLocation(positions[i].line, positions[i].column);
    }
}

void SchemeError::Compose() {
    _what.clear();
    if (!_source.empty()) {
        _what += _source;
        _what += ':';
    }
    if (_line > 0) {
        _what += std::to_string(_line) + ':' + std::to_string(_column) + ':';
    }
    if (!_what.empty()) {
        _what += ' ';
    }
    _what += _reason;
    if (!_pointer.empty()) {
        _what += " (at " + _pointer + ")";
    }
}

}  // namespace Stories::Scheme
