/*
 * Builds compact JSON by appending to one string as the caller announces containers, keys and
 * values in document order. Each of them first passes through BeforeValue, which decides on a
 * comma from a stack holding one flag per open container and from a mark left by Key. The caller
 * keeps the structure right: every Begin needs its matching End, and every object value its Key.
 */
#include "platform/core/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace Engine {

void JsonWriter::BeforeValue() {
    // A value after its key takes no comma. For {"a":1,"b":2}, Key("a") clears the first-entry
    // flag, Int(1) only uses up the mark, and Key("b") finds the flag cleared and writes the
    // comma.
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_first.empty()) {
        if (!_first.back()) {
            _out += ',';
        }
        _first.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    _out += '{';
    _first.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::EndObject() {
    _out += '}';
    // Uncovers the parent's flag, which BeginObject already cleared, so the next sibling gets its
    // comma. A container must be open here.
    _first.pop_back();
    return *this;
}
JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    _out += '[';
    _first.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::EndArray() {
    _out += ']';
    _first.pop_back();
    return *this;
}
JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendQuoted(_out, key);
    _out += ':';
    _afterKey = true;
    return *this;
}
JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    AppendQuoted(_out, value);
    return *this;
}
JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    _out.append(buffer, end);
    return *this;
}
JsonWriter& JsonWriter::Double(double value) {
    BeforeValue();
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) {
        _out += "null";
        return *this;
    }
    char buffer[32];
    // Gives the shortest text that reads back as the same double; 3.0 comes out as "3", hence the
    // suffix below.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    _out += text;
    if (text.find_first_of(".eE") == std::string_view::npos) {
        _out += ".0";  // stays a float when read back
    }
    return *this;
}
JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    _out += value ? "true" : "false";
    return *this;
}
JsonWriter& JsonWriter::Null() {
    BeforeValue();
    _out += "null";
    return *this;
}
JsonWriter& JsonWriter::Raw(std::string_view json) {
    // The text goes in unchanged, so it must be one complete JSON value.
    BeforeValue();
    _out += json;
    return *this;
}

void JsonWriter::AppendQuoted(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape are copied whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get escaped.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

}  // namespace Engine
