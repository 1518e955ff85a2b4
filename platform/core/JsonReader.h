#pragma once

// Reading JSON files: one parser (simdjson), one error with the place of the
// fault, one set of helpers for walking a document's values. Every reader of
// outside input goes through here, so that each accepts a leading byte-order
// mark, keeps to the same limits and names a fault the same way:
//
//   config.json:3:14: expected a whole number, found a text (at /maxBatchCommands)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/JsonValue.h"

namespace simdjson::dom {
class element;
}  // namespace simdjson::dom

namespace Engine {

// Bounds no honest file reaches; a file past one is refused with the place.
struct JsonLimits {
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} << 20;
    static constexpr std::size_t kDefaultMaxDepth = 256;
    std::size_t maxBytes = kDefaultMaxBytes;  // the text's size, byte-order mark included
    std::size_t maxDepth = kDefaultMaxDepth;  // arrays and objects inside one another
};

// The text without a leading UTF-8 byte-order mark (editors write one).
std::string_view StripByteOrderMark(std::string_view text);

// A JSON file that cannot be read, or a value in it that is not what the reader
// wants. The message is "<source>:<line>:<column>: <reason> (at <pointer>)",
// leaving out what is unknown.
class JsonError : public std::runtime_error {
public:
    JsonError(std::string source, int line, int column, std::string pointer, std::string reason);

    const std::string& Source() const { return _source; }
    int Line() const { return _line; }  // 0 when unknown
    int Column() const { return _column; }
    const std::string& Pointer() const { return _pointer; }
    const std::string& Reason() const { return _reason; }

    static std::string Compose(std::string_view source, int line, int column,
                               std::string_view pointer, std::string_view reason);

private:
    std::string _source;
    int _line;
    int _column;
    std::string _pointer;
    std::string _reason;
};

// ---- places in JSON text -----------------------------------------------------

// Lines and columns count from 1; columns count characters (UTF-8 sequences),
// not bytes.
struct TextPosition {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
};
TextPosition PositionOfOffset(std::string_view text, std::size_t offset);

// The byte offset of the value a JSON pointer names in `text`; npos when the text
// is not valid up to there or has no such value.
std::size_t FindPointerOffset(std::string_view text, std::string_view pointer);
// The offsets of the values many pointers name, found in one walk over the text;
// npos for each that has no place.
std::vector<std::size_t> FindPointerOffsets(std::string_view text,
                                            std::span<const std::string_view> pointers);
// The positions of many offsets (in any order) with one walk over the text.
std::vector<TextPosition> PositionsOfOffsets(std::string_view text,
                                             std::span<const std::size_t> offsets);

// The first syntax error of `text` (nesting deeper than `maxDepth` counts as
// one): its offset and what is wrong; offset npos when the text is valid JSON.
struct SyntaxProblem {
    std::size_t offset = std::string_view::npos;
    std::string what;
};
SyntaxProblem FindSyntaxError(std::string_view text,
                              std::size_t maxDepth = JsonLimits::kDefaultMaxDepth);

// Escapes one segment of a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string EscapePointerSegment(std::string_view segment);
// "/a/b/3" from segments, each escaped.
std::string JoinPointer(std::initializer_list<std::string_view> segments);

// The error for the value at `pointer` of `text` (line and column found in the
// text; left out when the text has no such value).
JsonError JsonErrorAt(std::string_view source, std::string_view text, std::string pointer,
                      std::string reason);

// Refuses a text past the size limit (the error names the place of the first
// byte beyond it).
void CheckJsonSize(std::string_view text, std::string_view source, const JsonLimits& limits);

// The error for a text the parser refused with `parserMessage`: the place and
// reason of the first syntax error, found by a second, careful reading.
JsonError JsonSyntaxError(std::string_view source, std::string_view text,
                          std::string_view parserMessage,
                          std::size_t maxDepth = JsonLimits::kDefaultMaxDepth);

// Reads a whole JSON text into a value: a leading byte-order mark is skipped,
// and a text past the limits, or not JSON, throws JsonError naming `source` and
// the place.
JsonValue ParseJson(std::string_view text, std::string_view source, const JsonLimits& limits = {});

