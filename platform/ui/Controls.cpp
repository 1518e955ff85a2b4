/*
 * Turns pointer, selection, keyboard and frame events into the state of interactive controls, then
 * into tints, anchors, shown text and change events. Selectable holds the pressed, hovered and
 * selected flags, and the controls built on it call its handlers before adding their own work.
 * Each value control funnels changes through one setter (Set, SetTextWithoutNotify,
 * SetContentAnchoredPosition), which applies the limits and refreshes what is shown. Toggles and
 * their group call each other, so a toggle stores its new state before it tells the group.
 * Scrolling is split in two: drag handlers place the content, and LateUpdate measures speed,
 * glides and springs back.
 */
#include "platform/ui/Controls.h"

#include <cmath>

#include "platform/ui/Font.h"

namespace Engine {

// ---- Selectable -----------------------------------------------------------------

void Selectable::Awake() {
    // A target that was set before Awake is kept; otherwise the graphic on the same object, if
    // there is one, takes the tint.
    if (!_target) {
        if (auto* g = GetGameObject().GetComponent<Graphic>()) {
            _target = g->GetHandle();
        }
    }
}

void Selectable::OnDisable() {
    // The pointer's up and exit events may not reach a disabled control, so both flags are dropped
    // here. The selected flag stays, since selection belongs to the event system.
    _pressed = _hovered = false;
    UpdateTint();
}

void Selectable::SetInteractable(bool v) {
    _interactable = v;
    UpdateTint();
}

bool Selectable::IsInteractable() const {
    if (!_interactable) {
        return false;
    }
    // The walk starts at this object itself and goes up to the root. One enabled group that is not
    // interactable is enough to block, however far up it is. Nothing is cached, so each call sees
    // the groups as they are now.
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->Interactable()) {
            return false;
        }
    }
    return true;
}

void Selectable::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) {
        return;
    }
    // The first matching state wins: a pressed control that is also hovered and selected shows the
    // pressed colour, and a disabled one ignores the three flags.
    Color c = !IsInteractable() ? _colors.disabled
              : _pressed        ? _colors.pressed
              : _hovered        ? _colors.highlighted
              : _selected       ? _colors.selected
                                : _colors.normal;
    g->SetTint(c);
}

void Selectable::Select() {
    if (auto* es = EventSystem::Current(GetWorld())) {
        es->SetSelectedGameObject(&GetGameObject());
    } else {
        // Without an event system nobody would report the selection back, so the handler is called
        // directly to set the flag and the tint.
        OnSelect();
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) {
        return;
    }
    // Set before the selection changes, so a tint update caused by selecting already shows the
    // pressed colour.
    _pressed = true;
    if (auto* es = EventSystem::Current(GetWorld())) {
        es->SetSelectedGameObject(&GetGameObject());
    }
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pressed = false;
    UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _hovered = true;
    UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hovered = false;
    UpdateTint();
}

void Selectable::OnSelect() {
    _selected = true;
    UpdateTint();
}

void Selectable::OnDeselect() {
    _selected = false;
    UpdateTint();
}

// ---- Button ----------------------------------------------------------------------

void Button::Press() {
    // The same checks apply to clicks from code and from the pointer, because OnPointerClick also
    // comes through here.
    if (IsActiveAndEnabled() && IsInteractable()) {
        _onClick.Invoke();
    }
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        Press();
    }
}

// ---- Toggle -----------------------------------------------------------------------

ToggleGroup* Toggle::Group() const {
    return static_cast<ToggleGroup*>(_group.Get());
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaving the old group comes first, so the toggle is never listed in two groups. Passing null
    // only leaves the group.
    if (ToggleGroup* old = Group()) {
        old->UnregisterToggle(*this);
    }
    _group = group ? group->GetHandle() : Handle<Component>();
    if (group) {
        group->RegisterToggle(*this);
        if (_isOn) {
            // A toggle that joins while on wins over the one already on. The others go off without
            // raising their events, since this is setup and not a user's choice.
            group->NotifyToggleOn(*this, false);
        }
    }
}

void Toggle::SetMark(Graphic* g) {
    _mark = g ? g->GetHandle() : Handle<Component>();
    UpdateMark();
}

