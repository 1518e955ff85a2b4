#pragma once

#include <string_view>

#include "framework/common/Logger.h"
#include "platform/core/Log.h"

namespace Stories::Startup {

// Start-up logs through the framework logger once it is installed, and to the
// engine's log before that.
inline void LogDebug(std::string_view text) {
    if (auto logger = Vesk::Common::Logger::Get()) {
        logger->Debug(text);
    } else {
        Engine::Log::Debug(text);
    }
}
inline void LogWarning(std::string_view text) {
    if (auto logger = Vesk::Common::Logger::Get()) {
        logger->Warning(text);
    } else {
        Engine::Log::Warning(text);
    }
}
inline void LogError(std::string_view text) {
    if (auto logger = Vesk::Common::Logger::Get()) {
        logger->Error(text);
    } else {
        Engine::Log::Error(text);
    }
}

}  // namespace Stories::Startup
