#pragma once

// How an untyped configuration value becomes the value of a typed key. The rules
// are those of reading the value's JSON text back as the key's type:
// - int: a whole number in range (a number written with a fraction of zero, or a
//   text holding a whole number, too);
// - float: any number, or a text holding a number;
// - bool: true or false, or the texts "true" and "false" (any case);
// - text: a text, or a number or bool as its JSON text;
// - lists and maps: an array or object whose items convert one by one;
// - enumerations: a member name (case-sensitive), a number that is a member's
//   value, or a text holding one; flag enumerations also take names joined by
//   commas and any sum of their bits.
// None (null) gives the type's empty value. Anything else throws
// Engine::JsonError naming what was wanted, what was given and its place.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/PlainValue.h"
#include "platform/core/JsonReader.h"

namespace Stories::Configuration {

using Engine::JsonCursor;

// A map read from a JSON object: keys in document order.
template <class T>
using KeyedValues = std::vector<std::pair<std::string, T>>;

// The value under `key`, or nullptr.
template <class T>
const T* Find(const KeyedValues<T>& map, std::string_view key) {
    for (const auto& [k, v] : map) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

// Names of an enumeration's members: specialize with
//   static constexpr auto& names = <array of pair<string_view, E>>;
//   static constexpr bool flags = <true for a flag enumeration>;
template <class E>
struct EnumTraits;

namespace Detail {

[[noreturn]] void Fail(std::string_view wanted, const JsonCursor& at);
bool ParseWhole(std::string_view text, std::int64_t& out);
bool ParseNumber(std::string_view text, double& out);
std::string Trim(std::string_view text);

template <class E>
bool EnumByName(std::string_view name, E& out) {
    for (const auto& [n, v] : EnumTraits<E>::names) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

template <class E>
bool EnumByNumber(std::int64_t number, E& out) {
    using U = std::underlying_type_t<E>;
    if (number < std::numeric_limits<U>::min() || number > std::numeric_limits<U>::max()) {
        return false;
    }
    if constexpr (EnumTraits<E>::flags) {
        std::int64_t all = 0;
        for (const auto& [n, v] : EnumTraits<E>::names) {
            all |= static_cast<std::int64_t>(v);
        }
        if (number < 0 || (number & ~all) != 0) {
            return false;
        }
        out = static_cast<E>(number);
        return true;
    } else {
        for (const auto& [n, v] : EnumTraits<E>::names) {
            if (static_cast<std::int64_t>(v) == number) {
                out = v;
                return true;
            }
        }
        return false;
    }
}

template <class E>
bool EnumFromText(std::string_view text, E& out) {
    std::int64_t number = 0;
    if (ParseWhole(text, number)) {
        return EnumByNumber(number, out);
    }
    if (EnumByName(text, out)) {
        return true;
    }
    if constexpr (EnumTraits<E>::flags) {
        // "Start, SavePoint": the members joined.
        std::int64_t bits = 0;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t comma = text.find(',', start);
            std::string part = Trim(text.substr(start, comma - start));
            E member{};
            if (part.empty() || !EnumByName(part, member)) {
                return false;
            }
            bits |= static_cast<std::int64_t>(member);
            if (comma == std::string_view::npos) {
                break;
            }
            start = comma + 1;
        }
        out = static_cast<E>(bits);
        return true;
    }
    return false;
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsKeyed : std::false_type {};
template <class T>
struct IsKeyed<std::vector<std::pair<std::string, T>>> : std::true_type {};

template <class T>
std::string_view Wanted() {
    if constexpr (std::is_same_v<T, bool>) {
        return "a bool";
    } else if constexpr (std::is_integral_v<T>) {
        return "an integer";
    } else if constexpr (std::is_floating_point_v<T>) {
        return "a number";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a text";
    } else if constexpr (std::is_enum_v<T>) {
        return "a member name";
    } else if constexpr (IsKeyed<T>::value) {
        return "an object";
    } else {
        return "an array";
    }
}

}  // namespace Detail

template <class T>
T ConvertValue(const JsonCursor& at) {
    using namespace Detail;
    const PlainValue& value = at.Value();
    if (value.IsNull()) {
        return T{};
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = value.Get<bool>()) {
            return *b;
        }
        if (auto* s = value.Get<std::string>()) {
            std::string t = Trim(*s);
            for (auto& c : t) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (t == "true") {
                return true;
            }
            if (t == "false") {
                return false;
            }
        }
        Fail(Wanted<T>(), at);
    } else if constexpr (std::is_enum_v<T>) {
        T out{};
        if (auto* i = value.Get<std::int64_t>(); i && EnumByNumber(*i, out)) {
            return out;
        }
        if (auto* s = value.Get<std::string>(); s && EnumFromText(*s, out)) {
            return out;
        }
        Fail(Wanted<T>(), at);
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t whole = 0;
        bool ok = Engine::WholeNumber(value, whole);
        if (auto* s = value.Get<std::string>()) {
            ok = ParseWhole(Trim(*s), whole);
        }
        if (!ok || whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) {
            Fail(Wanted<T>(), at);
        }
        return static_cast<T>(whole);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* i = value.Get<std::int64_t>()) {
            return static_cast<T>(*i);
        }
        if (auto* d = value.Get<double>()) {
            return static_cast<T>(*d);
        }
        double parsed = 0;
        if (auto* s = value.Get<std::string>(); s && ParseNumber(Trim(*s), parsed)) {
            return static_cast<T>(parsed);
        }
        Fail(Wanted<T>(), at);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = value.Get<std::string>()) {
            return *s;
        }
        if (value.IsArray() || value.IsObject()) {
            Fail(Wanted<T>(), at);
        }
        return value.ToJson();
    } else if constexpr (IsKeyed<T>::value) {
        using V = typename T::value_type::second_type;
        if (!value.IsObject()) {
            Fail(Wanted<T>(), at);
        }
        T out;
        // Where each key went, so that a later member replaces an earlier one
        // without a search through what came before.
        std::unordered_map<std::string_view, std::size_t> slots;
        slots.reserve(value.Size());
        for (const auto& member : value.AsObject()) {
            V converted = ConvertValue<V>(at.Member(member));
            auto [slot, fresh] = slots.try_emplace(member.first, out.size());
            if (fresh) {
                out.emplace_back(member.first, std::move(converted));
            } else {
                out[slot->second].second = std::move(converted);  // a later member wins
            }
        }
        return out;
    } else if constexpr (IsVector<T>::value) {
        using V = typename T::value_type;
        if (!value.IsArray()) {
            Fail(Wanted<T>(), at);
        }
        T out;
        out.reserve(value.Size());
        for (std::size_t i = 0; i < value.Size(); ++i) {
            out.push_back(ConvertValue<V>(at.Item(i)));
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no conversion for this key type");
    }
}

}  // namespace Stories::Configuration
