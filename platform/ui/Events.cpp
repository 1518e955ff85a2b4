/*
 * Turns mouse and touch input into pointer, drag, scroll and selection events on game objects. In
 * the BeforeUpdate phase the current EventSystem picks the first active input module on its own
 * object and lets it process the frame. The module fills a PointerEventData for the mouse or for
 * each finger, finds the object under it, then handles the press before movement and dragging.
 * That record carries press, drag, hover and click state between frames, so each step depends on
 * what earlier ones left in it.
 */
#include "platform/ui/Events.h"

#include <algorithm>

#include "platform/ui/ComponentLists.h"

namespace Engine {

namespace {

bool Contains(const std::vector<Handle<GameObject>>& list, const GameObject* o) {
    return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.Get() == o; });
}
}  // namespace

// ---- EventSystem ----------------------------------------------------------------

EventSystem::~EventSystem() {
    ComponentLists::Forget(GetWorld(), this);
}

EventSystem* EventSystem::Current(const World& world) {
    if (const auto* lists = ComponentLists::Find(world)) {
        for (EventSystem* s : lists->List<EventSystem>()) {
            if (s->IsActiveAndEnabled()) {
                return s;
            }
        }
    }
    return nullptr;
}

void EventSystem::OnEnable() {
    ComponentLists::Of(GetWorld()).Add(this);
    _hook = GetWorld().AddFrameHook(FramePhase::BeforeUpdate, [this] {
        // Each enabled system has its own hook, so this check lets only the current one tick.
        // Without it, one press could be handled several times in a frame.
        if (Current(GetWorld()) == this) {
            Tick();
        }
    });
}

void EventSystem::OnDisable() {
    ComponentLists::Of(GetWorld()).Remove(this);
    _hook.Reset();
}

BaseInputModule* EventSystem::CurrentInputModule() const {
    // Tick stores only BaseInputModule handles in _module, which is what makes the static_cast
    // valid.
    return static_cast<BaseInputModule*>(_module.Get());
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = _selected.Get();
    if (old == object) {
        return;
    }
    // Stored before any handler runs, because OnDeselect may itself select something. If B
    // replaces A and A's OnDeselect selects C, the nested call deselects B and selects C, and the
    // check below then skips OnSelect for B.
    _selected = object ? object->GetHandle() : Handle<GameObject>();
    if (old) {
        ExecuteEvents::Execute(old, &IDeselectHandler::OnDeselect);
    }
    if (object && _selected.Get() == object) {
        ExecuteEvents::Execute(object, &ISelectHandler::OnSelect);
    }
}

void EventSystem::Tick() {
    BaseInputModule* module = nullptr;
    for (const auto& c : GetGameObject().Components()) {
        if (auto* m = ComponentCast<BaseInputModule>(c.get()); m && m->IsActiveAndEnabled()) {
            module = m;
            break;
        }
    }
    BaseInputModule* current = CurrentInputModule();
    if (module != current) {
        // The old module is deactivated before the new one is activated, and also when no active
        // module is left to replace it.
        if (current) {
            current->DeactivateModule();
        }
        _module = module ? module->GetHandle() : Handle<Component>();
        if (module) {
            module->ActivateModule();
        }
    }
    if (module) {
        module->Process();
    }
}

// ---- BaseInputModule --------------------------------------------------------------

EventSystem* BaseInputModule::GetEventSystem() const {
    // A system on the module's own object wins, whether or not it is enabled.
    if (auto* own = GetGameObject().GetComponent<EventSystem>()) {
        return own;
    }
    return EventSystem::Current(GetWorld());
}

// Sends exits from the old object upwards, then enters from the top down to the new one, leaving
// shared ancestors alone. Moving from Row in Panel/List/Row to Button in Panel/Button exits Row
// and List, then enters Button.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    GameObject* oldEnter = data.pointerEnter.Get();
    if (!newEnter || !oldEnter) {
        // Leaving everything (or entering from nothing): exit every hovered object.
        for (auto it = data.hovered.rbegin(); it != data.hovered.rend(); ++it) {
            ExecuteEvents::Execute(it->Get(), &IPointerExitHandler::OnPointerExit, data);
        }
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
    }
    if (oldEnter == newEnter && newEnter) {
        return;
    }
    // The nearest ancestor both share stays entered.
    GameObject* common = nullptr;
    if (oldEnter) {
        for (GameObject* o = newEnter; o; o = o->Parent()) {
            // Walking up from the new object makes the first match the deepest shared one. If the
            // new object lies below the old, nothing exits; if it lies above, nothing enters.
            if (o == oldEnter || oldEnter->IsChildOf(*o)) {
                common = o;
                break;
            }
        }
        for (GameObject* o = oldEnter; o && o != common; o = o->Parent()) {
            ExecuteEvents::Execute(o, &IPointerExitHandler::OnPointerExit, data);
            std::erase_if(data.hovered, [&](const auto& h) { return h.Get() == o || !h; });
        }
    }
    data.pointerEnter = newEnter->GetHandle();
    // The walk goes from child to parent but parents must be entered first, so the path is
    // collected and replayed backwards.
    std::vector<GameObject*> entering;
    for (GameObject* o = newEnter; o && o != common; o = o->Parent()) {
        entering.push_back(o);
    }
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        GameObject* o = *it;
        if (!Contains(data.hovered, o)) {
            data.hovered.push_back(o->GetHandle());
        }
        ExecuteEvents::Execute(o, &IPointerEnterHandler::OnPointerEnter, data);
    }
}

