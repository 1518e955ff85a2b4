#pragma once

// Walking what is visible: drawing the world through a painter, and raycasting a
// screen position against the same tree in the opposite order. Both walks share
// the placement rules, so what is hit is what is drawn there.
//
// Drawing order: cameras by ascending depth, each drawing the stage sprites of the
// layers it sees (ascending sorting order, ties in hierarchy order) and then the
// canvases attached to it (ascending sorting order); overlay canvases come last.
// Inside a canvas, siblings draw in sibling order, children over their parent.

#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"

namespace Engine {

class Painter;
class Canvas;
class Camera;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Canvas* canvas = nullptr;  // for UI hits
    Camera* camera = nullptr;  // for stage hits, or the canvas's camera
    Vector2 screenPosition;
    Vector2 worldPosition;  // canvas units for UI hits, stage units for stage hits
    int sortingOrder = 0;
    int index = 0;  // position in the front-to-back list
    bool IsUI() const { return canvas != nullptr; }
};

// Draws every canvas and camera of `world`. Clears with the first clearing camera's
// background (black without one).
void RenderWorld(World& world, Painter& painter);

// Everything under `screen` (pixels, origin bottom left), front to back.
std::vector<RaycastResult> RaycastAll(World& world, Vector2 screen);

// Helpers for pointer handlers: a screen point in a canvas, and in the frame of an
// object's rectangle (comparable with its LocalRect()). None when the object is in
// no canvas and no camera shows the stage.
Vector2 ScreenToCanvas(const Canvas& canvas, Vector2 screen);
class RectTransform;
std::optional<Vector2> ScreenToLocal(const RectTransform& rect, Vector2 screen);

}  // namespace Engine
