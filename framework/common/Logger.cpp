/*
 * Forwards log calls to the engine's log and keeps one shared logger behind a mutex.
 */
#include "framework/common/Logger.h"

#include <mutex>

#include "platform/core/Log.h"

namespace Vesk::Common {

void EngineLogger::Debug(std::string_view text) {
    Engine::Log::Debug(text);
}
void EngineLogger::Warning(std::string_view text) {
    Engine::Log::Warning(text);
}
void EngineLogger::Error(std::string_view text) {
    Engine::Log::Error(text);
}
void EngineLogger::Exception(const std::exception& exception) {
    Engine::Log::Exception(exception);
}

namespace {
std::mutex g_mutex;
std::shared_ptr<ILogger> g_logger;
}  // namespace

void Logger::SetLogger(std::shared_ptr<ILogger> logger) {
    std::lock_guard lock(g_mutex);
    g_logger = std::move(logger);
}

std::shared_ptr<ILogger> Logger::Get() {
    std::lock_guard lock(g_mutex);
    // The copy is made under the lock, so the caller's logger stays alive even if SetLogger
    // replaces it meanwhile; it may be null.
    return g_logger;
}

}  // namespace Vesk::Common