void Toggle::UpdateMark() {
    if (Graphic* mark = Mark()) {
        // Only the graphic component is switched, so the mark's object and its children stay
        // active.
        mark->SetEnabled(_isOn);
    }
}

// Every change of the on state passes through here. Setting the current value does nothing and
// raises no event, which also ends the calls that go back and forth between toggle and group.
void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) {
        return;
    }
    ToggleGroup* group = Group();
    if (!on && group && !group->AllowSwitchOff() && IsActiveAndEnabled()) {
        // The last toggle of a group that must keep one on stays on.
        bool anotherOn = false;
        // This toggle is still on at this point and so is in the list itself; only a different one
        // counts. With A alone on, clicking A leaves it on; if B is on as well, A may go off.
        for (Toggle* t : group->ActiveToggles()) {
            anotherOn = anotherOn || t != this;
        }
        if (!anotherOn) {
            return;
        }
    }
    // Stored before the group is told and before listeners run, so both see the new state. When B
    // replaces A, A's event with false is raised first, then B's with true.
    _isOn = on;
    UpdateMark();
    if (on && group) {
        group->NotifyToggleOn(*this, notify);
    }
    if (notify) {
        _changed.Invoke(_isOn);
    }
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!_isOn);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = Group()) {
        g->UnregisterToggle(*this);
    }
}

// ---- ToggleGroup ----------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle& t) {
    // Registering twice keeps a single entry and the toggle's first place in the order, which
    // EnsureValidState relies on when it picks the first.
    for (auto& h : _toggles) {
        if (h.Get() == &t) {
            return;
        }
    }
    _toggles.push_back(t.GetHandle());
}

void ToggleGroup::UnregisterToggle(Toggle& t) {
    // Entries whose toggle is gone are swept out in the same pass.
    std::erase_if(_toggles, [&](const Handle<Component>& h) { return !h || h.Get() == &t; });
}

