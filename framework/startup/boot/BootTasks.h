#pragma once

// The start-up tasks of the windows and the stage: the UI service with the
// loading screen shown, and the scene initializer with the scene controller.

#include <functional>
#include <memory>

#include "framework/common/Interfaces.h"
#include "framework/initialize/InitTask.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/ServicesTask.h"
#include "framework/startup/StartupTasks.h"

namespace Engine {
class World;
}

namespace Stories::Startup {

// The UI service over the game's window table, under the UI root of the world
// (made when the scene has none), with the hub and the container; gives the
// loading screen's view model the running initialisation queue as its progress
// source and shows the loading screen.
class InitUITask final : public HubTask {
public:
    // `uiReady` (may be empty) runs once the UI service is in the container,
    // before the loading screen is shown.
    InitUITask(Engine::World& world, std::weak_ptr<Vesk::Common::IProgressProvider> progress,
               std::function<void(Services&)> uiReady = {})
        : HubTask("InitUITask", world),
          _progress(std::move(progress)),
          _uiReady(std::move(uiReady)) {}

    int Weight() override { return 5; }

protected:
    void DoStart() override;

private:
    std::weak_ptr<Vesk::Common::IProgressProvider> _progress;
    std::function<void(Services&)> _uiReady;
};

// The scene initializer over the container's resource service, with the hub as
// its routine host and the container as the view services of the game scenes it
// initializes, the stage's component kinds registered with the world; and a new
// scene controller.
class InitSceneInitializerTask final : public ServicesTask {
public:
    explicit InitSceneInitializerTask(Engine::World& world)
        : ServicesTask("InitSceneInitializerTask", world) {}

protected:
    void DoStart() override;
};

}  // namespace Stories::Startup
