#pragma once

// The member names of the enumerations that configuration keys hold.

#include "config/Conversion.h"
#include "config/SDKType.h"

namespace Stories::Configuration {

template <>
struct EnumTraits<StatisticsVesk::SDKType> {
    static constexpr auto& names = StatisticsVesk::kSDKTypeNames;
    static constexpr bool flags = false;
};

}  // namespace Stories::Configuration
