#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/initialize/Initializer.h"
#include "framework/startup/Services.h"
#include "platform/core/Event.h"
#include "platform/core/World.h"

namespace Stories::Startup {

// What a run of the game may set about its start-up (the options of the window
// and of `stories play`). Everything left empty is the game's own default.
struct BootOptions {
    std::string lang;                   // "en", "ru" or "" for the system's language
    std::string remoteConfig;           // an http(s) address of remote values, or ""
    std::filesystem::path storyScheme;  // another story document, or "" for the configured one
    std::string story;                  // the story to play, or "" for the current one
    // Run once the start-up is done, right after the start-game scenario was
    // started (observers of the logic: the balance, the save file).
    std::function<void(Services&)> onDone;
    // Run as soon as the UI service is in the container, before the first window
    // (the loading screen) is shown: observers of every window of the run.
    std::function<void(Services&)> onUIReady;
    // The local notification the game is opened from (its id), or none.
    std::optional<std::int32_t> notification;
};

enum class ReloadReason { Error = 0, Language = 1 };
const char* ToString(ReloadReason reason);

// The running order of the start-up tasks and which task needs which: the 21
// tasks of the game, each a new object, with the weights that the loading
// screen's progress rises by (49 in all).
class InitData final : public Vesk::Initialize::IInitDependencies {
public:
    InitData(Engine::World& world, Services& services,
             std::weak_ptr<Vesk::Common::IProgressProvider> progress, const BootOptions& options);

    std::deque<Vesk::Initialize::InitTaskPtr>& Order() override { return _order; }
    DependencyList& Dependencies() override { return _dependencies; }

private:
    std::deque<Vesk::Initialize::InitTaskPtr> _order;
    DependencyList _dependencies;
};

// The one start-up of the process. Made by the first Entry of the first scene:
// runs the initialisation queue over the task table into a new service
// container, and when the last task is done hands the container to the
// start-game scenario on its executor. A failing task stops start-up with an
// error log "Initializations failed on <task> with message <message> ..." and
// the loading screen says that the game could not start.
//
// Ownership. The process's reloader owns the service container of each start-up
// (and the story document and saved state the container keeps). The world's
// objects refer to the container, so the owner of the world releases the
// reloader (Release) after the world is gone.
class Reloader {
public:
    ~Reloader();
    Reloader(const Reloader&) = delete;
    Reloader& operator=(const Reloader&) = delete;

    // Makes the reloader of the process over `world` and starts start-up, unless
    // one exists (then nothing happens). Returns the one that exists.
    static Reloader& Create(Engine::World& world, BootOptions options = {});
    static bool IsExist();
    // Null when there is none.
    static Reloader* Instance();
    // Starts the whole start-up again: the running queue is dropped, the first
    // scene is loaded again, and a new queue fills a new container.
    static void Reload(ReloadReason reason);
    // Drops the running initialisation queue (no done, no error).
    static void StopInit();
    // Ends the process's reloader, with its containers. Call after the world it
    // served is gone.
    static void Release();

    // Drops the running initialisation queue.
    void Dispose();

    // The container of the current start-up (filled piece by piece while it runs).
    Services& CurrentServices() { return *_services; }
    // The running queue's progress (1 once it is over).
    float Progress() const;
    bool Running() const { return _initializer != nullptr; }
    bool Finished() const { return _finished; }
    // The failure that stopped start-up: "<task> with message <message>"; empty
    // while none did.
    const std::string& Failure() const { return _failure; }

    // Raised once start-up is done, after the start-game scenario was started.
    Engine::Event<Services&>& Done() { return _done; }
    // Raised once when a task failed, with the task's name and the message.
    Engine::Event<const std::string&, const std::string&>& Failed() { return _failed; }

private:
    Reloader(Engine::World& world, BootOptions options);

    void Initialize();
    void OnInitDone(Vesk::Common::IEnvironmental* environment);
    void OnInitError(Vesk::Initialize::IInitTask& task, Vesk::Initialize::Failure failure);
    Engine::Routine Reloading();
    // The loading screen stops reading the queue's progress (and says that the
    // game could not start when `failed`).
    void LetGoOfTheLoadingScreen(bool failed);

    Engine::World* _world;
    BootOptions _options;
    // Containers of earlier start-ups stay alive until the process's reloader
    // goes: the world's kept objects may still refer to them.
    std::vector<std::unique_ptr<Services>> _retired;
    std::unique_ptr<Services> _services;
    std::shared_ptr<Vesk::Initialize::IInitializer<Vesk::Initialize::IInitTask>> _initializer;
    // Disposed initializers, freed with the reloader: one is disposed from
    // inside its own raise.
    std::vector<std::shared_ptr<Vesk::Initialize::IInitializer<Vesk::Initialize::IInitTask>>>
        _spent;
    std::string _firstScene;
    Engine::Subscription _doneSubscription;
    Engine::Subscription _errorSubscription;
    Engine::Event<Services&> _done;
    Engine::Event<const std::string&, const std::string&> _failed;
    std::string _failure;
    bool _finished = false;
};

// The component the first scene holds: makes the process's reloader when it is
// created, then destroys its own object.
class Entry final : public Engine::Component {
public:
    // Puts an Entry with these options into the active scene of `world`.
    static void Place(Engine::World& world, BootOptions options = {});

    void Awake() override;

private:
    BootOptions _options;
};

// The full name of a task's type ("Stories::Startup::InitConfigTask").
std::string TaskTypeName(const Vesk::Initialize::IInitTask& task);

}  // namespace Stories::Startup