// Builds a new list and skips toggles that no longer exist. Callers loop over this copy, so a
// listener that registers or unregisters a toggle does not disturb their loop.
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& h : _toggles) {
        if (auto* t = static_cast<Toggle*>(h.Get())) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    for (Toggle* t : Toggles()) {
        if (t != &on && t->IsOn()) {
            // Switching the others off is always allowed: one stays on.
            bool allow = _allowSwitchOff;
            // Lifted only around the one call, because Toggle::Set consults this flag before it
            // lets a toggle go off. The earlier setting is put back right after.
            _allowSwitchOff = true;
            if (notify) {
                t->SetIsOn(false);
            } else {
                t->SetIsOnWithoutNotify(false);
            }
            _allowSwitchOff = allow;
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

// Active here means switched on; whether the toggle component is enabled is not looked at.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles()) {
        if (t->IsOn()) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool allow = _allowSwitchOff;
    // Without this, the last toggle still on would refuse to go off in a group that must keep one.
    _allowSwitchOff = true;
    for (Toggle* t : Toggles()) {
        if (notify) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    _allowSwitchOff = allow;
}

void ToggleGroup::EnsureValidState() {
    auto toggles = Toggles();
    if (!_allowSwitchOff && !toggles.empty() && !AnyTogglesOn()) {
        // Raises the change event, as a click would. The first in order of registration is chosen.
        toggles.front()->SetIsOn(true);
    }
    // Read again, since the step above may have turned one on. If several are on, the first
    // registered stays: with B and C on, C goes off.
    auto on = ActiveToggles();
    for (std::size_t i = 1; i < on.size(); ++i) {
        NotifyToggleOn(*on.front());
    }
}

// ---- Slider ---------------------------------------------------------------------------

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    // The old value is clamped again and listeners hear of it if it moved: value 8 in 0..10
    // becomes 5 after SetRange(0, 5).
    Set(_value, true);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero below; it counts as the low end.
    if (_max == _min) {
        return 0;
    }
    return Clamp01((_value - _min) / (_max - _min));
}

void Slider::Set(float v, bool notify) {
    // The ends may be given in reverse, but std::clamp needs its low bound first. NormalizedValue
    // keeps the given order, so a reversed range still runs from its min to its max.
    float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_whole) {
        v = std::round(v);
    }
    bool changed = v != _value;
    _value = v;
    // Runs even when the value is the same, because a new range moves the fill and the handle
    // without changing the value.
    UpdateVisuals();
    if (changed && notify) {
        _changed.Invoke(_value);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// Shows the value by moving anchors along the slider's axis only; those of the other axis are read
// and written back unchanged. For 3 in 0..10, n is 0.3: left to right the fill spans 0 to 0.3 with
// the handle at 0.3, right to left it spans 0.7 to 1 with the handle at 0.7.
void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool reverse = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    int axis =
        (_direction == Direction::LeftToRight || _direction == Direction::RightToLeft) ? 0 : 1;
    if (RectTransform* fill = FillRect()) {
        Vector2 aMin = fill->AnchorMin(), aMax = fill->AnchorMax();
        SetAxis(aMin, axis, reverse ? 1 - n : 0);
        SetAxis(aMax, axis, reverse ? 1 : n);
        fill->SetAnchors(aMin, aMax);
    }
    if (RectTransform* handle = HandleRect()) {
        Vector2 aMin = handle->AnchorMin(), aMax = handle->AnchorMax();
        SetAxis(aMin, axis, reverse ? 1 - n : n);
        SetAxis(aMax, axis, reverse ? 1 - n : n);
        handle->SetAnchors(aMin, aMax);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The pointer's place along the area the handle (or the fill) moves in.
    RectTransform* moving = HandleRect() ? HandleRect() : FillRect();
    RectTransform* area = nullptr;
    if (moving && moving->GetGameObject().Parent()) {
        // The parent is measured because the anchors set in UpdateVisuals are fractions of the
        // parent's rectangle. Without a parent rectangle, the slider's own is used.
        area = RectTransform::Find(*moving->GetGameObject().Parent());
    }
    if (!area) {
        area = RectTransform::Find(GetGameObject());
    }
    if (!area) {
        return;
    }
    auto local = ScreenToLocal(*area, e.position);
    if (!local) {
        return;
    }
    Rect r = area->LocalRect();
    int axis =
        (_direction == Direction::LeftToRight || _direction == Direction::RightToLeft) ? 0 : 1;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) {
        return;
    }
    // Measured from the rectangle's low edge, since local zero need not lie there. A pointer 50
    // units into a width of 200 gives 0.25, or 0.75 right to left; in a range of 0..10 that sets
    // 2.5 or 7.5. Points outside stick to the nearer end.
    float t = Clamp01((Axis(*local, axis) - Axis(r.Min(), axis)) / size);
    bool reverse = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base handles the pressed state and selection first, then the value jumps to the pointer
    // without waiting for a drag.
    Selectable::OnPointerDown(e);
    if (IsInteractable() && e.button == PointerButton::Left) {
        UpdateDrag(e);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable() && e.button == PointerButton::Left) {
        UpdateDrag(e);
    }
}

// ---- InputField -------------------------------------------------------------------------

void InputField::SetText(std::string text) {
    SetTextWithoutNotify(std::move(text));
    // Raised on every call, even if the text is the same, and with the text after the limit has
    // cut it.
    _changed.Invoke(_text);
}

void InputField::SetTextWithoutNotify(std::string text) {
    // The limit counts code points, so the cut is made on decoded text; cutting bytes could split
    // a character in UTF-8.
    if (_limit > 0 && CountCodepoints(text) > static_cast<std::size_t>(_limit)) {
        auto cps = DecodeUtf8(text);
        cps.resize(static_cast<std::size_t>(_limit));
        text = EncodeUtf8(cps);
    }
    _text = std::move(text);
    Refresh();
}

void InputField::SetCharacterLimit(int limit) {
    _limit = std::max(0, limit);
    if (_limit > 0 && CountCodepoints(_text) > static_cast<std::size_t>(_limit)) {
        // Goes through SetText to cut the stored text, so listeners learn of the shorter one. Text
        // within the new limit raises nothing.
        SetText(_text);
    }
}

void InputField::ActivateInputField() {
    if (!IsActiveAndEnabled() || !IsInteractable()) {
        return;
    }
    _focused = true;
    // Restarts the blink, so the caret is visible at the moment of focus.
    _caretTime = GetWorld().GetTime().unscaledTime;
    GetWorld().Input().SetTextInputWanted(true);
    if (auto* es = EventSystem::Current(GetWorld());
        es && es->CurrentSelected() != &GetGameObject()) {
        es->SetSelectedGameObject(&GetGameObject());
    }
    Refresh();
}

void InputField::DeactivateInputField() {
    // Makes a second call harmless. Return, loss of selection and disabling can all end the same
    // edit, yet the end event is raised once.
    if (!_focused) {
        return;
    }
    _focused = false;
    GetWorld().Input().SetTextInputWanted(false);
    Refresh();
    _endEdit.Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        ActivateInputField();
    }
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Refresh();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (_focused) {
        DeactivateInputField();
    }
}

// Applies one frame of keyboard input at the end of the text, which is the only place edits
// happen. Typed characters come first, then Backspace, then Return, and at most one change event
// covers the first two.
void InputField::Update() {
    if (!_focused) {
        return;
    }
    auto& input = GetWorld().Input();
    std::string text = _text;
    bool changed = false;
    if (!input.TypedText().empty()) {
        std::u32string cps = DecodeUtf8(text);
        for (char32_t cp : DecodeUtf8(input.TypedText())) {
            // Control characters below 0x20, such as tab and line feed, are dropped, as is input
            // beyond the limit.
            if (cp < 0x20 || (_limit > 0 && cps.size() >= static_cast<std::size_t>(_limit))) {
                continue;
            }
            cps.push_back(cp);
            changed = true;
        }
        text = EncodeUtf8(cps);
    }
    if (input.KeyWentDown(kBackspace) && !text.empty()) {
        std::u32string cps = DecodeUtf8(text);
        // Removes one code point, not one byte. If "ab" arrives in the same frame as Backspace,
        // "a" is what gets added.
        cps.pop_back();
        text = EncodeUtf8(cps);
        changed = true;
    }
    if (changed) {
        SetText(std::move(text));
    } else {
        Refresh();  // the caret blinks
    }
    // Checked after the text is stored, so the end event includes characters typed in the same
    // frame.
    if (input.KeyWentDown(kReturn) || input.KeyWentDown(kKeypadEnter)) {
        DeactivateInputField();
        // Focus is already off, so a deselect that follows does not end the edit twice. The check
        // leaves the selection alone if an end listener has moved it elsewhere.
        if (auto* es = EventSystem::Current(GetWorld());
            es && es->CurrentSelected() == &GetGameObject()) {
            es->SetSelectedGameObject(nullptr);
        }
    }
}

void InputField::Refresh() {
    if (Text* t = TextComponent()) {
        std::string shown = _text;
        if (_focused) {
            // Shown for the first half of each second since focus: 0.3 s gives the caret, 0.7 s
            // does not. The caret is added to the shown copy only and never enters the stored
            // text. Unscaled time is used, so changes of the time scale do not affect the blink.
            double phase = std::fmod(GetWorld().GetTime().unscaledTime - _caretTime, 1.0);
            shown += phase < 0.5 ? "|" : "";
        }
        t->SetRich(false);
        t->SetText(shown);
    }
    if (Graphic* p = Placeholder()) {
        p->GetGameObject().SetActive(_text.empty() && !_focused);
    }
}

// ---- ScrollRect ---------------------------------------------------------------------------

namespace {
// Turns an overshoot into a smaller one of the same sign that grows ever more slowly and stays
// below the view size. An overshoot of 100 in a view of 1000 gives about 52.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) {
        return 0;
    }
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Moves current towards target like a critically damped spring and updates velocity in place. The
// polynomial stands in for e^-x: with smoothTime 0.1 and dt 0.02, x is 0.4 and exp about 0.67, so
// content at rest 100 units off is about 94 off after the step. dt must be above zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True once the step has reached or passed the target; it then lands there and velocity
    // becomes zero, so the spring does not swing back.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}
}  // namespace

