#include "scheme/SchemeError.h"

#include <utility>

namespace Stories::Scheme {

SchemeError::SchemeError(std::string reason, std::string pointer)
    : _reason(std::move(reason)), _pointer(std::move(pointer)) {
    Compose();
}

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
