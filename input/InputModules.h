#pragma once

// The game's pointer input: a desktop (mouse) module and a touch module that keep
// the engine's pointer behaviour (press, release, click, drag, drop, enter and
// exit) and add what the stage needs on top of it:
//  - a hit rule: an object on the "Active" layer is hit even behind other stage
//    objects, but never through the UI;
//  - a two-finger zoom event for stage components (IZoomHandler);
//  - a clicked-outside event: tapping a second stage object tells the first one
//    that the player tapped elsewhere (IOutsideClickHandler);
//  - no clicks while several fingers touch or a drag runs.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Platform.h"
#include "platform/ui/Events.h"

namespace Vesk::Input {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vector3&) const = default;
};

// One step of a two-finger zoom. Position and DeltaPosition are in screen pixels
// (z = 0); DeltaZoom is positive when the fingers move together, negative when
// they move apart, in screen widths scaled by the module's correction.
struct ZoomEventData {
    Vector3 Position;
    Vector3 DeltaPosition;
    float DeltaZoom = 0;
    // "Pos: (x, y, z), DeltaPos: (x, y, z), DeltaZoom: z"
    std::string ToString() const;
};

class IZoomHandler {
public:
    virtual ~IZoomHandler() = default;
    virtual void OnZoom(ZoomEventData& eventData) = 0;
};

class IOutsideClickHandler {
public:
    virtual ~IOutsideClickHandler() = default;
    virtual void OnClickedOutside(Engine::PointerEventData& eventData) = 0;
};

// What both modules share: the hit rule and the stage object clicked last. One
// per world (World::Service), so the mouse and touch modules of a world agree on
// the last clicked object.
class InputHelper {
public:
    // Over the raycast results sorted front to back: the first object on the
    // "Active" layer, unless the frontmost result is on the "UI" layer; else the
    // first result with an object; else an empty hit.
    static Engine::RaycastResult FindFirstRaycast(
        const std::vector<Engine::RaycastResult>& candidates);

    // For releases that are no drag: a release on a stage object other than the
    // one clicked last sends that one OnClickedOutside and becomes the last
    // clicked. Releases on nothing, on the UI or on the last clicked object change
    // nothing.
    void ProcessClickOutside(Engine::PointerEventData& data, bool released);

    Engine::GameObject* LastClicked() const { return _lastClicked.Get(); }

private:
    Engine::Handle<Engine::GameObject> _lastClicked;
};

// What the game's modules add to the engine's pointer modules: the PointerDown
// event, raised on every press a module processes.
class InputModule {
public:
    virtual ~InputModule() = default;
    [[nodiscard]] Engine::Subscription AddPointerDown(std::function<void()> handler) {
        return _pointerDown.Subscribe(std::move(handler));
    }
    static bool ShouldStartDrag(Engine::Vector2 pressPos, Engine::Vector2 currentPos,
                                float threshold, bool useDragThreshold) {
        return Engine::PointerInputModule::ShouldStartDrag(pressPos, currentPos, threshold,
                                                           useDragThreshold);
    }

protected:
    void RaisePointerDown() { _pointerDown.Invoke(); }

private:
    Engine::Event<> _pointerDown;
};

// The mouse on the desktop: the engine's mouse processing with the hit rule, the
// PointerDown event on a press and the clicked-outside check on a release (a
// press and release within one frame does neither).
class PcInputModule final : public Engine::MouseInputModule, public InputModule {
public:
    void Process() override;

protected:
    Engine::RaycastResult FindFirstRaycast(
        const std::vector<Engine::RaycastResult>& results) override;
};

// Touch screens: every finger is a pointer; a tap clicks only while one finger is
// down and no drag runs, and two fingers zoom.
class MobileInputModule final : public Engine::TouchInputModule, public InputModule {
public:
    static constexpr float kZoomSpeedCorrection = 1.2f;

    void Process() override;
    bool CanClick() const { return _canClick; }

protected:
    Engine::RaycastResult FindFirstRaycast(
        const std::vector<Engine::RaycastResult>& results) override;
    void ProcessTouch(Engine::PointerEventData& data, bool pressed, bool released) override;
    bool ClickAllowed(const Engine::PointerEventData&) override { return _canClick; }
    void OnPressed(Engine::PointerEventData&) override { RaisePointerDown(); }

private:
    bool AnyDragging() const;
    // Over the records of the fingers still down: the first two zoom.
    void ProcessZoom(const std::vector<int>& pointerIds);

    bool _canClick = false;
};

enum class InputModuleKind { Desktop, Touch, None };

// Which module a platform gets: the desktop module on every desktop system, the
// touch module on phones.
InputModuleKind InputModuleFor(Engine::RuntimePlatform platform);
const char* ToString(InputModuleKind kind);

// Replaces the pointer modules of `system` (the engine's or an earlier one of
// ours) with the one `kind` names; null for None. The new module takes over from
// the next frame's processing on.
Engine::BaseInputModule* InstallInputModule(Engine::EventSystem& system, InputModuleKind kind);

}  // namespace Vesk::Input
