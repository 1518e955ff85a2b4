#pragma once

// Pointer events: an event system per world with an input module (mouse or touch),
// pointer event records, and dispatch to handler components up the hierarchy.
//
// Each frame (BeforeUpdate) the event system runs its current input module. The
// module raycasts every pointer (front to back over UI and stage objects), sends
// enter and exit as the hovered object changes, down on press, up and click (when
// released over the pressed object) on release, and begin drag, drag, end drag
// and drop as the pointer moves past the drag threshold. A handler is a component
// that implements one of the I...Handler interfaces; an event goes to the first
// object, from the hit object up its parents, that has an enabled one.

#include <map>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Rendering.h"

namespace Engine {

class EventSystem;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

class PointerEventData {
public:
    int pointerId = -1;  // -1 the mouse; finger ids for touches
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Handle<GameObject> pointerEnter;     // the object the pointer is over
    Handle<GameObject> pointerPress;     // the object that took the press
    Handle<GameObject> rawPointerPress;  // the object under the press, handler or not
    Handle<GameObject> lastPress;
    Handle<GameObject> pointerDrag;  // the drag handler found at press
    std::vector<Handle<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool used = false;
    EventSystem* eventSystem = nullptr;

    bool IsPointerMoving() const { return SqrLength(delta) > 0; }
    void Use() { used = true; }
    GameObject* CurrentObject() const { return pointerCurrentRaycast.gameObject; }
};

// Handler interfaces: components implement the ones they need.
#define STORIES_HANDLER(Name, Method)                         \
    class Name {                                              \
    public:                                                   \
        virtual ~Name() = default;                            \
        virtual void Method(PointerEventData& eventData) = 0; \
    };
STORIES_HANDLER(IPointerEnterHandler, OnPointerEnter)
STORIES_HANDLER(IPointerExitHandler, OnPointerExit)
STORIES_HANDLER(IPointerDownHandler, OnPointerDown)
STORIES_HANDLER(IPointerUpHandler, OnPointerUp)
STORIES_HANDLER(IPointerClickHandler, OnPointerClick)
STORIES_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag)
STORIES_HANDLER(IBeginDragHandler, OnBeginDrag)
STORIES_HANDLER(IDragHandler, OnDrag)
STORIES_HANDLER(IEndDragHandler, OnEndDrag)
STORIES_HANDLER(IDropHandler, OnDrop)
STORIES_HANDLER(IScrollHandler, OnScroll)
#undef STORIES_HANDLER

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

enum class EventTriggerType : std::uint8_t {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
};

