#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Vesk::Common {

// An untyped serialized value: what a serializer reads and writes.
struct SerialValue {
    using Array = std::vector<SerialValue>;
    using Object = std::vector<std::pair<std::string, SerialValue>>;  // in document order
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value;

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
};

// How a type becomes a SerialValue and back. Specialize for records of your own.
template <class T, class Enable = void>
struct SerialTraits;

// Turns values into text and back. The typed Serialize/Deserialize go through
// SerialTraits<T>; a concrete serializer only knows SerialValue.
class ISerializer {
public:
    virtual ~ISerializer() = default;

    template <class T>
    std::string Serialize(const T& value) const {
        return SerializeValue(SerialTraits<T>::ToValue(value));
    }
    // Throws std::runtime_error when the text is not a value of type T.
    template <class T>
    T Deserialize(std::string_view text) const {
        return SerialTraits<T>::FromValue(DeserializeValue(text));
    }

    virtual std::string SerializeValue(const SerialValue& value) const = 0;
    virtual SerialValue DeserializeValue(std::string_view text) const = 0;
};

// JSON text.
class JsonSerializer final : public ISerializer {
public:
    std::string SerializeValue(const SerialValue& value) const override;
    SerialValue DeserializeValue(std::string_view text) const override;
};

namespace detail {
[[noreturn]] void ThrowSerialType(const char* expected);
}

template <>
struct SerialTraits<std::string> {
    static SerialValue ToValue(const std::string& v) { return {v}; }
    static std::string FromValue(const SerialValue& v) {
        if (auto* s = std::get_if<std::string>(&v.value)) {
            return *s;
        }
        detail::ThrowSerialType("text");
    }
};

template <>
struct SerialTraits<bool> {
    static SerialValue ToValue(bool v) { return {v}; }
    static bool FromValue(const SerialValue& v) {
        if (auto* b = std::get_if<bool>(&v.value)) {
            return *b;
        }
        detail::ThrowSerialType("true or false");
    }
};

template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static SerialValue ToValue(T v) { return {static_cast<std::int64_t>(v)}; }
    static T FromValue(const SerialValue& v) {
        if (auto* i = std::get_if<std::int64_t>(&v.value)) {
            return static_cast<T>(*i);
        }
        detail::ThrowSerialType("a whole number");
    }
};

template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static SerialValue ToValue(T v) { return {static_cast<double>(v)}; }
    static T FromValue(const SerialValue& v) {
        if (auto* d = std::get_if<double>(&v.value)) {
            return static_cast<T>(*d);
        }
        if (auto* i = std::get_if<std::int64_t>(&v.value)) {
            return static_cast<T>(*i);
        }
        detail::ThrowSerialType("a number");
    }
};

// Enumerations are stored as their number.
template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static SerialValue ToValue(T v) {
        return {static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(v))};
    }
    static T FromValue(const SerialValue& v) {
        if (auto* i = std::get_if<std::int64_t>(&v.value)) {
            return static_cast<T>(*i);
        }
        detail::ThrowSerialType("an enumeration number");
    }
};

template <class T>
struct SerialTraits<std::vector<T>> {
    static SerialValue ToValue(const std::vector<T>& v) {
        SerialValue::Array items;
        items.reserve(v.size());
        for (const auto& item : v) {
            items.push_back(SerialTraits<T>::ToValue(item));
        }
        return {std::move(items)};
    }
    static std::vector<T> FromValue(const SerialValue& v) {
        auto* items = std::get_if<SerialValue::Array>(&v.value);
        if (!items) {
            detail::ThrowSerialType("a list");
        }
        std::vector<T> out;
        out.reserve(items->size());
        for (const auto& item : *items) {
            out.push_back(SerialTraits<T>::FromValue(item));
        }
        return out;
    }
};

template <class T>
struct SerialTraits<std::map<std::string, T>> {
    static SerialValue ToValue(const std::map<std::string, T>& v) {
        SerialValue::Object members;
        for (const auto& [key, item] : v) {
            members.emplace_back(key, SerialTraits<T>::ToValue(item));
        }
        return {std::move(members)};
    }
    static std::map<std::string, T> FromValue(const SerialValue& v) {
        auto* members = std::get_if<SerialValue::Object>(&v.value);
        if (!members) {
            detail::ThrowSerialType("an object");
        }
        std::map<std::string, T> out;
        for (const auto& [key, item] : *members) {
            out[key] = SerialTraits<T>::FromValue(item);
        }
        return out;
    }
};

}  // namespace Vesk::Common
