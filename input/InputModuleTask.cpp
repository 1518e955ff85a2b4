#include "input/InputModuleTask.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "input/SystemButtonsInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Stories::Logic::Input {

void InputModuleTask::DoStart() {
    if (!_services) {
        throw std::logic_error("InputModuleTask: no service container (CreateServicesTask)");
    }
    Engine::EventSystem* system = Engine::EventSystem::Current(*_world);
    if (!system) {
        Engine::GameObject& object = _world->CreateObject("EventSystem");
        _world->DontDestroyOnLoad(object);
        system = &object.AddComponent<Engine::EventSystem>();
    }
    const auto kind = Vesk::Input::InputModuleFor(_platform);
    Vesk::Input::InstallInputModule(*system, kind);
    Engine::Log::Debug(std::string("Input: the ") + Vesk::Input::ToString(kind) +
                       " pointer module on " + Engine::ToString(_platform));
    _services->SetBackButtonHandler(std::make_unique<SystemButtonsInput>(
        _services->UpdateProvider(), _services->SceneController(), _services->UI(), *_world));
    Done();
}

}  // namespace Stories::Logic::Input
