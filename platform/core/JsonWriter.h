#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A compact JSON writer: no indentation, keys in the order written, UTF-8 text
// passed through, control characters, quotes and backslashes escaped.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Double(double value);  // shortest text that reads back to the same double
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // Inserts already-serialized JSON as one value.
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const { return _out; }
    std::string Take() { return std::move(_out); }

    static void AppendQuoted(std::string& out, std::string_view text);

private:
    void BeforeValue();
    std::string _out;
    std::vector<bool> _first;  // per open container: nothing written yet
    bool _afterKey = false;
};

}  // namespace Engine
