/*
 * Sends each logged line to the console on stderr, to a log file once one is open, and to the
 * listeners. Lines of all four levels go through Write, which does the three in that order. One
 * State, built at first use, holds both loggers, the listeners and the keys FirstTime has stored.
 * OpenFile and CloseFile may swap the file logger while other threads write, since both sides take
 * it under the same mutex.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_set>

namespace Engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

namespace Log {
namespace {

// The log file is written out at most this long after a line below an error.
constexpr auto kFileFlushEvery = std::chrono::seconds(1);
// The keys FirstTime remembers; past them every key counts as seen.
constexpr std::size_t kMaxFirstTimes = 4096;

// `mutex` guards `file` and `fileFlushed`, `onceMutex` only `seen`, so FirstTime never waits for a
// log line. `console` is set in the constructor and not replaced after, which is why it is read
// elsewhere without the lock.
struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    std::chrono::steady_clock::time_point fileFlushed;
    Event<LogLevel, const std::string&> listeners;
    std::mutex onceMutex;
    std::unordered_set<std::string> seen;

    State() {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        console = std::make_shared<spdlog::logger>("stories", sink);
        console->set_pattern("[%H:%M:%S.%e] [%l] %v");
        // A new spdlog logger starts at info, which would drop Debug lines.
        console->set_level(spdlog::level::debug);
    }
};

State& Get() {
    static State state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Exception:
            return spdlog::level::critical;
    }
    return spdlog::level::info;
}

void Write(LogLevel level, std::string_view text) {
    auto& state = Get();
    std::string line(text);
    // The pointers are copied under the lock and used after it: a CloseFile on another thread
    // cannot destroy the logger in mid-line, and listeners run with this mutex free.
    std::shared_ptr<spdlog::logger> console, file;
    {
        std::lock_guard lock(state.mutex);
        console = state.console;
        file = state.file;
    }
    // The line goes in as a finished message, not as a format string, so braces in it are printed
    // as they are.
    console->log(ToSpd(level), line);
    if (file) {
        file->log(ToSpd(level), line);
        // Errors are flushed by the logger itself; the rest goes out with them,
        // with a full buffer or once a second, not a write to the disk a line.
        const auto now = std::chrono::steady_clock::now();
        bool due = false;
        {
            std::lock_guard lock(state.mutex);
            // With the last flush at 10.0 s, a line at 10.4 s stays in the buffer and one at 11.2
            // s is flushed. The mark moves under the same lock as the test, so of several threads
            // only one flushes.
            if (now - state.fileFlushed >= kFileFlushEvery) {
                state.fileFlushed = now;
                due = true;
            }
        }
        if (due) {
            file->flush();
        }
    }
    state.listeners.Invoke(level, line);
}

}  // namespace

void Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void Exception(const std::exception& error) {
    Write(LogLevel::Exception, error.what());
}

void Exception(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined, so it ends here with nothing logged.
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Write(LogLevel::Exception, "unknown error");
    }
}

bool OpenFile(const std::filesystem::path& path) {
    auto& state = Get();
    try {
        std::filesystem::create_directories(path.parent_path());
        // The false means append: the lines of earlier runs stay. `state.file` is replaced only
        // once the new logger is complete, so a failure leaves a file already open in use.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
        auto logger = std::make_shared<spdlog::logger>("stories-file", sink);
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::err);
        std::lock_guard lock(state.mutex);
        state.file = std::move(logger);
        state.fileFlushed = std::chrono::steady_clock::now();
        return true;
    } catch (const std::exception& e) {
        state.console->warn("cannot open the log file {}: {}", path.string(), e.what());
        return false;
    }
}

// A Write that has already copied the logger can still finish its line; the logger lives until the
// last copy is gone.
void CloseFile() {
    auto& state = Get();
    std::lock_guard lock(state.mutex);
    if (state.file) {
        state.file->flush();
    }
    state.file.reset();
}

void Flush() {
    auto& state = Get();
    std::shared_ptr<spdlog::logger> file;
    {
        std::lock_guard lock(state.mutex);
        file = state.file;
        state.fileFlushed = std::chrono::steady_clock::now();
    }
    if (file) {
        file->flush();
    }
    state.console->flush();
}

bool FirstTime(std::string_view key) {
    auto& state = Get();
    std::lock_guard lock(state.onceMutex);
    // The 4096th different key is still stored and answered true; from then on the answer is false
    // without a lookup, so the set stops growing.
    if (state.seen.size() >= kMaxFirstTimes) {
        return false;
    }
    return state.seen.emplace(key).second;
}

void ForgetFirstTimes() {
    auto& state = Get();
    std::lock_guard lock(state.onceMutex);
    state.seen.clear();
}

void SetConsoleLevel(LogLevel level) {
    Get().console->set_level(ToSpd(level));
}

Subscription Listen(std::function<void(LogLevel, const std::string&)> listener) {
    return Get().listeners.Subscribe(std::move(listener));
}

}  // namespace Log
}  // namespace Engine
