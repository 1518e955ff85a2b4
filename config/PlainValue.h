#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Stories::Configuration {

struct PlainMember;

// An untyped value as read from a JSON text: none, a bool, an integer, a
// double, a text, an array or an object (members in text order, duplicates
// kept). This is what AppendConfig applies to the configuration's keys.
struct PlainValue {
    using Array = std::vector<PlainValue>;
    using Object = std::vector<PlainMember>;
    using Storage =
        std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object>;

    PlainValue() = default;
    PlainValue(std::nullptr_t) {}
    PlainValue(bool value) : value(value) {}
    PlainValue(int value) : value(std::int64_t{value}) {}
    PlainValue(std::int64_t value) : value(value) {}
    PlainValue(double value) : value(value) {}
    PlainValue(const char* value) : value(std::string(value)) {}
    PlainValue(std::string value) : value(std::move(value)) {}
    PlainValue(Array value) : value(std::move(value)) {}
    PlainValue(Object value) : value(std::move(value)) {}

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&value);
    }

    Storage value;
};

struct PlainMember {
    std::string name;
    PlainValue value;
};

using PlainObject = PlainValue::Object;

// Parses `json`, which must be one JSON object. Throws std::runtime_error whose
// message begins with `source` when the text is not valid JSON or not an object.
PlainObject ParsePlainObject(std::string_view json, std::string_view source);

// The value written back as compact JSON (for messages and conversions).
std::string ToJson(const PlainValue& value);

}  // namespace Stories::Configuration
