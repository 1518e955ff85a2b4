#pragma once

#include "framework/startup/ServicesTask.h"
#include "input/InputModules.h"
#include "platform/core/Platform.h"

namespace Stories::Logic::Input {

// Start-up: the pointer input and the back button. Puts the game's pointer module
// on the scene's event system in place of the engine's (the desktop module on
// every desktop system, the touch module on phones; an event system is made when
// the scene has none), then puts the system back button handler, over the hub,
// the scene controller and the UI service, into the container.
class InputModuleTask final : public Startup::ServicesTask {
public:
    explicit InputModuleTask(Engine::World& world,
                             Engine::RuntimePlatform platform = Engine::Platform())
        : Startup::ServicesTask("InputModuleTask", world), _platform(platform) {}

protected:
    void DoStart() override;

private:
    Engine::RuntimePlatform _platform;
};

}  // namespace Stories::Logic::Input
