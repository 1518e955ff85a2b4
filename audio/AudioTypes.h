#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Stories::Audio {

// What a clip is for; the audio controller routes Music and Sound to their
// systems. The values are the ones stored files and manifests use.
enum class AudioType : std::int32_t {
    None = 0,
    Music = 1,
    Sound = 2,
    Effect = 3,
    All = 4,
};

// A smaller number is a higher priority.
enum class AudioPriority : std::int32_t {
    High = 1,
    Normal = 2,
    Low = 3,
};

// The member's name; the number for a value that is no member.
std::string ToString(AudioType type);
std::string ToString(AudioPriority priority);
// The type or priority named `name`, letter case ignored; none for anything else.
std::optional<AudioType> AudioTypeFromName(std::string_view name);
std::optional<AudioPriority> AudioPriorityFromName(std::string_view name);

}  // namespace Stories::Audio
