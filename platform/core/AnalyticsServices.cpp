/*
 * Runs the desktop's analytics start-up: one real check, that the event folder can be written, and
 * otherwise log lines and a flag. The check works on the thread held in _check, and its callback
 * runs there, so the caller must expect the answer off its own thread. One check runs at a time,
 * and the destructor waits for the last one. Events don't pass through these methods; they go to
 * the sinks built here from the same folder.
 */
#include "platform/core/AnalyticsServices.h"

#include <unistd.h>

#include <system_error>

#include "platform/core/Log.h"

namespace Engine {

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached when the value matches no enumerator, such as an integer cast to the type.
    return "UnavailableOther";
}

// The folder is copied into _folder before the parameter is moved into _sinks; this relies on
// _folder being declared first.
DesktopAnalyticsServices::DesktopAnalyticsServices(std::filesystem::path folder,
                                                   std::string collectorUrl,
                                                   CollectorOptions options)
    : _folder(folder), _sinks(std::move(folder), std::move(collectorUrl), std::move(options)) {}

DesktopAnalyticsServices::~DesktopAnalyticsServices() {
    if (_check.joinable()) {
        _check.join();
    }
}

void DesktopAnalyticsServices::CheckPlatformDependencies(
    std::function<void(DependencyStatus)> answer) {
    // Assigning to a std::thread that is still joinable ends the process, so a second check first
    // waits for the earlier one and its callback.
    if (_check.joinable()) {
        _check.join();
    }
    // What the platform needs here is a folder it may write its events into.
    _check = std::thread([folder = _folder, answer = std::move(answer)] {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // A folder that already exists is no error for create_directories, so access then tells
        // whether it can be written.
        bool writable = !ec && ::access(folder.c_str(), W_OK) == 0;
        answer(writable ? DependencyStatus::Available : DependencyStatus::UnavailablePermission);
    });
}

void DesktopAnalyticsServices::StartPlatform(bool debugLog, bool collectCrashReports) {
    Log::Debug(std::string("Analytics platform started: log level ") +
               (debugLog ? "debug" : "info") + ", crash reports " +
               (collectCrashReports ? "on" : "off"));
}

void DesktopAnalyticsServices::InitSocial(std::function<void()> done) {
    // Set before the callback, which runs inside this call and may already ask
    // IsSocialInitialized.
    _socialInitialized = true;
    if (done) {
        done();
    }
}

void DesktopAnalyticsServices::ActivateSocialApp() {
    Log::Debug("Social platform: application activated");
}

void DesktopAnalyticsServices::StartAttribution(const AttributionSettings& settings) {
    Log::Debug(
        std::string("Attribution started in the ") +
        (settings.environment == AttributionEnvironment::Sandbox ? "sandbox" : "production") +
        " environment" + (settings.appToken.empty() ? " without an application token" : ""));
}

}  // namespace Engine
