#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/JsonReader.h"
#include "platform/core/JsonValue.h"

namespace Vesk::Common {

// An untyped serialized value: what a serializer reads and writes.
using SerialValue = Engine::JsonValue;
// A serialized value being read, with its place for messages.
using SerialCursor = Engine::JsonCursor;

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
    // Throws std::runtime_error (Engine::JsonError) naming `source` and the place
    // when the text is not a value of type T.
    template <class T>
    T Deserialize(std::string_view text, std::string_view source = "stored value") const {
        SerialValue value = DeserializeValue(text, source);
        return SerialTraits<T>::FromValue(SerialCursor(value, {source, PlacesText(text)}));
    }

    virtual std::string SerializeValue(const SerialValue& value) const = 0;
    virtual SerialValue DeserializeValue(std::string_view text, std::string_view source) const = 0;
    // The text in which places of values are found; empty when the text is not
    // JSON (errors then name the pointer only).
    virtual std::string_view PlacesText(std::string_view text) const = 0;
};

// JSON text.
class JsonSerializer final : public ISerializer {
public:
    std::string SerializeValue(const SerialValue& value) const override;
    SerialValue DeserializeValue(std::string_view text, std::string_view source) const override;
    std::string_view PlacesText(std::string_view text) const override;
};

template <>
struct SerialTraits<std::string> {
    static SerialValue ToValue(const std::string& v) { return SerialValue(v); }
    static std::string FromValue(const SerialCursor& at) { return at.String(); }
};

template <>
struct SerialTraits<bool> {
    static SerialValue ToValue(bool v) { return SerialValue(v); }
    static bool FromValue(const SerialCursor& at) { return at.Bool(); }
};

template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static SerialValue ToValue(T v) { return SerialValue(static_cast<std::int64_t>(v)); }
    // A whole number that T holds.
    static T FromValue(const SerialCursor& at) {
        if (!at->IsInt()) {
            at.Wrong("a whole number");
        }
        return at.Integer<T>();
    }
};

template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static SerialValue ToValue(T v) { return SerialValue(static_cast<double>(v)); }
    static T FromValue(const SerialCursor& at) { return static_cast<T>(at.Number()); }
};

// Enumerations are stored as their number, read back only when the underlying
// type holds it.
template <class T>
struct SerialTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static SerialValue ToValue(T v) {
        return SerialValue(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(v)));
    }
    static T FromValue(const SerialCursor& at) {
        if (!at->IsInt()) {
            at.Wrong("an enumeration number");
        }
        return static_cast<T>(at.Integer<std::underlying_type_t<T>>());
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
        return SerialValue(std::move(items));
    }
    static std::vector<T> FromValue(const SerialCursor& at) {
        std::vector<T> out;
        out.reserve(at.Array().size());
        at.ForEachItem(
            [&](const SerialCursor& item) { out.push_back(SerialTraits<T>::FromValue(item)); });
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
        return SerialValue(std::move(members));
    }
    static std::map<std::string, T> FromValue(const SerialCursor& at) {
        std::map<std::string, T> out;
        at.ForEachMember([&](const SerialCursor& member) {
            out.insert_or_assign(std::string(member.Key()), SerialTraits<T>::FromValue(member));
        });
        return out;
    }
};

}  // namespace Vesk::Common
