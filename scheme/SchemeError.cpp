#include "scheme/SchemeError.h"

#include <charconv>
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

std::string EscapePointerSegment(std::string_view segment) {
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string JoinPointer(std::initializer_list<std::string_view> segments) {
    std::string out;
    for (auto segment : segments) {
        out += '/';
        out += EscapePointerSegment(segment);
    }
    return out;
}

TextPosition PositionOfOffset(std::string_view text, std::size_t offset) {
    TextPosition position;
    position.offset = offset;
    std::size_t end = offset < text.size() ? offset : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
}

namespace {

// A small JSON reader that only finds places: the first syntax error, or the value
// a pointer names. Used when reporting errors, never on the fast path.
class Scanner {
public:
    explicit Scanner(std::string_view text) : _t(text) {}

    SyntaxProblem Validate() {
        Ws();
        if (Value(0)) {
            Ws();
            if (_p != _t.size()) {
                Fail("unexpected text after the end of the document");
            }
        }
        return _problem;
    }

    std::size_t Find(std::string_view pointer) {
        Ws();
        std::size_t start = 0;
        while (start < pointer.size()) {
            if (pointer[start] != '/') {
                return std::string_view::npos;
            }
            std::size_t end = pointer.find('/', start + 1);
            std::string_view raw =
                pointer.substr(start + 1, end == std::string_view::npos ? std::string_view::npos
                                                                        : end - start - 1);
            std::string segment = Unescape(raw);
            if (!Enter(segment)) {
                return std::string_view::npos;
            }
            start = end == std::string_view::npos ? pointer.size() : end;
        }
        return _p < _t.size() ? _p : std::string_view::npos;
    }

private:
    static std::string Unescape(std::string_view raw) {
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
                out += raw[i + 1] == '0' ? '~' : '/';
                ++i;
            } else {
                out += raw[i];
            }
        }
        return out;
    }

    // Moves into the member or element named by `segment` of the value at _p.
    bool Enter(const std::string& segment) {
        if (_p >= _t.size()) {
            return false;
        }
        if (_t[_p] == '{') {
            ++_p;
            Ws();
            if (Peek() == '}') {
                return false;
            }
            while (true) {
                std::string key;
                if (!String(&key)) {
                    return false;
                }
                Ws();
                if (Peek() != ':') {
                    return false;
                }
                ++_p;
                Ws();
                if (key == segment) {
                    return true;
                }
                if (!Value(0)) {
                    return false;
                }
                Ws();
                if (Peek() == ',') {
                    ++_p;
                    Ws();
                    continue;
                }
                return false;
            }
        }
        if (_t[_p] == '[') {
            std::size_t index = 0;
            auto [ptr, ec] =
                std::from_chars(segment.data(), segment.data() + segment.size(), index);
            if (ec != std::errc() || ptr != segment.data() + segment.size() || segment.empty()) {
                return false;
            }
            ++_p;
            Ws();
            if (Peek() == ']') {
                return false;
            }
            for (std::size_t i = 0;; ++i) {
                if (i == index) {
                    return true;
                }
                if (!Value(0)) {
                    return false;
                }
                Ws();
                if (Peek() != ',') {
                    return false;
                }
                ++_p;
                Ws();
            }
        }
        return false;
    }

    char Peek() const { return _p < _t.size() ? _t[_p] : '\0'; }

    bool Fail(std::string what) {
        if (_problem.offset == std::string_view::npos) {
            _problem.offset = _p;
            _problem.what = std::move(what);
        }
        return false;
    }

    void Ws() {
        while (_p < _t.size() &&
               (_t[_p] == ' ' || _t[_p] == '\n' || _t[_p] == '\r' || _t[_p] == '\t')) {
            ++_p;
        }
    }

    bool Value(int depth) {
        if (depth > 1024) {
            return Fail("the document is nested too deeply");
        }
        if (_p >= _t.size()) {
            return Fail("unexpected end of the document");
        }
        char c = _t[_p];
        if (c == '{') {
            ++_p;
            Ws();
            if (Peek() == '}') {
                ++_p;
                return true;
            }
            while (true) {
                if (Peek() != '"') {
                    return Fail("expected a key in double quotes");
                }
                if (!String(nullptr)) {
                    return false;
                }
                Ws();
                if (Peek() != ':') {
                    return Fail("expected ':' after the key");
                }
                ++_p;
                Ws();
                if (!Value(depth + 1)) {
                    return false;
                }
                Ws();
                if (Peek() == ',') {
                    ++_p;
                    Ws();
                    continue;
                }
                if (Peek() == '}') {
                    ++_p;
                    return true;
                }
                return Fail("expected ',' or '}' in the object");
            }
        }
        if (c == '[') {
            ++_p;
            Ws();
            if (Peek() == ']') {
                ++_p;
                return true;
            }
            while (true) {
                if (!Value(depth + 1)) {
                    return false;
                }
                Ws();
                if (Peek() == ',') {
                    ++_p;
                    Ws();
                    continue;
                }
                if (Peek() == ']') {
                    ++_p;
                    return true;
                }
                return Fail("expected ',' or ']' in the array");
            }
        }
        if (c == '"') {
            return String(nullptr);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return Number();
        }
        if (c == 't') {
            return Literal("true");
        }
        if (c == 'f') {
            return Literal("false");
        }
        if (c == 'n') {
            return Literal("null");
        }
        return Fail("unexpected character");
    }

    bool Literal(std::string_view word) {
        if (_t.substr(_p, word.size()) != word) {
            return Fail("unexpected character");
        }
        _p += word.size();
        return true;
    }

    bool Digits() {
        if (_p >= _t.size() || _t[_p] < '0' || _t[_p] > '9') {
            return Fail("expected a digit");
        }
        while (_p < _t.size() && _t[_p] >= '0' && _t[_p] <= '9') {
            ++_p;
        }
        return true;
    }

    bool Number() {
        if (Peek() == '-') {
            ++_p;
        }
        if (Peek() == '0') {
            ++_p;
        } else if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            ++_p;
            if (!Digits()) {
                return false;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++_p;
            if (Peek() == '+' || Peek() == '-') {
                ++_p;
            }
            if (!Digits()) {
                return false;
            }
        }
        return true;
    }

    static void AppendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = Peek();
            std::uint32_t d;
            if (c >= '0' && c <= '9') {
                d = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return Fail("bad \\u escape");
            }
            value = value * 16 + d;
            ++_p;
        }
        return true;
    }

    bool String(std::string* out) {
        if (Peek() != '"') {
            return Fail("expected a string");
        }
        ++_p;
        while (true) {
            if (_p >= _t.size()) {
                return Fail("unterminated string");
            }
            unsigned char c = static_cast<unsigned char>(_t[_p]);
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c < 0x20) {
                return Fail("control character in a string");
            }
            if (c == '\\') {
                ++_p;
                char e = Peek();
                ++_p;
                char plain = 0;
                switch (e) {
                    case '"':
                        plain = '"';
                        break;
                    case '\\':
                        plain = '\\';
                        break;
                    case '/':
                        plain = '/';
                        break;
                    case 'b':
                        plain = '\b';
                        break;
                    case 'f':
                        plain = '\f';
                        break;
                    case 'n':
                        plain = '\n';
                        break;
                    case 'r':
                        plain = '\r';
                        break;
                    case 't':
                        plain = '\t';
                        break;
                    case 'u': {
                        std::uint32_t cp;
                        if (!Hex4(cp)) {
                            return false;
                        }
                        if (cp >= 0xD800 && cp < 0xDC00 && Peek() == '\\' && _p + 1 < _t.size() &&
                            _t[_p + 1] == 'u') {
                            _p += 2;
                            std::uint32_t low;
                            if (!Hex4(low)) {
                                return false;
                            }
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        }
                        if (out) {
                            AppendUtf8(*out, cp);
                        }
                        continue;
                    }
                    default:
                        --_p;
                        return Fail("bad escape in a string");
                }
                if (out) {
                    *out += plain;
                }
                continue;
            }
            if (c < 0x80) {
                if (out) {
                    *out += static_cast<char>(c);
                }
                ++_p;
                continue;
            }
            int length = (c & 0xE0) == 0xC0   ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
            if (length == 0 || _p + static_cast<std::size_t>(length) > _t.size()) {
                return Fail("invalid UTF-8 in a string");
            }
            for (int i = 1; i < length; ++i) {
                if ((static_cast<unsigned char>(_t[_p + static_cast<std::size_t>(i)]) & 0xC0) !=
                    0x80) {
                    return Fail("invalid UTF-8 in a string");
                }
            }
            if (out) {
                out->append(_t.substr(_p, static_cast<std::size_t>(length)));
            }
            _p += static_cast<std::size_t>(length);
        }
    }

    std::string_view _t;
    std::size_t _p = 0;
    SyntaxProblem _problem;
};

}  // namespace

std::size_t FindPointerOffset(std::string_view text, std::string_view pointer) {
    return Scanner(text).Find(pointer);
}

SyntaxProblem FindSyntaxError(std::string_view text) {
    return Scanner(text).Validate();
}

}  // namespace Stories::Scheme
