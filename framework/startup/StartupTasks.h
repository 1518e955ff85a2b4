#pragma once

// The start-up tasks of the container's own services: the hub and the logger,
// the cameras, the device, the story document, the saved state and the logic
// over them, and the executor (the sleep and notification tasks are the device
// services' own, in device/). Each fills its part of the container; the tasks that read
// another task's result take that task as a context.

#include <filesystem>
#include <memory>
#include <string>

#include "device/CameraService.h"
#include "device/IDeviceProvider.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/initialize/InitTask.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/ServicesTask.h"
#include "logic/GameState.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "scheme/StoryScheme.h"

namespace Engine {
class Camera;
}  // namespace Engine

namespace Stories::Startup {

// The hub of the frame: keeps the screen awake, installs the framework logger
// (to the engine's log), makes the scene object "UpdateProvider" with the
// per-frame hub, and puts the hub into the container.
class InitComponentsTask final : public ServicesTask {
public:
    explicit InitComponentsTask(Engine::World& world) : ServicesTask("InitComponentsTask", world) {}

    // Null until the task has run.
    Vesk::Common::FrameEventProvider* UpdateProvider() const { return _updateProvider; }

protected:
    void DoStart() override;

private:
    Vesk::Common::FrameEventProvider* _updateProvider = nullptr;
};

// A start-up task that reads the service container and the hub of the frame
// that InitComponentsTask made.
class HubTask : public ServicesTaskOf<InitComponentsTask> {
public:
    void SetContext(InitComponentsTask& context) override { _components = &context; }
    using ServicesTaskOf<InitComponentsTask>::SetContext;

protected:
    using ServicesTaskOf<InitComponentsTask>::ServicesTaskOf;

    // The hub; null while InitComponentsTask has not run, or was not given.
    Vesk::Common::FrameEventProvider* MadeHub() const {
        return _components ? _components->UpdateProvider() : nullptr;
    }
    // The hub; std::logic_error "<task> runs before the hub is made" without it.
    Vesk::Common::FrameEventProvider& Hub() const;

private:
    InitComponentsTask* _components = nullptr;
};

// The camera service over the first camera found in the scene.
class InitCameraTask final : public ServicesTask {
public:
    explicit InitCameraTask(Engine::World& world) : ServicesTask("InitCameraTask", world) {}

protected:
    void DoStart() override;
};

// What the device tells the game (the media volume): the provider of the
// platform the game runs on.
class InitDeviceProviderTask final : public Vesk::Initialize::InitTask {
public:
    int Weight() override { return 1; }
    // Null until the task has run.
    const std::shared_ptr<Device::IDeviceProvider>& DeviceProvider() const { return _device; }

protected:
    void DoStart() override;

private:
    std::shared_ptr<Device::IDeviceProvider> _device;
};

// Where the story document comes from: the configuration's
// "gameSettingsPathes" entry "Flexible" through the resource service, or a file
// given for the run (a tester's own document).
class LoadGameSettingsTask final : public ServicesTask {
public:
    static constexpr std::string_view kDocumentKey = "Flexible";

    explicit LoadGameSettingsTask(std::filesystem::path documentFile = {})
        : ServicesTask("LoadGameSettingsTask"), _file(std::move(documentFile)) {}

    int Weight() override { return 5; }

    // The story document; null until the task is done. Shared with the container,
    // which keeps it for the logic that reads it.
    const std::shared_ptr<Logic::Settings::GameSettings>& Settings() const { return _settings; }

protected:
    void DoStart() override;

private:
    std::filesystem::path _file;
    std::shared_ptr<Logic::Settings::GameSettings> _settings;
};

// The saved state of the persistent data folder (a damaged file is moved aside
// and the backup or a fresh state taken, as the save file's loader does).
class LoadGameStateTask final : public ServicesTask {
public:
    explicit LoadGameStateTask(std::filesystem::path folder)
        : ServicesTask("LoadGameStateTask"), _folder(std::move(folder)) {}

    int Weight() override { return 5; }

    const std::shared_ptr<Logic::StaticGameState>& State() const { return _state; }

protected:
    void DoStart() override;

private:
    std::filesystem::path _folder;
    std::shared_ptr<Logic::StaticGameState> _state;
};

// The logic over the saved state and the story document, for the story of the
// preference "currentStory" (the configuration's default story when none is
// kept, or when the kept one is not in the document any more), or the story
// given for the run; the container wraps it in the logic facade.
class InitLogicTask final : public Vesk::Initialize::InitTask,
                            public Vesk::Initialize::Contexts<CreateServicesTask, LoadGameStateTask,
                                                              LoadGameSettingsTask> {
public:
    InitLogicTask(Engine::World& world, std::filesystem::path folder, std::string story = {})
        : _world(&world), _folder(std::move(folder)), _story(std::move(story)) {}

    int Weight() override { return 1; }
    void SetContext(CreateServicesTask& context) override { _services = &context.Services(); }
    void SetContext(LoadGameStateTask& context) override { _stateTask = &context; }
    void SetContext(LoadGameSettingsTask& context) override { _settingsTask = &context; }
    using Contexts<CreateServicesTask, LoadGameStateTask, LoadGameSettingsTask>::SetContext;

protected:
    void DoStart() override;

private:
    Engine::World* _world;
    std::filesystem::path _folder;
    std::string _story;
    Services* _services = nullptr;
    LoadGameStateTask* _stateTask = nullptr;
    LoadGameSettingsTask* _settingsTask = nullptr;
};

// Writes the progress not yet on disk when the game goes to the background,
// loses the focus or quits (the window's close button quits), so that the
// player's last steps are never lost. Made by InitLogicTask on an object kept
// across scene loads.
class SavePendingOnLeave final : public Engine::Component {
public:
    void Init(Services& services);
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override { _quitting.Reset(); }
    // Writes the pending progress now; a failure to write is logged.
    void Flush(const char* why);

private:
    Services* _services = nullptr;
    Engine::Subscription _quitting;
};

// The configuration's "predefinedName" over the player's name.
class OverrideGameStateTask final
    : public Vesk::Initialize::InitTask,
      public Vesk::Initialize::Contexts<CreateServicesTask, LoadGameStateTask> {
public:
    int Weight() override { return 5; }
    void SetContext(CreateServicesTask& context) override { _services = &context.Services(); }
    void SetContext(LoadGameStateTask& context) override { _stateTask = &context; }
    using Contexts<CreateServicesTask, LoadGameStateTask>::SetContext;

protected:
    void DoStart() override;

private:
    Services* _services = nullptr;
    LoadGameStateTask* _stateTask = nullptr;
};

// The one executor, on the hub, with the container as the environment of every
// scenario. It is the queue's environment provider: the queue's Done carries the
// container.
class InitExecutionTask final : public HubTask,
                                public Vesk::Common::IDataProvider<Vesk::Common::IEnvironmental> {
public:
    InitExecutionTask() : HubTask("InitExecutionTask") {}

    Vesk::Common::IEnvironmental& Data() override;

protected:
    void DoStart() override;
};

}  // namespace Stories::Startup
