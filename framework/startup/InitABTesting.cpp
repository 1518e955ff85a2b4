/*
 * Merges a remotely fetched configuration text into the container's configuration, with a limit on
 * how long it waits. Start runs DoStart, which sends the fetch, then looks once a frame whether
 * the task is finished. The answer arrives in OnFetched, which applies the text and marks the task
 * done. Whichever comes first, answer or deadline, finishes the task, and a later answer changes
 * nothing in this start.
 */
#include "framework/startup/InitABTesting.h"

#include "framework/startup/StartupLog.h"

namespace Stories::Startup {

void InitABTesting::DoStart() {
    if (_services == nullptr) {
        throw std::logic_error("InitABTesting needs the service container as its context");
    }
    if (_remote == nullptr && _options) {
        auto* hub = dynamic_cast<Vesk::Common::FrameEventProvider*>(&_services->UpdateProvider());
        if (hub == nullptr) {
            throw std::logic_error("InitABTesting: the update provider is not the frame hub");
        }
        auto remote = std::make_shared<Engine::RemoteConfigService>(std::move(*_options),
                                                                    PostThroughHub(*hub));
        _options.reset();
        // Taken before the owner is moved into the container, which keeps the service alive after
        // this task is gone.
        _remote = remote.get();
        _services->KeepAlive(std::move(remote));
    }
    if (_remote == nullptr) {
        throw std::logic_error("InitABTesting has no remote configuration service");
    }
    // Held weakly because the answer may come after the task is destroyed. The fetch status is not
    // looked at.
    std::weak_ptr<IInitTask> weak = weak_from_this();
    _remote->FetchAsync(std::chrono::seconds(0), [weak](Engine::RemoteConfigService::FetchStatus) {
        if (auto self = weak.lock()) {
            static_cast<InitABTesting&>(*self).OnFetched();
        }
    });
}

void InitABTesting::OnFetched() {
    if (IsDone()) {
        LogDebug("REMOTE CONFIG answered after start-up went on; kept for the next start");
        return;
    }
    _remote->Activate();
    std::string text = _remote->GetString(kOverrideKey);
    LogDebug("REMOTE CONFIG --------- activated:   " + text);
    if (!text.empty()) {
        LogDebug("REMOTE CONFIG appended");
        // Edits a copy, since Config() is read-only; SetConfig stores it even after a partial
        // append.
        Configuration::Config config = _services->Config();
        try {
            config.AppendConfig(text, "remote configuration \"" + std::string(kOverrideKey) + "\"");
        } catch (const Configuration::ConfigError& e) {
            // The keys before the bad one stay applied, as with the append file.
            LogError(std::string("REMOTE CONFIG append stopped: ") + e.what());
        }
        _services->SetConfig(std::move(config));
    }
    Done();
}

Engine::Routine InitABTesting::Start(Vesk::Common::Action callback) {
    // Keeps the task alive in the coroutine frame across the waits between frames.
    auto self = weak_from_this().lock();
    try {
        DoStart();
    } catch (...) {
        Fail(std::current_exception());
    }
    const auto deadline = std::chrono::steady_clock::now() + _wait;
    for (;;) {
        if (Progress() >= 1) {
            if (callback) {
                callback();
            }
            co_return;
        }
        // Tested after Progress, so an answer already in by this pass wins over the deadline.
        // After Done, the next pass runs the callback.
        if (std::chrono::steady_clock::now() >= deadline) {
            LogWarning("REMOTE CONFIG no answer within " + std::to_string(_wait.count()) +
                       " ms; start-up goes on with the local configuration");
            Done();
            continue;
        }
        co_await Engine::EndOfFrame{};
    }
}

}  // namespace Stories::Startup