// ---- PointerInputModule ---------------------------------------------------------------

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold,
                                         bool useDragThreshold) {
    if (!useDragThreshold) {
        return true;
    }
    // Comparing squares avoids a square root. With a threshold of 10, a move of (6, 8) gives 100
    // >= 100 and starts the drag.
    return SqrLength(pressPos - currentPos) >= threshold * threshold;
}

PointerEventData& PointerInputModule::GetPointerData(int id, bool& created) {
    auto it = _pointers.find(id);
    created = it == _pointers.end();
    if (created) {
        it = _pointers.emplace(id, PointerEventData{}).first;
        it->second.pointerId = id;
    }
    // Set on each call, as the current system can change during the record's life.
    it->second.eventSystem = GetEventSystem();
    return it->second;
}

RaycastResult PointerInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const auto& r : results) {
        if (r.gameObject) {
            return r;
        }
    }
    return {};
}

void PointerInputModule::Raycast(PointerEventData& data) {
    auto results = RaycastAll(GetWorld(), data.position);
    data.pointerCurrentRaycast = FindFirstRaycast(results);
    GameObject* hit = data.pointerCurrentRaycast.gameObject;
    _lastRaycast = hit ? hit->GetHandle() : Handle<GameObject>();
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.CurrentObject());
}

void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    GameObject* current = data.CurrentObject();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {};
        data.dragging = false;
        // Reset before OnInitializePotentialDrag runs below, so a change made there lasts for this
        // press only.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Pressing outside the selected object, or on nothing, clears the selection. This comes
        // before OnPointerDown, so a selection made by that handler survives.
        if (EventSystem* es = GetEventSystem();
            es && current && es->CurrentSelected() &&
            ExecuteEvents::GetEventHandler<ISelectHandler>(current) != es->CurrentSelected()) {
            es->SetSelectedGameObject(nullptr);
        } else if (es && !current) {
            es->SetSelectedGameObject(nullptr);
        }
        if (data.pointerEnter.Get() != current) {
            HandlePointerExitAndEnter(data, current);
        }
        GameObject* press =
            ExecuteEvents::ExecuteHierarchy(current, &IPointerDownHandler::OnPointerDown, data);
        // An object that handles clicks but not OnPointerDown must still become the press target,
        // or the release could not click it.
        if (!press) {
            press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        }
        double now = UnscaledTime();
        // Counts presses on the same object, each less than kDoubleClickTime after the one before,
        // so a quick third press gives 3.
        if (press && press == data.lastPress.Get() && now - data.clickTime < kDoubleClickTime) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.clickTime = now;
        data.pointerPress = press ? press->GetHandle() : Handle<GameObject>();
        data.rawPointerPress = current ? current->GetHandle() : Handle<GameObject>();
        if (press) {
            data.lastPress = press->GetHandle();
        }
        GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
        data.pointerDrag = drag ? drag->GetHandle() : Handle<GameObject>();
        if (drag) {
            ExecuteEvents::Execute(
                drag, &IInitializePotentialDragHandler::OnInitializePotentialDrag, data);
        }
        OnPressed(data);
    }
    // Not an else: a press and a release in the same frame run both blocks.
    if (released) {
        GameObject* press = data.pointerPress.Get();
        ExecuteEvents::Execute(press, &IPointerUpHandler::OnPointerUp, data);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        // A click needs the release to lead to the same click handler as the press. The drop is
        // tried only when this test fails, not when ClickAllowed returns false.
        if (press && press == clickHandler && data.eligibleForClick) {
            if (ClickAllowed(data)) {
                ExecuteEvents::Execute(press, &IPointerClickHandler::OnPointerClick, data);
            }
        } else if (data.pointerDrag && data.dragging) {
            // OnDrop comes before OnEndDrag, while pointerDrag still names the dragged object for
            // the receiver.
            ExecuteEvents::ExecuteHierarchy(current, &IDropHandler::OnDrop, data);
        }
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
        if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging) {
            ExecuteEvents::Execute(drag, &IEndDragHandler::OnEndDrag, data);
        }
        data.dragging = false;
        data.pointerDrag.Reset();
        if (current != data.pointerEnter.Get()) {
            // Going through null exits every hovered object and then enters the whole new path,
            // shared ancestors included.
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, current);
        }
    }
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!data.IsPointerMoving() || !drag) {
        return;
    }
    if (!data.dragging) {
        EventSystem* es = GetEventSystem();
        float threshold = es ? es->DragThreshold() : 10;
        // Measured from the press position, not the last frame, so slow movement adds up until it
        // reaches the threshold.
        if (!ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
            return;
        }
        ExecuteEvents::Execute(drag, &IBeginDragHandler::OnBeginDrag, data);
        data.dragging = true;
    }
    if (data.dragging) {
        // When the drag belongs to another object, the pressed one gets OnPointerUp now and loses
        // its click. If both are the same object, the press is kept.
        if (GameObject* press = data.pointerPress.Get(); press && press != drag) {
            ExecuteEvents::Execute(press, &IPointerUpHandler::OnPointerUp, data);
            data.eligibleForClick = false;
            data.pointerPress.Reset();
            data.rawPointerPress.Reset();
        }
        // Read again, because the handlers called above may have changed it.
        if (GameObject* d = data.pointerDrag.Get()) {
            ExecuteEvents::Execute(d, &IDragHandler::OnDrag, data);
        }
    }
}