// Forwards every pointer event of its object to subscribers by kind (a component
// that handles all of them, as a generic pointer trigger does).
class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IInitializePotentialDragHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IDropHandler,
                           public IScrollHandler {
public:
    Event<PointerEventData&>& On(EventTriggerType type) { return _events[static_cast<int>(type)]; }
    void OnPointerEnter(PointerEventData& e) override { Raise(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Raise(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Raise(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Raise(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Raise(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Raise(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Raise(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Raise(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Raise(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Raise(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Raise(EventTriggerType::Scroll, e); }

private:
    void Raise(EventTriggerType type, PointerEventData& e) {
        _events[static_cast<int>(type)].Invoke(e);
    }
    Event<PointerEventData&> _events[11];
};

namespace ExecuteEvents {

// The enabled components of `target` that implement H.
template <class H>
std::vector<H*> Handlers(const GameObject& target) {
    std::vector<H*> out;
    if (!target.ActiveInHierarchy()) {
        return out;
    }
    for (const auto& c : target.Components()) {
        if (c->IsDestroyed() || !c->Enabled()) {
            continue;
        }
        if (auto* h = ComponentCast<H>(c.get())) {
            out.push_back(h);
        }
    }
    return out;
}

template <class H>
bool CanHandle(const GameObject* target) {
    return target && !Handlers<H>(*target).empty();
}

// Sends to every handler on `target`; true when there was one.
template <class H, class... M, class... A>
bool Execute(GameObject* target, void (H::*method)(M...), A&&... args) {
    if (!target) {
        return false;
    }
    auto handlers = Handlers<H>(*target);
    auto handle = target->GetHandle();
    for (H* h : handlers) {
        if (!handle) {
            break;
        }
        (h->*method)(args...);
    }
    return !handlers.empty();
}

// The first object from `root` up its parents with a handler of H.
template <class H>
GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* o = root; o; o = o->Parent()) {
        if (CanHandle<H>(o)) {
            return o;
        }
    }
    return nullptr;
}

// Sends to the first object up the hierarchy that handles it; returns that object.
template <class H, class... M, class... A>
GameObject* ExecuteHierarchy(GameObject* root, void (H::*method)(M...), A&&... args) {
    GameObject* target = GetEventHandler<H>(root);
    if (target) {
        Execute(target, method, args...);
    }
    return target;
}

}  // namespace ExecuteEvents

class BaseInputModule;

class EventSystem final : public Component {
public:
    ~EventSystem() override;
    // The first enabled event system of `world`, or null.
    static EventSystem* Current(const World& world);

    // Pixels a pressed pointer must move before a drag starts.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }

    // Whether a pointer that stands still (no move, press, release, scroll or
    // press held) is cast again every frame, so that what moves under it gets
    // its enter and exit: on by default. A world that draws nothing turns it
    // off, as hovering only changes how things look: such a frame casts no ray
    // and the pointer is over nothing until it acts again.
    bool FollowsStillPointer() const { return _followsStillPointer; }
    void SetFollowsStillPointer(bool follows) { _followsStillPointer = follows; }

    BaseInputModule* CurrentInputModule() const;
    GameObject* CurrentSelected() const { return _selected.Get(); }
    void SetSelectedGameObject(GameObject* object);

    std::vector<RaycastResult> RaycastAll(Vector2 screen) {
        return Engine::RaycastAll(GetWorld(), screen);
    }
    // Runs the current input module once (the frame hook does it every frame).
    void Tick();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _dragThreshold = 10;
    bool _followsStillPointer = true;
    Handle<GameObject> _selected;
    Handle<Component> _module;
    Subscription _hook;
};

class BaseInputModule : public Component {
public:
    virtual void Process() = 0;
    // What the module's current pointer is over (last processed pointer).
    virtual GameObject* GetRaycasted() const { return nullptr; }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}

protected:
    EventSystem* GetEventSystem() const;
    InputState& Input() const { return GetWorld().Input(); }
    // Sends exit to what the pointer leaves and enter to what it enters, up to
    // their common ancestor.
    void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
};

// The press, release, move and drag rules shared by mouse and touch; the hooks let
// derived modules change how the hit is chosen and when clicks count.
class PointerInputModule : public BaseInputModule {
public:
    static constexpr double kDoubleClickTime = 0.3;
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold,
                                bool useDragThreshold);
    GameObject* GetRaycasted() const override { return _lastRaycast.Get(); }
    const std::map<int, PointerEventData>& Pointers() const { return _pointers; }

protected:
    // The record of `id`; `created` tells whether it is new.
    PointerEventData& GetPointerData(int id, bool& created);
    void RemovePointerData(int id) { _pointers.erase(id); }
    // Raycasts the record's position and sets its current hit.
    void Raycast(PointerEventData& data);
    virtual RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);

    virtual void ProcessPress(PointerEventData& data, bool pressed, bool released);
    virtual void ProcessMove(PointerEventData& data);
    virtual void ProcessDrag(PointerEventData& data);
    // Whether a release over the pressed object sends its click.
    virtual bool ClickAllowed(const PointerEventData&) { return true; }
    // Called after a press was dispatched.
    virtual void OnPressed(PointerEventData&) {}

    double UnscaledTime() const { return GetWorld().GetTime().unscaledTime; }

    std::map<int, PointerEventData> _pointers;
    Handle<GameObject> _lastRaycast;
};

// The mouse (or, on the desktop, the primary pointer of InputState).
class MouseInputModule : public PointerInputModule {
public:
    static constexpr int kMouseId = -1;
    void Process() override;

protected:
    PointerEventData& GetMousePointerEventData(bool& pressed, bool& released);
    // The press, move, drag and scroll of the mouse record built this frame.
    void ProcessMouseEvent(PointerEventData& data, bool pressed, bool released);
    Vector2 _lastPosition{-1, -1};
};

// Touch screens: every finger is a pointer of its own.
class TouchInputModule : public PointerInputModule {
public:
    void Process() override;

protected:
    PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
    // One finger: press, then move and drag (or removal on release).
    virtual void ProcessTouch(PointerEventData& data, bool pressed, bool released);
};

}  // namespace Engine
