#pragma once

// A read-only JSON tree for authored data (templates, animation controllers). Parsed
// with simdjson and kept in a form that is cheap to walk many times; object members
// keep their order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue MakeBool(bool v);
    static JsonValue MakeNumber(double v);
    static JsonValue MakeString(std::string v);
    static JsonValue MakeArray(std::vector<JsonValue> items);
    static JsonValue MakeObject(std::vector<std::pair<std::string, JsonValue>> members);

    // Throws std::runtime_error naming `origin` (a file) and the parser's reason.
    static JsonValue Parse(std::string_view text, const std::string& origin);

    Type GetType() const { return _type; }
    bool IsNull() const { return _type == Type::Null; }
    bool IsBool() const { return _type == Type::Bool; }
    bool IsNumber() const { return _type == Type::Number; }
    bool IsString() const { return _type == Type::String; }
    bool IsArray() const { return _type == Type::Array; }
    bool IsObject() const { return _type == Type::Object; }

    bool AsBool() const { return _bool; }
    double AsNumber() const { return _number; }
    const std::string& AsString() const { return _string; }
    const std::vector<JsonValue>& Items() const { return _items; }
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return _members; }
    // Member by key; null when absent or when this is not an object.
    const JsonValue* Find(std::string_view key) const;
    std::size_t Size() const { return _type == Type::Array ? _items.size() : _members.size(); }

    static const char* TypeName(Type type);

private:
    Type _type = Type::Null;
    bool _bool = false;
    double _number = 0;
    std::string _string;
    std::vector<JsonValue> _items;
    std::vector<std::pair<std::string, JsonValue>> _members;
};

}  // namespace Engine
