#pragma once

// The template kinds of the windows and of the window stack: "UIViewSettings",
// "ShowAnimator", "UIContainer", "UICloser", "UIButtonPressed", "LocalizedText", and one window
// kind per row of the window table, named after its class ("DialogView",
// "LoadingScreen", ...). A world that instantiates window templates registers
// them first.

namespace Engine {
class ComponentRegistry;
class World;
}  // namespace Engine

namespace Stories::UI {

void RegisterWindowKinds(Engine::ComponentRegistry& registry);
void RegisterWindowKinds(Engine::World& world);

}  // namespace Stories::UI