// An owned copy of a value parsed by simdjson (keys in document order; a number
// beyond the signed range travels as a double).
JsonValue FromElement(const simdjson::dom::element& element);

// ---- walking a document --------------------------------------------------------

// What a cursor needs to name places: the file's name and its text (as parsed,
// without the byte-order mark). The text may be empty for values that never had
// one; errors then name the pointer only.
struct JsonSource {
    std::string_view name;
    std::string_view text;
};

// A document read whole: its name, text and value, kept together so that errors
// found later (when the values are used) can still name their place.
struct JsonDocument {
    std::string name;
    std::string text;  // without the byte-order mark
    JsonValue root;

    // Throws JsonError as ParseJson does.
    static JsonDocument Parse(std::string_view text, std::string name,
                              const JsonLimits& limits = {});
    JsonSource Source() const { return {name, text}; }
};

// A value being read, with its place. The way from the root is kept as links to
// the enclosing cursors, so a pointer is spelled out only when an error needs it:
// a child cursor must not outlive its parent.
class JsonCursor {
public:
    JsonCursor(const JsonValue& value, JsonSource source) : _value(&value), _source(source) {}

    const JsonValue& Value() const { return *_value; }
    const JsonValue* operator->() const { return _value; }
    const JsonSource& Source() const { return _source; }

    // The member `key` (its first occurrence) or null.
    const JsonValue* Find(std::string_view key) const { return _value->Find(key); }
    // A member of this object (given as found in Members()), an item of this array.
    JsonCursor Member(const JsonValue::Member& member) const;
    JsonCursor Item(std::size_t index) const;
    // The value at `key`, known to be there (from Find).
    JsonCursor Member(std::string_view key, const JsonValue& value) const;

    // "/a/0/b"; empty at the root.
    std::string Pointer() const;
    [[noreturn]] void Fail(std::string reason) const;
    // "expected <wanted>, found <kind>".
    [[noreturn]] void Wrong(std::string_view wanted) const;

    // The value as a kind; anything else fails with "expected ..., found ...".
    const JsonValue::Object& Object() const;
    const JsonValue::Array& Array() const;
    const std::string& String() const;
    bool Bool() const;
    // Any number (integers too).
    double Number() const;
    // A whole number (an integer, or a double without fraction) that T holds.
    template <class T>
    T Integer() const {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                      (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)));
        return static_cast<T>(
            IntegerIn(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
    // A whole number from `low` to `high`.
    std::int64_t IntegerIn(std::int64_t low, std::int64_t high) const;
    // An enumeration's member: its name out of `names`, or its index as a number.
    std::size_t EnumIndex(const std::vector<std::string_view>& names) const;

    // Calls `read(member)` with a cursor for each member of this object, in
    // document order, then fails naming the first of `required` that was absent.
    template <class F>
    void ForEachMember(F&& read, std::initializer_list<std::string_view> required = {}) const {
        const auto& members = Object();
        for (const auto& member : members) {
            read(Member(member));
        }
        RequireKeys(required);
    }
    // Calls `read(item)` with a cursor for each item of this array.
    template <class F>
    void ForEachItem(F&& read) const {
        const auto& items = Array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            read(Item(i));
        }
    }
    // Fails naming the first of `keys` this object lacks.
    void RequireKeys(std::initializer_list<std::string_view> keys) const;

    // The key of this member; empty at the root and for an item.
    std::string_view Key() const { return _isIndex ? std::string_view{} : _key; }

private:
    JsonCursor(const JsonValue& value, const JsonCursor& parent, std::string_view key)
        : _value(&value), _source(parent._source), _parent(&parent), _key(key) {}
    JsonCursor(const JsonValue& value, const JsonCursor& parent, std::size_t index)
        : _value(&value),
          _source(parent._source),
          _parent(&parent),
          _index(index),
          _isIndex(true) {}

    const JsonValue* _value;
    JsonSource _source;
    const JsonCursor* _parent = nullptr;
    std::string_view _key;
    std::size_t _index = 0;
    bool _isIndex = false;
};

// The whole number a value holds: an integer, or a finite double without fraction
// in the range of 64 bits; false for anything else.
bool WholeNumber(const JsonValue& value, std::int64_t& out);

}  // namespace Engine
