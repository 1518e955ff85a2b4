/*
 * Gives a test doubles that write down what the statistics code asks of the platform, and a clean
 * place to run in. RecordingServices notes the start-up calls in order and hands out one sink per
 * service name, where the events end up as comparable lines. LogRecord collects log lines while it
 * lives, and TempFolder owns a directory on disk. The hub and the attribution registry outlive a
 * single test, so ResetProcessWide has to run before a test sets them up; ConfigWith then builds
 * the configuration to run with.
 */
#pragma once
// What the statistics tests share: analytics services that record each service's
// events (and can answer the dependency check late, never or from another
// thread), a world with a game timer on a fixed clock, and the log's errors.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/core/AnalyticsServices.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "statistics/AttributionEventTable.h"
#include "statistics/Statistics.h"
#include "statistics/StatisticsServices.h"

namespace StatisticsTest {

namespace fs = std::filesystem;

// One service's events as "name params-json" lines.
class RecordingSink final : public Engine::IEventSink {
public:
    // Both lists grow together, so threads[i] is the thread that delivered lines[i]. An event
    // without parameters reads as "choice null".
    void Deliver(const Engine::AnalyticsEvent& event) override {
        lines.push_back(event.name + " " + event.params.ToJson());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

class RecordingServices final : public Engine::IAnalyticsServices {
public:
    // Decides when and where the dependency check calls back: inside the call, not until the test
    // does it by hand, inside the call with a failure, or on a second thread.
    enum class Answer { AtOnce, Never, NotAvailable, FromThread };

    explicit RecordingServices(Answer answer = Answer::AtOnce) : answer(answer) {}
    // Destroying a thread that is still joinable would end the process. After the FromThread
    // answer it is already joined, and the check skips it.
    ~RecordingServices() override {
        if (thread.joinable()) {
            thread.join();
        }
    }

    void CheckPlatformDependencies(std::function<void(Engine::DependencyStatus)> done) override {
        // Noted before the answer, so calls made from within the callback come after it in the
        // list.
        calls.push_back("CheckPlatformDependencies");
        switch (answer) {
            case Answer::AtOnce:
                done(Engine::DependencyStatus::Available);
                break;
            case Answer::NotAvailable:
                done(Engine::DependencyStatus::UnavailableMissing);
                break;
            case Answer::Never:
                // Kept instead of dropped, so a test can send the answer after the task has given
                // up.
                pending = std::move(done);
                break;
            case Answer::FromThread:
                // The join below also orders this thread's writes before what the caller does
                // next, so the test can read answeredOn without a lock.
                thread = std::thread([done = std::move(done), this] {
                    answeredOn = std::this_thread::get_id();
                    done(Engine::DependencyStatus::Available);
                });
                thread.join();  // answered before the next frame begins
                break;
        }
    }
    void StartPlatform(bool debugLog, bool crash) override {
        calls.push_back(std::string("StartPlatform ") + (debugLog ? "debug" : "info") +
                        (crash ? " crash" : ""));
    }
    bool IsSocialInitialized() override { return socialInitialized; }
    void InitSocial(std::function<void()> done) override {
        calls.push_back("InitSocial");
        // Set before the callback runs, so a callback that asks IsSocialInitialized already gets
        // true.
        socialInitialized = true;
        done();
    }
    void ActivateSocialApp() override { calls.push_back("ActivateSocialApp"); }
    void StartAttribution(const Engine::AttributionSettings& settings) override {
        calls.push_back("StartAttribution " + settings.appToken);
    }
    Engine::IEventSink& Sink(std::string_view service) override {
        // Creates the sink on first use. A std::map does not move its elements when others are
        // added, so the reference stays good as long as this object lives.
        return sinks[std::string(service)];
    }
    // Returns a copy, and an empty list for a service that received nothing.
    std::vector<std::string> Lines(const std::string& service) { return sinks[service].lines; }

    Answer answer;
    bool socialInitialized = false;
    std::vector<std::string> calls;
    std::map<std::string, RecordingSink> sinks;
    // Filled only by Answer::Never; calling it when empty throws std::bad_function_call.
    std::function<void(Engine::DependencyStatus)> pending;
    std::thread thread;
    std::thread::id answeredOn;
};

// Every line logged at the error and warning levels.
struct LogRecord {
    LogRecord() {
        token = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            // Lines can be logged from other threads, so the lists grow under the lock. Levels
            // other than these three are not kept.
            std::lock_guard lock(mutex);
            if (level == Engine::LogLevel::Error) {
                errors.push_back(text);
            } else if (level == Engine::LogLevel::Warning) {
                warnings.push_back(text);
            } else if (level == Engine::LogLevel::Debug) {
                debug.push_back(text);
            }
        });
    }
    bool HasError(const std::string& text) const { return Has(errors, text); }
    bool HasWarning(const std::string& text) const { return Has(warnings, text); }
    bool HasDebug(const std::string& text) const { return Has(debug, text); }
    // Matches a part of a line, so a test need give only the words it cares about.
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> debug;
    // Declared last and so destroyed first: the subscription goes before the mutex and the lists
    // that its callback uses.
    Engine::Subscription token;
};

// A folder of its own for each test, removed after it.
struct TempFolder {
    TempFolder() {
        static int count = 0;
        // The process id keeps test programs that run side by side apart, and the counter keeps
        // apart the folders of one process, as in stories-statistics-4711-2.
        path = fs::temp_directory_path() /
               ("stories-statistics-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(path);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // process if it left a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The process-wide hub and registry start each test empty.
inline void ResetProcessWide() {
    auto& hub = StatisticsVesk::Statistics::GetInstance();
    hub.ResetServices();
    // A default configuration replaces the one an earlier test left, with its enabled services and
    // time events.
    hub.SetConfig(Stories::Configuration::Config());
    StatisticsVesk::AttributionStatistics::ClearEvents();
    StatisticsVesk::AttributionEventTable::Clear();
}

// Fields without a parameter keep their defaults; a caller that needs more sets them on the
// result, as the task tests do with AttributionToken.
inline Stories::Configuration::Config ConfigWith(
    std::vector<StatisticsVesk::SDKType> enabled,
    Stories::Configuration::KeyedValues<float> milestones = {}) {
    Stories::Configuration::Config config;
    config.EnabledAnalyticsSDKs = std::move(enabled);
    config.StatisticsTimeEventType = std::move(milestones);
    return config;
}

}  // namespace StatisticsTest
