#pragma once

// The usual set-up of a screen: a scene camera for the stage, a UI camera with the
// root canvas drawn over it, and an event system with a pointer input module.

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Events.h"
#include "platform/ui/Template.h"

namespace Engine {

struct UIRoot {
    GameObject* object = nullptr;  // the root canvas's object ("UIRoot")
    Canvas* canvas = nullptr;
    Camera* uiCamera = nullptr;     // depth 1, sees the "UI" layer, does not clear
    Camera* sceneCamera = nullptr;  // depth 0, sees every other layer, clears
};

// Creates the cameras and the root canvas as objects of the active scene.
UIRoot CreateUIRoot(World& world, Color background = Color::FromBytes(24, 26, 33));

// An event system with the mouse module (`touch`: the touch module).
EventSystem& CreateEventSystem(World& world, bool touch = false);

// Instantiates `source`: a template whose root is a canvas becomes a root of the
// active scene, any other goes under the UI root's canvas.
GameObject& ShowTemplate(World& world, const Template& source, const UIRoot& root);

}  // namespace Engine