RectTransform* ScrollRect::Viewport() const {
    if (auto* v = static_cast<RectTransform*>(_viewport.Get())) {
        return v;
    }
    return RectTransform::Find(GetGameObject());
}

Rect ScrollRect::ContentInView() const {
    // The content's rectangle in the viewport's frame: walk the frames between them.
    RectTransform* content = Content();
    RectTransform* view = Viewport();
    if (!content || !view) {
        return {};
    }
    Affine contentToRoot = content->LocalToRoot();
    Affine viewToRoot = view->LocalToRoot();
    // Both rectangles may sit at different depths of the tree, so the root serves as the common
    // frame.
    Rect inRoot = contentToRoot.Apply(content->LocalRect());
    Vector2 a = viewToRoot.Inverse(inRoot.Min()), b = viewToRoot.Inverse(inRoot.Max());
    return Rect::MinMax(a, b);
}

// Returns the correction that would bring the content back within its limits after a move by
// delta; zero means the move is fine. With a view of 0..100 and content of 0..300, a delta of 20
// opens a gap at the low edge and gives -20. Axes that do not scroll get no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (_movement == MovementType::Unrestricted || !Content() || !Viewport()) {
        return offset;
    }
    Rect view = Viewport()->LocalRect();
    Rect content = ContentInView();
    Vector2 pivot = Content()->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !_horizontal) || (axis == 1 && !_vertical)) {
            continue;
        }
        float cMin = Axis(content.Min(), axis) + Axis(delta, axis);
        float cMax = Axis(content.Max(), axis) + Axis(delta, axis);
        float vMin = Axis(view.Min(), axis), vMax = Axis(view.Max(), axis);
        float extra = (vMax - vMin) - (cMax - cMin);
        if (extra > 0) {  // content smaller than the view: it may not move off its pivot place
            // The content is treated as if it filled the view, with the spare room shared out by
            // its pivot. For content 60 high in a view of 100, pivot 1 puts all 40 below, which
            // holds it to the top; pivot 0.5 puts 20 on each side and centres it.
            cMin -= extra * Axis(pivot, axis);
            cMax += extra * (1 - Axis(pivot, axis));
        }
        if (cMin > vMin) {
            SetAxis(offset, axis, vMin - cMin);
        } else if (cMax < vMax) {
            SetAxis(offset, axis, vMax - cMax);
        }
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = Content();
    if (!content) {
        return;
    }
    Vector2 current = content->AnchoredPosition();
    if (!_horizontal) {
        position.x = current.x;
    }
    if (!_vertical) {
        position.y = current.y;
    }
    // Listeners are told only of real moves, and after the content has its new position.
    if (!(position == current)) {
        content->SetAnchoredPosition(position);
        _changed.Invoke(NormalizedPosition());
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !Content()) {
        return;
    }
    auto local = ScreenToLocal(*Viewport(), e.position);
    if (!local) {
        return;
    }
    _pointerStart = *local;
    _contentStart = Content()->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || e.button != PointerButton::Left || !Content()) {
        return;
    }
    auto local = ScreenToLocal(*Viewport(), e.position);
    if (!local) {
        return;
    }
    // Computed from where the drag began and not from the last event, so the content stays under
    // the pointer and rounding does not add up.
    Vector2 position = _contentStart + (*local - _pointerStart);
    // CalculateOffset expects a move from the present place, hence the difference. Adding the
    // result puts the content exactly at the edge, which is all that Clamped needs.
    Vector2 offset = CalculateOffset(position - Content()->AnchoredPosition());
    position = position + offset;
    if (_movement == MovementType::Elastic) {
        Rect view = Viewport()->LocalRect();
        if (offset.x != 0) {
            // The offset points back to the edge, so subtracting its damped form lets the content
            // go past. Pulled 100 too far in a view of 1000, it shows about 52 past the edge.
            position.x -= RubberDelta(offset.x, view.width);
        }
        if (offset.y != 0) {
            position.y -= RubberDelta(offset.y, view.height);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        _dragging = false;
    }
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!Content()) {
        return;
    }
    Vector2 delta = e.scrollDelta;
    if (_vertical && !_horizontal) {
        delta.x = 0;
    }
    Vector2 position = Content()->AnchoredPosition() - delta * _sensitivity;
    // Elastic content may be scrolled past its edge; LateUpdate then springs it back.
    if (_movement == MovementType::Clamped) {
        position = position + CalculateOffset(position - Content()->AnchoredPosition());
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = Content();
    if (!content) {
        return;
    }
    // Unscaled, so scrolling goes on while the game's time is slowed or stopped. A zero step is
    // refused because speed is found by dividing by it.
    float dt = static_cast<float>(GetWorld().GetTime().unscaledDeltaTime);
    if (dt <= 0) {
        return;
    }
    Vector2 offset = CalculateOffset({});
    Vector2 position = content->AnchoredPosition();
    if (!_dragging && (!(offset == Vector2{}) || !(_velocity == Vector2{}))) {
        for (int axis = 0; axis < 2; ++axis) {
            float v = Axis(_velocity, axis);
            float p = Axis(position, axis);
            // Each axis is handled alone: one may spring back to its edge while the other still
            // glides.
            if (_movement == MovementType::Elastic && Axis(offset, axis) != 0) {
                p = SmoothDamp(p, p + Axis(offset, axis), v, _elasticity, dt);
                if (std::abs(v) < 1) {
                    v = 0;
                }
            } else if (_inertia) {
                // The power makes the slowdown independent of the frame rate: at 0.135, a speed of
                // 1000 falls to 135 after a second, whatever the number of frames. Below 1 unit
                // per second it stops.
                v *= std::pow(_deceleration, dt);
                if (std::abs(v) < 1) {
                    v = 0;
                }
                p += v * dt;
            } else {
                v = 0;
            }
            SetAxis(_velocity, axis, v);
            SetAxis(position, axis, p);
        }
        if (_movement == MovementType::Clamped) {
            position = position + CalculateOffset(position - content->AnchoredPosition());
        }
        SetContentAnchoredPosition(position);
    }
    if (_dragging && _inertia && _hasPrev) {
        // Measures speed during a drag, so the content glides on from it after release. Blending
        // by dt * 10 smooths uneven pointer events: at 0.02 s, a fifth of the new measurement is
        // taken. The first frame has no earlier position to compare with.
        Vector2 measured = (content->AnchoredPosition() - _prevPosition) / dt;
        _velocity = Lerp(_velocity, measured, std::min(1.0f, dt * 10));
    }
    _prevPosition = content->AnchoredPosition();
    _hasPrev = true;
}

