#pragma once

#include <chrono>
#include <optional>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "platform/core/RemoteConfig.h"

namespace Stories::Startup {

// Start-up: the remote override of the configuration (an A/B test of the
// voice-acting switch). Fetches the remote values, activates them, and appends
// the text of "speechAsoundOverride" (a JSON object of configuration keys) to
// the container's configuration.
//
// A fetch that does not complete within `wait` (kFetchWait, a constant: the HTTP
// client's own bound is longer, and start-up must not sit on the loading screen
// for it) ends the task with a warning; start-up goes on with the local values,
// and a late answer is only kept for the next start. A value that does not fit
// its key stops the append with an error naming the source and the key; the keys
// before it stay applied and start-up goes on.
class InitABTesting final : public Vesk::Initialize::InitTask,
                            public Vesk::Initialize::Contexts<CreateServicesTask> {
public:
    static constexpr std::chrono::milliseconds kFetchWait{5'000};
    static constexpr std::string_view kOverrideKey = "speechAsoundOverride";

    explicit InitABTesting(Engine::RemoteConfigService& remote,
                           std::chrono::milliseconds wait = kFetchWait)
        : _remote(&remote), _wait(wait) {}
    // Makes its remote service when it runs, with its completions handed to the
    // main thread through the container's hub; the container keeps the service
    // (a late answer is still kept for the next start).
    explicit InitABTesting(Engine::RemoteConfigService::Options options,
                           std::chrono::milliseconds wait = kFetchWait)
        : _remote(nullptr), _options(std::move(options)), _wait(wait) {}

    int Weight() override { return 5; }
    void SetContext(CreateServicesTask& context) override { _services = &context.Services(); }
    using Contexts<CreateServicesTask>::SetContext;

    Engine::Routine Start(Vesk::Common::Action callback) override;

protected:
    void DoStart() override;

private:
    void OnFetched();

    Engine::RemoteConfigService* _remote;
    std::optional<Engine::RemoteConfigService::Options> _options;
    std::chrono::milliseconds _wait;
    Services* _services = nullptr;
};

// Hands the remote service's completions to the main thread through the hub's
// deferred queue (dropped once the hub is gone).
inline Engine::RemoteConfigService::Post PostThroughHub(Vesk::Common::FrameEventProvider& hub) {
    return [dispatcher = hub.GetDispatcher()](std::function<void()> action) {
        dispatcher.ExecuteOnNextUpdate(std::move(action));
    };
}

}  // namespace Stories::Startup
