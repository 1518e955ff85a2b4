/*
 * Finds the installed game flow by casting the services' update provider to a component and asking
 * that component's world for the flow service.
 */
#include "ui/viewmodels/GameFlow.h"

#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Stories::UI::ViewModels {

IGameFlow* FindGameFlow(Startup::ILogicServices& services) {
    Engine::Component* hub = nullptr;
    try {
        hub = dynamic_cast<Engine::Component*>(&services.UpdateProvider());
    } catch (const std::logic_error& e) {
        Engine::Log::Error(std::string("No game flow to start the story: ") + e.what());
        return nullptr;
    }
    // A provider that is no component leaves `hub` null and ends in the same error as a missing or
    // empty service.
    auto* service = hub ? hub->GetWorld().FindService<GameFlowService>() : nullptr;
    if (!service || !service->Flow()) {
        Engine::Log::Error("No game flow to start the story: none is installed in the world");
        return nullptr;
    }
    return service->Flow();
}

}  // namespace Stories::UI::ViewModels
