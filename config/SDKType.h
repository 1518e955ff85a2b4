/*
 * The analytics service kinds with the texts that configuration values are matched against.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace StatisticsVesk {

// The analytics services the configuration can enable ("enabledAnalyticsSDKs").
enum class SDKType { Undefined = 0, Social = 1, Platform = 2, CustomEvents = 3, Attribution = 4 };

// EnumByName and EnumByNumber search this table: a member without a row converts from neither name
// nor number.
inline constexpr std::array<std::pair<std::string_view, SDKType>, 5> kSDKTypeNames{{
    {"Undefined", SDKType::Undefined},
    {"Social", SDKType::Social},
    {"Platform", SDKType::Platform},
    {"CustomEvents", SDKType::CustomEvents},
    {"Attribution", SDKType::Attribution},
}};

}  // namespace StatisticsVesk