// ---- MouseInputModule -------------------------------------------------------------

PointerEventData& MouseInputModule::GetMousePointerEventData(bool& pressed, bool& released) {
    bool created = false;
    PointerEventData& data = GetPointerData(kMouseId, created);
    Vector2 pos = Input().PointerPosition();
    // A negative x in _lastPosition counts as having no earlier position, so delta stays zero
    // instead of jumping.
    const bool moved = created || _lastPosition.x < 0 || !(pos == _lastPosition);
    data.delta = created || _lastPosition.x < 0 ? Vector2{} : pos - _lastPosition;
    _lastPosition = pos;
    data.position = pos;
    data.button = PointerButton::Left;
    data.scrollDelta = {0, Input().ScrollDelta()};
    data.used = false;
    pressed = Input().PointerWentDown();
    released = Input().PointerWentUp();
    const EventSystem* events = GetEventSystem();
    // An unfinished press or drag keeps the raycast going even for a still mouse, since the
    // release needs the object under the pointer.
    const bool still = !moved && !pressed && !released && data.scrollDelta.y == 0 &&
                       !Input().PointerHeld() && !data.pointerPress && !data.pointerDrag;
    if (still && events && !events->FollowsStillPointer()) {
        data.pointerCurrentRaycast = {};
        _lastRaycast = {};
    } else {
        Raycast(data);
    }
    return data;
}

void MouseInputModule::Process() {
    bool pressed = false, released = false;
    PointerEventData& data = GetMousePointerEventData(pressed, released);
    ProcessMouseEvent(data, pressed, released);
}

void MouseInputModule::ProcessMouseEvent(PointerEventData& data, bool pressed, bool released) {
    // Press handling comes first, so a release has already ended the drag and no OnDrag follows
    // OnEndDrag.
    ProcessPress(data, pressed, released);
    ProcessMove(data);
    ProcessDrag(data);
    if (data.scrollDelta.y != 0) {
        ExecuteEvents::ExecuteHierarchy(data.CurrentObject(), &IScrollHandler::OnScroll, data);
    }
}

// ---- TouchInputModule ----------------------------------------------------------------

PointerEventData& TouchInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                             bool& released) {
    bool created = false;
    PointerEventData& data = GetPointerData(static_cast<int>(touch.fingerId), created);
    data.used = false;
    // A finger first seen in a later phase still counts as pressed, so it does not miss its press
    // events.
    pressed = created || touch.phase == TouchPhase::Began;
    released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    // Needs the old position, so it comes before the overwrite: (100, 50) to (104, 53) gives (4,
    // 3).
    data.delta = pressed ? Vector2{} : touch.position - data.position;
    data.position = touch.position;
    data.button = PointerButton::Left;
    Raycast(data);
    return data;
}

void TouchInputModule::ProcessTouch(PointerEventData& data, bool pressed, bool released) {
    ProcessPress(data, pressed, released);
    if (released) {
        // A lifted finger hovers over nothing, so its entered objects are exited before the record
        // is removed. The return keeps the later steps off that record.
        HandlePointerExitAndEnter(data, nullptr);
        RemovePointerData(data.pointerId);
        return;
    }
    ProcessMove(data);
    ProcessDrag(data);
}

void TouchInputModule::Process() {
    auto touches = Input().Touches();  // a copy: handlers may feed input
    for (const Touch& touch : touches) {
        bool pressed = false, released = false;
        PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouch(data, pressed, released);
    }
}

}  // namespace Engine
