/*
 * Converts audio types and priorities to text and back by searching two constant tables from the
 * front. Both directions read the same tables, so a new enum member needs a row in its table:
 * without one, ToString gives its number and no name leads to it.
 */
#include "audio/AudioTypes.h"

#include <array>
#include <utility>

namespace Stories::Audio {

namespace {

constexpr std::array<std::pair<std::string_view, AudioType>, 5> kTypes{{
    {"None", AudioType::None},
    {"Music", AudioType::Music},
    {"Sound", AudioType::Sound},
    {"Effect", AudioType::Effect},
    {"All", AudioType::All},
}};

constexpr std::array<std::pair<std::string_view, AudioPriority>, 3> kPriorities{{
    {"High", AudioPriority::High},
    {"Normal", AudioPriority::Normal},
    {"Low", AudioPriority::Low},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, by adding 32 ('M', 77, becomes 'm', 109); other bytes must match
        // exactly, whatever the locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The whole name has to match: "music" finds Music, "mus" finds nothing.
template <class E, std::size_t N>
std::optional<E> FromName(const std::array<std::pair<std::string_view, E>, N>& table,
                          std::string_view name) {
    for (const auto& [text, value] : table) {
        if (SameIgnoringCase(text, name)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ToString(AudioType type) {
    for (const auto& [text, value] : kTypes) {
        if (value == type) {
            return std::string(text);
        }
    }
    // A value of 7 gives "7", which AudioTypeFromName does not read back, as it knows only the
    // names.
    return std::to_string(static_cast<std::int32_t>(type));
}

std::string ToString(AudioPriority priority) {
    for (const auto& [text, value] : kPriorities) {
        if (value == priority) {
            return std::string(text);
        }
    }
    return std::to_string(static_cast<std::int32_t>(priority));
}

std::optional<AudioType> AudioTypeFromName(std::string_view name) {
    return FromName(kTypes, name);
}

std::optional<AudioPriority> AudioPriorityFromName(std::string_view name) {
    return FromName(kPriorities, name);
}

}  // namespace Stories::Audio
