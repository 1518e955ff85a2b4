#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class JsonWriter;

// An owned, untyped JSON value: what a reader keeps of a document it does not
// turn into records at once (configuration members, template settings, stored
// values, a story's untyped parameters). Objects keep their members in document
// order, duplicates included; integers that fit 64 bits stay integers.
class JsonValue {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : _value(value) {}
    JsonValue(int value) : _value(static_cast<std::int64_t>(value)) {}
    JsonValue(std::int64_t value) : _value(value) {}
    JsonValue(double value) : _value(value) {}
    JsonValue(std::string value) : _value(std::move(value)) {}
    JsonValue(std::string_view value) : _value(std::string(value)) {}
    JsonValue(const char* value) : _value(std::string(value)) {}
    JsonValue(Array value) : _value(std::move(value)) {}
    JsonValue(Object value) : _value(std::move(value)) {}

    Type GetType() const { return static_cast<Type>(_value.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInt() const { return GetType() == Type::Int; }
    bool IsDouble() const { return GetType() == Type::Double; }
    bool IsNumber() const { return IsInt() || IsDouble(); }
    bool IsString() const { return GetType() == Type::String; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }

    // Typed access; the value must have that type (std::bad_variant_access otherwise).
    bool AsBool() const { return std::get<bool>(_value); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(_value); }
    double AsDouble() const { return std::get<double>(_value); }
    // A number of either kind as a double.
    double AsNumber() const { return IsInt() ? static_cast<double>(AsInt()) : AsDouble(); }
    const std::string& AsString() const { return std::get<std::string>(_value); }
    const Array& AsArray() const { return std::get<Array>(_value); }
    const Object& AsObject() const { return std::get<Object>(_value); }
    Array& AsArray() { return std::get<Array>(_value); }
    Object& AsObject() { return std::get<Object>(_value); }

    // The typed value when it has that type, else null.
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&_value);
    }

    // An array's items, an object's members: empty for any other value.
    const Array& Items() const;
    const Object& Members() const;
    // The number of items or members; 0 for any other value.
    std::size_t Size() const;

    // The first member with this key, or null; null too when this is no object.
    const JsonValue* Find(std::string_view key) const;

    // "null", "bool", "integer", "double", "string", "array" or "object".
    std::string_view TypeName() const;
    static std::string_view TypeName(Type type);
    // The kind as messages name it: "null", "a bool", "a number", "a text", "an
    // array" or "an object" (integers and doubles are both numbers).
    std::string_view KindName() const;

    // Reads JSON text (see ParseJson); throws JsonError naming `source` and the
    // place when the text is not JSON or passes a limit.
    static JsonValue Parse(std::string_view json, std::string_view source = "JSON text");

    void Write(JsonWriter& writer) const;
    // Compact JSON text.
    std::string ToJson() const;

    bool operator==(const JsonValue& other) const { return _value == other._value; }

private:
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> _value;
};

}  // namespace Engine
