/*
 * Turns JSON text into `JsonValue` trees and reports what is wrong with it by line, column and
 * pointer. simdjson does the parsing, and `FromElement` converts its result. Only when something
 * fails does the slower `Scanner` read the text again, to find the first syntax error or the place
 * of the value a pointer names; the offset it gives is then counted into a line and column.
 * `JsonCursor` walks a parsed tree with links to its parents, checks the kind and range of values,
 * and builds its pointer from those links when it has to throw.
 */
#include "platform/core/JsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

namespace Engine {

namespace {

// The pointers looked for in one walk, as a tree of their segments; the walk skips
// every value no pointer goes into.
struct PointerTree {
    // `std::less<>` allows lookups by `string_view`, so an array index can be looked up without
    // building a string.
    std::map<std::string, std::unique_ptr<PointerTree>, std::less<>> children;
    // A list, because the same pointer may be asked for more than once; the empty pointer ends at
    // the root.
    std::vector<std::size_t> ending;  // the pointers (by index) that name this value
};

// A small JSON reader that only finds places: the first syntax error, or the value
// a pointer names. Used when reporting errors, never on the fast path.
class Scanner {
public:
    // A leading byte-order mark is no part of the document.
    Scanner(std::string_view text, std::size_t maxDepth)
        : _t(text), _maxDepth(maxDepth), _p(text.size() - StripByteOrderMark(text).size()) {}

    // Gives the first problem met. The offset stays `npos` when the whole text is one value with
    // nothing but whitespace around it.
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

    // Sets offsets[i] for each pointer i of the tree whose value is in the text.
    void FindAll(const PointerTree& tree, std::vector<std::size_t>& offsets) {
        Ws();
        Collect(tree, offsets, 0);
    }

    // Enters one segment after the other, leaving `_p` at the value reached. For "/items/2/name"
    // the slashes at 0, 6 and 8 give "items", "2" and "name". The empty pointer skips the loop and
    // names the root; a trailing slash names a member with an empty key. Members and items before
    // the wanted one are scanned over, so a syntax error in them gives `npos`.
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

