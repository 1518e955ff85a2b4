#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/initialize/Initializer.h"
#include "framework/startup/Services.h"
#include "platform/core/Event.h"
#include "platform/core/RemoteConfig.h"
#include "platform/core/World.h"

namespace Stories::Session {

// The game's service container for `world`: the per-frame hub and the executor
// so far; the start-up steps fill in the rest as they come.
void BuildServices(Startup::Services& services, Engine::World& world);

struct StartupOptions {
    std::string lang;          // "en", "ru" or "" for the system's language
    std::string remoteConfig;  // an http(s) address or ""
};

// The start-up steps built so far, run by the initialisation queue in the first
// frames: the localization (the run's language), the configuration (the built-in
// document through the resource service, then the append file) and its remote
// override. A step that fails ends start-up with the error logged. The window and
// every headless run start the game through this one sequence.
class GameStartup {
public:
    // `done` runs once when every step is done; `failed` once when one failed.
    GameStartup(Startup::Services& services, Engine::World& world, const StartupOptions& options,
                std::function<void()> done = nullptr, std::function<void()> failed = nullptr);
    ~GameStartup();
    GameStartup(const GameStartup&) = delete;
    GameStartup& operator=(const GameStartup&) = delete;

private:
    std::unique_ptr<Engine::RemoteConfigService> _remote;
    std::unique_ptr<Vesk::Initialize::QueueInitializer> _initializer;
    Engine::Subscription _done;
    Engine::Subscription _error;
};

}  // namespace Stories::Session
