/*
 * Turns mouse and touch state into UI events on top of the engine's input modules. Both modules
 * choose the object under the pointer by the same rule and report taps to one InputHelper taken
 * from the world, which remembers the last object clicked. The touch module also turns two moving
 * fingers into a zoom event. InstallInputModule puts the module for the chosen kind on an event
 * system.
 */
#include "input/InputModules.h"

#include <cstdio>
#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/Geometry.h"

namespace Vesk::Input {

namespace {

std::string Text(const Vector3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buffer;
}

Vector3 Flat(Engine::Vector2 v) {
    return {v.x, v.y, 0};
}

bool OnLayer(const Engine::RaycastResult& r, int layer) {
    return r.gameObject && r.gameObject->Layer() == layer;
}

}  // namespace

std::string ZoomEventData::ToString() const {
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%g", static_cast<double>(DeltaZoom));
    return "Pos: " + Text(Position) + ", DeltaPos: " + Text(DeltaPosition) + ", DeltaZoom: " + zoom;
}

// ---- InputHelper ------------------------------------------------------------------

Engine::RaycastResult InputHelper::FindFirstRaycast(
    const std::vector<Engine::RaycastResult>& candidates) {
    // The order of the candidates matters: only the front one decides whether UI covers the scene.
    // With UI in front it wins; with a plain object in front, an Active one further back is
    // preferred to it.
    const bool uiInFront = !candidates.empty() && OnLayer(candidates.front(), Engine::Layers::UI);
    if (!uiInFront) {
        for (const auto& r : candidates) {
            if (OnLayer(r, Engine::Layers::Active)) {
                return r;
            }
        }
    }
    // Reached when UI is in front or nothing is on the Active layer. Entries without an object are
    // skipped, and an empty result means that nothing was hit.
    for (const auto& r : candidates) {
        if (r.gameObject) {
            return r;
        }
    }
    return {};
}

void InputHelper::ProcessClickOutside(Engine::PointerEventData& data, bool released) {
    // Only a release that ends no drag counts as a tap.
    if (data.dragging || !released) {
        return;
    }
    Engine::GameObject* hit = data.CurrentObject();
    // Tapping empty space, the same object or UI leaves the mark alone. After taps on A, then a
    // button, then B, it is the tap on B that tells A it was clicked outside.
    if (!hit || hit == _lastClicked.Get() || data.pointerCurrentRaycast.IsUI()) {
        return;
    }
    // Remembered first: a handler may destroy the hit object or tap again.
    Engine::Handle<Engine::GameObject> previous = std::exchange(_lastClicked, hit->GetHandle());
    // There may be no earlier object to tell, as on the first tap.
    if (Engine::GameObject* last = previous.Get()) {
        Engine::ExecuteEvents::Execute(last, &IOutsideClickHandler::OnClickedOutside, data);
    }
}

// ---- PcInputModule ------------------------------------------------------------------

Engine::RaycastResult PcInputModule::FindFirstRaycast(
    const std::vector<Engine::RaycastResult>& results) {
    return InputHelper::FindFirstRaycast(results);
}

void PcInputModule::Process() {
    bool pressed = false, released = false;
    Engine::PointerEventData& data = GetMousePointerEventData(pressed, released);
    // A click within one frame (press and release together) is neither a new
    // press for PointerDown nor a tap that moves the clicked-outside mark.
    if (pressed && !released) {
        RaisePointerDown();
    } else if (released && !pressed) {
        GetWorld().Service<InputHelper>().ProcessClickOutside(data, true);
    }
    // Runs in every case, so a click within one frame and plain movement still reach the usual
    // mouse handling.
    ProcessMouseEvent(data, pressed, released);
}

// ---- MobileInputModule ----------------------------------------------------------------

Engine::RaycastResult MobileInputModule::FindFirstRaycast(
    const std::vector<Engine::RaycastResult>& results) {
    return InputHelper::FindFirstRaycast(results);
}

bool MobileInputModule::AnyDragging() const {
    for (const auto& [id, data] : _pointers) {
        if (data.dragging) {
            return true;
        }
    }
    return false;
}

void MobileInputModule::ProcessTouch(Engine::PointerEventData& data, bool pressed, bool released) {
    // For a single finger this still holds the result of the previous poll, so the release that
    // ends a drag is not taken as a tap. The check comes before the base class handles the touch
    // and may change its data.
    if (_canClick) {
        GetWorld().Service<InputHelper>().ProcessClickOutside(data, released);
    }
    TouchInputModule::ProcessTouch(data, pressed, released);
}

void MobileInputModule::Process() {
    const auto touches = Input().Touches();  // a copy: handlers may feed input
    // With no finger down, clicking is allowed again for the next touch.
    if (touches.empty()) {
        _canClick = true;
        return;
    }
    if (touches.size() == 1) {
        bool pressed = false, released = false;
        Engine::PointerEventData& data = GetTouchPointerEventData(touches[0], pressed, released);
        ProcessTouch(data, pressed, released);
        // Set after the touch is processed, so a drag that begins now blocks taps from the next
        // poll on.
        _canClick = !AnyDragging();
        return;
    }
    // Several fingers: nothing they do clicks, until every finger is lifted.
    _canClick = false;
    std::vector<int> held;
    for (const Engine::Touch& touch : touches) {
        bool pressed = false, released = false;
        Engine::PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        // Copied before ProcessTouch, since a handler may drop the pointer and leave the reference
        // dangling.
        const int id = data.pointerId;
        ProcessTouch(data, pressed, released);
        // A finger lifted in this frame takes no part in the zoom.
        if (!released) {
            held.push_back(id);
        }
    }
    ProcessZoom(held);
}

void MobileInputModule::ProcessZoom(const std::vector<int>& pointerIds) {
    if (pointerIds.size() < 2) {
        return;
    }
    // Looked up again by id, because the handlers have run since the ids were collected. The first
    // two held fingers make the gesture; further ones are ignored.
    auto first = _pointers.find(pointerIds[0]);
    auto second = _pointers.find(pointerIds[1]);
    if (first == _pointers.end() || second == _pointers.end()) {
        return;  // dropped by a handler on the way
    }
    const Engine::PointerEventData& a = first->second;
    const Engine::PointerEventData& b = second->second;
    // Fingers resting still send no event.
    if (!a.IsPointerMoving() && !b.IsPointerMoving()) {
        return;
    }
    // Stepping back by each finger's delta gives its previous position, so no gesture state has to
    // be kept between frames.
    const Engine::Vector2 previousA = a.position - a.delta;
    const Engine::Vector2 previousB = b.position - b.delta;
    const float distance = Engine::Length(a.position - b.position);
    const float previousDistance = Engine::Length(previousA - previousB);
    const Engine::Vector2 middle = (a.position + b.position) / 2;
    const Engine::Vector2 previousMiddle = (previousA + previousB) / 2;
    const float width = Engine::Screen::Size(GetWorld()).x;

    ZoomEventData zoom;
    // Negative when the fingers spread, positive when they close. Dividing by the screen width
    // makes it a share of the screen: fingers moving from x 400 and 600 to 350 and 650 on a width
    // of 1000 give (200 - 300) / 1000 = -0.1 times the correction, with the middle unmoved at 500.
    // A width of zero gives no zoom instead of a division by zero.
    zoom.DeltaZoom = width > 0 ? (previousDistance - distance) * kZoomSpeedCorrection / width : 0;
    zoom.Position = Flat(middle);
    zoom.DeltaPosition = Flat(middle - previousMiddle);
    // The search for a handler starts at the first finger's object and goes up its parents; the
    // object under the second finger plays no part.
    Engine::ExecuteEvents::ExecuteHierarchy(a.CurrentObject(), &IZoomHandler::OnZoom, zoom);
}

// ---- Module selection ---------------------------------------------------------------

InputModuleKind InputModuleFor(Engine::RuntimePlatform platform) {
    // There is no default label; a platform outside these cases falls through to None.
    switch (platform) {
        case Engine::RuntimePlatform::LinuxPlayer:
        case Engine::RuntimePlatform::WindowsPlayer:
        case Engine::RuntimePlatform::OSXPlayer:
            return InputModuleKind::Desktop;
        case Engine::RuntimePlatform::Android:
        case Engine::RuntimePlatform::IPhonePlayer:
            return InputModuleKind::Touch;
    }
    return InputModuleKind::None;
}

const char* ToString(InputModuleKind kind) {
    switch (kind) {
        case InputModuleKind::Desktop:
            return "desktop";
        case InputModuleKind::Touch:
            return "touch";
        case InputModuleKind::None:
            return "none";
    }
    return "none";
}

Engine::BaseInputModule* InstallInputModule(Engine::EventSystem& system, InputModuleKind kind) {
    Engine::GameObject& object = system.GetGameObject();
    // Collected first and destroyed in a second loop, so that the component list is not changed
    // while it is being walked.
    std::vector<Engine::BaseInputModule*> old;
    for (const auto& c : object.Components()) {
        if (auto* module = dynamic_cast<Engine::BaseInputModule*>(c.get());
            module && !module->IsDestroyed()) {
            old.push_back(module);
        }
    }
    // Old modules go whatever the kind, so installing again replaces the module instead of adding
    // a second one.
    for (auto* module : old) {
        object.DestroyComponent(*module);
    }
    switch (kind) {
        case InputModuleKind::Desktop:
            return &object.AddComponent<PcInputModule>();
        case InputModuleKind::Touch:
            return &object.AddComponent<MobileInputModule>();
        // Leaves the event system with no pointer module, which the null result tells the caller.
        case InputModuleKind::None:
            break;
    }
    return nullptr;
}

}  // namespace Vesk::Input