    // Undoes `EscapePointerSegment` in one pass. What has been decoded is not looked at again, so
    // "~01" becomes "~1" and not "/". A '~' before anything but 0 or 1 is kept as it is.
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

private:
    // The value at _p is the one `tree` stands for: records its place, then walks
    // into the members and items named below it, skipping the others.
    bool Collect(const PointerTree& tree, std::vector<std::size_t>& offsets, std::size_t depth) {
        if (_p >= _t.size()) {
            return false;
        }
        // Recorded before walking on, so places found so far survive when a later part of the text
        // breaks the walk.
        for (std::size_t i : tree.ending) {
            offsets[i] = _p;
        }
        // Nothing is asked for below this value, so it is only stepped over.
        if (tree.children.empty()) {
            return Value(depth);
        }
        if (_t[_p] == '{') {
            ++_p;
            Ws();
            if (Peek() == '}') {
                ++_p;
                return true;
            }
            std::string key;
            while (true) {
                // The one string is reused for all keys of this object, and `String` appends to
                // it.
                key.clear();
                if (!String(&key)) {
                    return false;
                }
                Ws();
                if (Peek() != ':') {
                    return false;
                }
                ++_p;
                Ws();
                // A key that appears twice is walked twice, and a place found the second time
                // replaces the first.
                auto child = tree.children.find(key);
                if (!(child != tree.children.end() ? Collect(*child->second, offsets, depth + 1)
                                                   : Value(depth + 1))) {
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
                return false;
            }
        }
        if (_t[_p] == '[') {
            ++_p;
            Ws();
            if (Peek() == ']') {
                ++_p;
                return true;
            }
            for (std::size_t index = 0;; ++index) {
                // An index has at most 20 digits in 64 bits, so the buffer is large enough. The
                // tree stores segments as text, therefore the index is turned into text for the
                // lookup.
                char digits[24];
                auto written = std::to_chars(digits, digits + sizeof digits, index);
                auto child = tree.children.find(
                    std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
                if (!(child != tree.children.end() ? Collect(*child->second, offsets, depth + 1)
                                                   : Value(depth + 1))) {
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
                return false;
            }
        }
        // Pointers go below this value, but it is no object or array, so they keep `npos`.
        return Value(depth);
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
                // Returns with `_p` on the member's value, ready for the next segment. With a
                // repeated key the first one is entered.
                if (key == segment) {
                    return true;
                }
                // The depth restarts at 0 here, which is fine because `Find` runs on a scanner
                // without a practical depth limit.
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
            // The whole segment has to be a number: "2x" stops before its end, and "-1" fails
            // because an unsigned index takes no sign.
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
                // Checked before the item is read, so `_p` is left at the start of the wanted
                // item. For "/2" two items and their commas are passed over first.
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

    // Gives '\0' at the end of the text, which equals none of the characters the callers compare
    // it with, so they need no bounds check of their own.
    char Peek() const { return _p < _t.size() ? _t[_p] : '\0'; }

    // Keeps the first problem only; later calls while the recursion unwinds cannot replace it. It
    // returns false so that callers can fail and return in one statement.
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

    // `depth`: the arrays and objects around the value.
    bool Value(std::size_t depth) {
        if (_p >= _t.size()) {
            return Fail("unexpected end of the document");
        }
        char c = _t[_p];
        // With a limit of 2, "[[1]]" passes (depths 0 and 1), while a third bracket at depth 2
        // gives 3 > 2 and fails. Plain values are not counted. The check also bounds the recursion
        // when a limit is set.
        if ((c == '{' || c == '[') && depth + 1 > _maxDepth) {
            return Fail("nested deeper than " + std::to_string(_maxDepth) + " levels");
        }
        if (c == '{') {
            ++_p;
            Ws();
            if (Peek() == '}') {
                ++_p;
                return true;
            }
            while (true) {
                // Also catches a trailing comma: in `{"a":1,}` the loop comes back here at the '}'
                // and reports offset 7.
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
                // After a comma a value has to follow, so "[1,]" fails inside this call, at the
                // ']'.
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
        // `substr` shortens itself at the end of the text, so a cut-off "tru" compares unequal
        // instead of reading past it. The problem is placed at the start of the word.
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
        // A leading zero stands alone. In "01" the number ends after the 0, and the caller then
        // reports the 1 as not fitting there.
        if (Peek() == '0') {
            ++_p;
        } else if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            // A point, like an exponent below, needs at least one digit after it, so "1." and "1e"
            // fail where the digit should be.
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

    // Writes a code point as one to four bytes, six bits in each byte after the first. 0xE9 takes
    // two: 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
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

    // Reads exactly four hex digits, most significant first: "00e9" gives 14 and then 14 * 16 + 9
    // = 233. On a bad digit `_p` stays on it, which is the place reported.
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

    // Reads a string from its opening quote to just past its closing one. With `out` set the
    // decoded text is appended to it; with null the string is only checked and stepped over,
    // without building anything.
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
            // Line breaks and tabs inside a string have to be written as escapes.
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
                        // Steps back onto the character after the backslash, so that the error
                        // points there and `_p` does not lie past the end when the text stops at
                        // the backslash.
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
            // The lead byte tells the length of the sequence: 110xxxxx is 2, 1110xxxx is 3,
            // 11110xxx is 4. A continuation byte with no lead before it gives 0.
            int length = (c & 0xE0) == 0xC0   ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
            // The length is checked against the rest of the text first, because the loop below
            // reads that many bytes.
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

    // A view only: the text has to outlive the scanner.
    std::string_view _t;
    std::size_t _maxDepth;
    std::size_t _p = 0;
    SyntaxProblem _problem;
};

}  // namespace

// Copies simdjson's tree into `JsonValue`s, calling itself for items and members. The switch has
// already settled the type, which is what makes the `value_unsafe` reads correct. The recursion
// goes no deeper than the depth the parser was allocated for.
JsonValue FromElement(const simdjson::dom::element& e) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::NULL_VALUE:
            return JsonValue();
        case element_type::BOOL:
            return JsonValue(e.get_bool().value_unsafe());
        case element_type::INT64:
            return JsonValue(e.get_int64().value_unsafe());
        case element_type::UINT64:
            // Beyond the signed range: it travels as a double.
            return JsonValue(static_cast<double>(e.get_uint64().value_unsafe()));
        case element_type::DOUBLE:
            return JsonValue(e.get_double().value_unsafe());
        case element_type::STRING:
            return JsonValue(e.get_string().value_unsafe());
        case element_type::ARRAY: {
            simdjson::dom::array items = e.get_array().value_unsafe();
            JsonValue::Array out;
            out.reserve(items.size());
            for (simdjson::dom::element item : items) {
                out.push_back(FromElement(item));
            }
            return JsonValue(std::move(out));
        }
        case element_type::OBJECT: {
            simdjson::dom::object members = e.get_object().value_unsafe();
            JsonValue::Object out;
            out.reserve(members.size());
            for (auto member : members) {
                // Members are appended in the order of the text, repeated keys included.
                out.emplace_back(std::string(member.key), FromElement(member.value));
            }
            return JsonValue(std::move(out));
        }
    }
    return JsonValue();
}

namespace {

std::string NumberText(std::int64_t n) {
    return std::to_string(n);
}

}  // namespace

// Removes at most one mark. The result is a view into the same text, so the difference in size is
// the length of the mark, 3 or 0; the scanner and the position counting start from that number.
std::string_view StripByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return text;
}

// The base class is initialised before the members, so `Compose` reads the strings before they are
// moved away.
JsonError::JsonError(std::string source, int line, int column, std::string pointer,
                     std::string reason)
    : std::runtime_error(Compose(source, line, column, pointer, reason)),
      _source(std::move(source)),
      _line(line),
      _column(column),
      _pointer(std::move(pointer)),
      _reason(std::move(reason)) {}

// Builds "a.json:3:5: reason (at /x)". A line of 0 means the place is unknown and gives "a.json:
// reason"; without a source as well, only the reason and the pointer are left.
std::string JsonError::Compose(std::string_view source, int line, int column,
                               std::string_view pointer, std::string_view reason) {
    std::string out(source);
    if (!out.empty()) {
        out += ':';
    }
    if (line > 0) {
        out += std::to_string(line) + ':' + std::to_string(column) + ':';
    }
    if (!out.empty()) {
        out += ' ';
    }
    out += reason;
    if (!pointer.empty()) {
        out += " (at ";
        out += pointer;
        out += ')';
    }
    return out;
}

// A '/' inside a key would otherwise split the segment, and '~' starts the escapes, so both are
// replaced: "a/b~c" becomes "a~1b~0c".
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

// {"a/b", "0"} gives "/a~1b/0". No segments give the empty pointer, which names the root.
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
    // An offset past the end, `npos` included, is counted as the end of the text, though
    // `position.offset` keeps the number given.
    std::size_t end = offset < text.size() ? offset : text.size();
    // A leading byte-order mark takes no column.
    for (std::size_t i = text.size() - StripByteOrderMark(text).size(); i < end; ++i) {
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

// The text may be nested to any depth here, because the limit belongs to parsing and not to
// finding a place. The offset counts from the start of `text`, a byte-order mark included.
std::size_t FindPointerOffset(std::string_view text, std::string_view pointer) {
    return Scanner(text, std::numeric_limits<std::size_t>::max()).Find(pointer);
}

// Finds many pointers in one walk. They are first merged into a tree, so "/a/b" and "/a/c" share
// the node "a" and that object is read once. The result has one entry for each pointer, in their
// order, with `npos` for those not found.
std::vector<std::size_t> FindPointerOffsets(std::string_view text,
                                            std::span<const std::string_view> pointers) {
    std::vector<std::size_t> offsets(pointers.size(), std::string_view::npos);
    PointerTree root;
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        std::string_view pointer = pointers[i];
        if (!pointer.empty() && pointer[0] != '/') {
            continue;  // names nothing
        }
        PointerTree* at = &root;
        std::size_t start = 0;
        while (start < pointer.size()) {
            std::size_t end = pointer.find('/', start + 1);
            std::string segment = Scanner::Unescape(
                pointer.substr(start + 1, end == std::string_view::npos ? std::string_view::npos
                                                                        : end - start - 1));
            // Creates an empty entry when the segment is new; the node itself is made just below.
            auto& child = at->children[segment];
            if (!child) {
                child = std::make_unique<PointerTree>();
            }
            at = child.get();
            start = end == std::string_view::npos ? pointer.size() : end;
        }
        at->ending.push_back(i);
    }
    Scanner(text, std::numeric_limits<std::size_t>::max()).FindAll(root, offsets);
    // A pointer naming the end of the text has no place, as with one pointer.
    for (std::size_t& offset : offsets) {
        if (offset >= text.size()) {
            offset = std::string_view::npos;
        }
    }
    return offsets;
}

// Gives what `PositionOfOffset` gives for each offset, but reads the text once. The offsets are
// visited in rising order and the count goes on from the last one: for {9, 2} it counts to 2,
// fills entry 1, goes on to 9 and fills entry 0.
std::vector<TextPosition> PositionsOfOffsets(std::string_view text,
                                             std::span<const std::size_t> offsets) {
    std::vector<std::size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
    std::vector<TextPosition> positions(offsets.size());
    TextPosition at;
    // A leading byte-order mark takes no column.
    std::size_t i = text.size() - StripByteOrderMark(text).size();
    for (std::size_t k : order) {
        // An offset of `npos` sorts last and gets the position of the end of the text.
        const std::size_t end = std::min(offsets[k], text.size());
        for (; i < end; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                ++at.line;
                at.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++at.column;
            }
        }
        positions[k] = at;
        positions[k].offset = offsets[k];
    }
    return positions;
}

SyntaxProblem FindSyntaxError(std::string_view text, std::size_t maxDepth) {
    return Scanner(text, maxDepth).Validate();
}

// When the pointer has no place in the text, or there is no text, line and column stay 0 and the
// message leaves them out.
JsonError JsonErrorAt(std::string_view source, std::string_view text, std::string pointer,
                      std::string reason) {
    int line = 0;
    int column = 0;
    if (!text.empty()) {
        std::size_t offset = FindPointerOffset(text, pointer);
        if (offset != std::string_view::npos) {
            TextPosition position = PositionOfOffset(text, offset);
            line = position.line;
            column = position.column;
        }
    }
    return JsonError(std::string(source), line, column, std::move(pointer), std::move(reason));
}

// A text of exactly `maxBytes` passes. The position reported is that of the first byte beyond the
// limit.
void CheckJsonSize(std::string_view text, std::string_view source, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        TextPosition position = PositionOfOffset(text, limits.maxBytes);
        throw JsonError(std::string(source), position.line, position.column, {},
                        "the text is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
}

JsonError JsonSyntaxError(std::string_view source, std::string_view text,
                          std::string_view parserMessage, std::size_t maxDepth) {
    SyntaxProblem problem = FindSyntaxError(text, maxDepth);
    // The scanner found nothing to object to although the parser did, so the parser's own message
    // is used, without a place.
    if (problem.offset == std::string_view::npos) {
        return JsonError(std::string(source), 0, 0, {},
                         "not valid JSON: " + std::string(parserMessage));
    }
    TextPosition position = PositionOfOffset(text, problem.offset);
    return JsonError(std::string(source), position.line, position.column, {},
                     "not valid JSON: " + problem.what);
}

JsonValue ParseJson(std::string_view text, std::string_view source, const JsonLimits& limits) {
    // Done first, before any memory is set aside for the parser. A byte-order mark counts towards
    // the size.
    CheckJsonSize(text, source, limits);
    text = StripByteOrderMark(text);
    simdjson::dom::parser parser;
    // simdjson counts the root as a level of its own.
    if (auto error = parser.allocate(std::max<std::size_t>(text.size(), 64), limits.maxDepth + 1)) {
        throw JsonError(std::string(source), 0, 0, {},
                        "cannot be read: " + std::string(simdjson::error_message(error)));
    }
    simdjson::dom::element root;
    if (auto error = parser.parse(text.data(), text.size()).get(root)) {
        // Gets the same depth limit as the parser, so that a text nested too deeply is reported as
        // that. The text has lost its byte-order mark by now, which changes no line or column.
        throw JsonSyntaxError(source, text, simdjson::error_message(error), limits.maxDepth);
    }
    // The elements point into the parser's memory, which goes away on return, so the tree is
    // converted here.
    return FromElement(root);
}

JsonDocument JsonDocument::Parse(std::string_view text, std::string name,
                                 const JsonLimits& limits) {
    JsonDocument document;
    // Needs the name for its errors, so it runs before the name is moved into the document.
    document.root = ParseJson(text, name, limits);
    document.text = std::string(StripByteOrderMark(text));
    document.name = std::move(name);
    return document;
}

// ---- cursor ---------------------------------------------------------------------

JsonCursor JsonCursor::Member(const JsonValue::Member& member) const {
    // The new cursor is linked to this one, and `Pointer` follows that link later, so this cursor
    // has to outlive it.
    return JsonCursor(member.second, *this, std::string_view(member.first));
}

JsonCursor JsonCursor::Member(std::string_view key, const JsonValue& value) const {
    return JsonCursor(value, *this, key);
}

// The index is used without a check; the caller keeps it below the number of items.
JsonCursor JsonCursor::Item(std::size_t index) const {
    return JsonCursor(_value->Items()[index], *this, index);
}

// Collects the steps from this cursor up to the root and writes them in reverse. The root has no
// parent and adds nothing. Key "items", index 2 and key "a/b" give "/items/2/a~1b". This work is
// done on demand, so walking a valid document does not pay for it.
std::string JsonCursor::Pointer() const {
    std::vector<const JsonCursor*> chain;
    for (const JsonCursor* c = this; c->_parent; c = c->_parent) {
        chain.push_back(c);
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += '/';
        out += (*it)->_isIndex ? std::to_string((*it)->_index) : EscapePointerSegment((*it)->_key);
    }
    return out;
}

// Always throws. The readers below rely on it: nothing after a call to `Fail` or `Wrong` runs.
void JsonCursor::Fail(std::string reason) const {
    throw JsonErrorAt(_source.name, _source.text, Pointer(), std::move(reason));
}

void JsonCursor::Wrong(std::string_view wanted) const {
    Fail("expected " + std::string(wanted) + ", found " + std::string(_value->KindName()));
}

// As in the readers that follow, the kind is checked first, and the value is read only when it
// fits.
const JsonValue::Object& JsonCursor::Object() const {
    if (!_value->IsObject()) {
        Wrong("an object");
    }
    return _value->AsObject();
}

const JsonValue::Array& JsonCursor::Array() const {
    if (!_value->IsArray()) {
        Wrong("an array");
    }
    return _value->AsArray();
}

const std::string& JsonCursor::String() const {
    if (!_value->IsString()) {
        Wrong("a text");
    }
    return _value->AsString();
}

bool JsonCursor::Bool() const {
    if (!_value->IsBool()) {
        Wrong("true or false");
    }
    return _value->AsBool();
}

double JsonCursor::Number() const {
    if (!_value->IsNumber()) {
        Wrong("a number");
    }
    double n = _value->AsNumber();
    if (!std::isfinite(n)) {
        Fail("expected a finite number");
    }
    return n;
}

// Both bounds are allowed values. A double without a fraction is accepted, so 3.0 reads as 3. With
// 0 to 255, 3.5 fails as not whole and 300 as out of range.
std::int64_t JsonCursor::IntegerIn(std::int64_t low, std::int64_t high) const {
    if (!_value->IsNumber()) {
        Wrong("a whole number");
    }
    std::int64_t n = 0;
    if (!WholeNumber(*_value, n)) {
        Fail("expected a whole number, found " + _value->ToJson());
    }
    if (n < low || n > high) {
        Fail("the number " + _value->ToJson() + " is out of range (" + NumberText(low) + " to " +
             NumberText(high) + ")");
    }
    return n;
}

// Accepts a name or its number. With the names {"low", "high"}, both "high" and 1 give 1, while 2
// fails. A text is compared with the names only, so "1" is not taken as a number.
std::size_t JsonCursor::EnumIndex(const std::vector<std::string_view>& names) const {
    if (_value->IsString()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == _value->AsString()) {
                return i;
            }
        }
    } else if (std::int64_t n = 0;
               WholeNumber(*_value, n) && n >= 0 && static_cast<std::uint64_t>(n) < names.size()) {
        return static_cast<std::size_t>(n);
    }
    std::string list;
    for (auto name : names) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    Fail(_value->ToJson() + " is not one of " + list + " (or its number from 0 to " +
         NumberText(static_cast<std::int64_t>(names.size()) - 1) + ")");
}

// Stops at the first key missing. The error names the place of the object itself, as a missing key
// has none.
void JsonCursor::RequireKeys(std::initializer_list<std::string_view> keys) const {
    for (auto key : keys) {
        if (!_value->Find(key)) {
            Fail("the required key \"" + std::string(key) + "\" is missing");
        }
    }
}

// Takes 4 and 4.0 but not 4.5. On false `out` is left untouched.
bool WholeNumber(const JsonValue& value, std::int64_t& out) {
    if (value.IsInt()) {
        out = value.AsInt();
        return true;
    }
    if (!value.IsDouble()) {
        return false;
    }
    double d = value.AsDouble();
    // 2^63 is exact as a double; every double below it in size converts safely.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0) {
        return false;
    }
    // The bounds above make this cast defined: -2^63 itself fits and is let through, while 2^63 is
    // one more than the largest value and is refused.
    out = static_cast<std::int64_t>(d);
    return true;
}

}  // namespace Engine
