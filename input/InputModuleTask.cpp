/*
 * Prepares input in a single pass: it finds or makes the event system, gives it the platform's
 * pointer module, then registers the back button handler and reports completion.
 */
#include "input/InputModuleTask.h"

#include <memory>
#include <string>

#include "input/SystemButtonsInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Stories::Logic::Input {

void InputModuleTask::DoStart() {
    auto& services = Container();
    auto& world = World();
    Engine::EventSystem* system = Engine::EventSystem::Current(world);
    if (!system) {
        Engine::GameObject& object = world.CreateObject("EventSystem");
        // Without this, loading another scene would destroy the object along with the module
        // installed on it below.
        world.DontDestroyOnLoad(object);
        system = &object.AddComponent<Engine::EventSystem>();
    }
    const auto kind = Vesk::Input::InputModuleFor(_platform);
    Vesk::Input::InstallInputModule(*system, kind);
    Engine::Log::Debug(std::string("Input: the ") + Vesk::Input::ToString(kind) +
                       " pointer module on " + Engine::ToString(_platform));
    services.SetBackButtonHandler(std::make_unique<SystemButtonsInput>(
        services.UpdateProvider(), services.SceneController(), services.UI(), world));
    // Comes last, so the handler is registered before the task reports itself done.
    Done();
}

}  // namespace Stories::Logic::Input
