#pragma once

#include "framework/startup/CreateServicesTask.h"
#include "input/InputModules.h"
#include "platform/core/Platform.h"

namespace Engine {
class World;
}

namespace Stories::Logic::Input {

// Start-up: the pointer input and the back button. Puts the game's pointer module
// on the scene's event system in place of the engine's (the desktop module on
// every desktop system, the touch module on phones; an event system is made when
// the scene has none), then puts the system back button handler, over the hub,
// the scene controller and the UI service, into the container.
class InputModuleTask final : public Vesk::Initialize::InitTask,
                              public Vesk::Initialize::Contexts<Startup::CreateServicesTask> {
public:
    explicit InputModuleTask(Engine::World& world,
                             Engine::RuntimePlatform platform = Engine::Platform())
        : _world(&world), _platform(platform) {}

    int Weight() override { return 1; }
    void SetContext(Startup::CreateServicesTask& context) override {
        _services = &context.Services();
    }
    using Contexts<Startup::CreateServicesTask>::SetContext;

protected:
    void DoStart() override;

private:
    Engine::World* _world;
    Engine::RuntimePlatform _platform;
    Startup::Services* _services = nullptr;
};

}  // namespace Stories::Logic::Input
