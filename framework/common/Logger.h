#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace Vesk::Common {

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Debug(std::string_view text) = 0;
    virtual void Warning(std::string_view text) = 0;
    virtual void Error(std::string_view text) = 0;
    virtual void Exception(const std::exception& exception) = 0;
};

// Writes to the engine's log at the matching levels.
class EngineLogger final : public ILogger {
public:
    void Debug(std::string_view text) override;
    void Warning(std::string_view text) override;
    void Error(std::string_view text) override;
    void Exception(const std::exception& exception) override;
};

// The process-wide logger slot; empty until set at start-up.
class Logger {
public:
    // Replaces the logger (null empties the slot).
    static void SetLogger(std::shared_ptr<ILogger> logger);
    static std::shared_ptr<ILogger> Get();
};

}  // namespace Vesk::Common