Vector2 ScrollRect::NormalizedPosition() const {
    Vector2 out{};
    if (!Content() || !Viewport()) {
        return out;
    }
    Rect view = Viewport()->LocalRect();
    Rect content = ContentInView();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = Axis(content.Size(), axis) - Axis(view.Size(), axis);
        // Content that fits has nothing to scroll and would divide by zero or turn the sign round,
        // so only 0 or 1 is reported.
        if (hidden <= 0) {
            SetAxis(out, axis, Axis(view.Min(), axis) > Axis(content.Min(), axis) ? 1.0f : 0.0f);
            continue;
        }
        // For a view of 0..100 and content 300 long starting at -50, 200 is hidden and the result
        // is 0.25. While the content is pulled past an edge, the value lies outside 0..1.
        SetAxis(out, axis, (Axis(view.Min(), axis) - Axis(content.Min(), axis)) / hidden);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    if (!Content() || !Viewport()) {
        return;
    }
    Rect view = Viewport()->LocalRect();
    Rect content = ContentInView();
    Vector2 position = Content()->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = Axis(content.Size(), axis) - Axis(view.Size(), axis);
        // The reverse of NormalizedPosition: 0.25 with 200 hidden asks for a low edge at -50. The
        // content is then shifted by the difference from its present edge, whatever its anchors
        // are.
        float wantedMin = Axis(view.Min(), axis) - Clamp01(Axis(p, axis)) * std::max(0.0f, hidden);
        SetAxis(position, axis, Axis(position, axis) + wantedMin - Axis(content.Min(), axis));
    }
    SetContentAnchoredPosition(position);
}

}  // namespace Engine
