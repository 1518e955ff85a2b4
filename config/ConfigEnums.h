#pragma once

// The member names of the enumerations that configuration keys hold.

#include "config/Conversion.h"
#include "config/SDKType.h"
#include "scheme/Enums.h"

namespace Stories::Configuration {

template <>
struct EnumTraits<StatisticsVesk::SDKType> {
    static constexpr auto& names = StatisticsVesk::kSDKTypeNames;
    static constexpr bool flags = false;
};

// Node flags combine: a sum of bits, or names joined by commas ("Start, SavePoint").
template <>
struct EnumTraits<Logic::Settings::GameNodeFlags> {
    static constexpr auto& names =
        Logic::Settings::EnumMembers<Logic::Settings::GameNodeFlags>::members;
    static constexpr bool flags = true;
};

}  // namespace Stories::Configuration
