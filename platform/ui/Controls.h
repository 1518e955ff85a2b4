#pragma once

// Interactive UI elements: buttons, toggles and toggle groups, sliders, a text
// input field and a scroll rectangle.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"

namespace Engine {

// Base of elements that can be pressed and selected. The target graphic is tinted
// by state (normal, highlighted, pressed, selected, disabled).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    struct Colors {
        Color normal = Color::White();
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color selected{0.96f, 0.96f, 0.96f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool v);
    // Interactable, and no transparency group above forbids it.
    bool IsInteractable() const;
    Graphic* TargetGraphic() const { return static_cast<Graphic*>(_target.Get()); }
    void SetTargetGraphic(Graphic* g) { _target = g ? g->GetHandle() : Handle<Component>(); }
    const Colors& GetColors() const { return _colors; }
    void SetColors(Colors c) { _colors = c; }
    bool IsPressed() const { return _pressed; }
    bool IsHighlighted() const { return _hovered; }
    bool IsSelected() const { return _selected; }
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    void Awake() override;
    void OnEnable() override { UpdateTint(); }
    void OnDisable() override;
    void UpdateTint();

private:
    bool _interactable = true;
    Handle<Component> _target;
    Colors _colors;
    bool _pressed = false;
    bool _hovered = false;
    bool _selected = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Raised on each click while interactable. Clear() removes every listener.
    Event<>& OnClick() { return _onClick; }
    // Clicks the button from code.
    void Press();
    void OnPointerClick(PointerEventData& e) override;
    // A call authored in the template, run on every click for the button's life.
    void AddAuthoredCall(std::function<void()> call) {
        _authored.push_back(_onClick.Subscribe(std::move(call)));
    }

private:
    Event<> _onClick;
    std::vector<Subscription> _authored;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* group);
    // The mark shown while the toggle is on.
    Graphic* Mark() const { return static_cast<Graphic*>(_mark.Get()); }
    void SetMark(Graphic* g);
    Event<bool>& OnValueChanged() { return _changed; }
    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDestroy() override;

private:
    void Set(bool on, bool notify);
    void UpdateMark();
    bool _isOn = false;
    Handle<Component> _group;
    Handle<Component> _mark;
    Event<bool> _changed;
};

// At most one of its toggles is on (exactly one unless switching off is allowed).
class ToggleGroup final : public Component {
public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool v) { _allowSwitchOff = v; }
    void RegisterToggle(Toggle& t);
    void UnregisterToggle(Toggle& t);
    // A toggle of the group went on: the others go off.
    void NotifyToggleOn(Toggle& t, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> Toggles() const;
    void SetAllTogglesOff(bool notify = true);
    // With switching off forbidden, turns the first toggle on when none is.
    void EnsureValidState();

protected:
    void Start() override { EnsureValidState(); }

private:
    bool _allowSwitchOff = false;
    std::vector<Handle<Component>> _toggles;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _whole; }
    void SetWholeNumbers(bool v) { _whole = v; }
    float Value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float v) { SetValue(Lerp(_min, _max, Clamp01(v))); }
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction d) { _direction = d; }
    RectTransform* FillRect() const { return static_cast<RectTransform*>(_fill.Get()); }
    void SetFillRect(RectTransform* r) { _fill = r ? r->GetHandle() : Handle<Component>(); }
    RectTransform* HandleRect() const { return static_cast<RectTransform*>(_handle.Get()); }
    void SetHandleRect(RectTransform* r) { _handle = r ? r->GetHandle() : Handle<Component>(); }
    Event<float>& OnValueChanged() { return _changed; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    float _min = 0;
    float _max = 1;
    float _value = 0;
    bool _whole = false;
    Direction _direction = Direction::LeftToRight;
    Handle<Component> _fill;
    Handle<Component> _handle;
    Event<float> _changed;
};

// A one-line text input. Focus by click (or ActivateInputField); text arrives
// through the platform's text input (so any script, Cyrillic included, can be
// typed); Backspace deletes, Return ends editing, as does losing the focus.
class InputField : public Selectable, public IPointerClickHandler {
public:
    static constexpr std::int32_t kBackspace = 8;
    static constexpr std::int32_t kReturn = 13;
    static constexpr std::int32_t kKeypadEnter = 0x40000058;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // Characters (not bytes); 0: no limit.
    int CharacterLimit() const { return _limit; }
    void SetCharacterLimit(int limit);
    Text* TextComponent() const { return static_cast<Text*>(_textComponent.Get()); }
    void SetTextComponent(Text* t) { _textComponent = t ? t->GetHandle() : Handle<Component>(); }
    Graphic* Placeholder() const { return static_cast<Graphic*>(_placeholder.Get()); }
    void SetPlaceholder(Graphic* g) { _placeholder = g ? g->GetHandle() : Handle<Component>(); }
    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    Event<const std::string&>& OnValueChanged() { return _changed; }
    Event<const std::string&>& OnEndEdit() { return _endEdit; }

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    std::string _text;
    int _limit = 0;
    Handle<Component> _textComponent;
    Handle<Component> _placeholder;
    bool _focused = false;
    double _caretTime = 0;
    Event<const std::string&> _changed;
    Event<const std::string&> _endEdit;
};

// A viewport over a larger content rectangle, moved by dragging, with inertia and
// an elastic (or clamped) edge.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

    RectTransform* Content() const { return static_cast<RectTransform*>(_content.Get()); }
    void SetContent(RectTransform* r) { _content = r ? r->GetHandle() : Handle<Component>(); }
    // The visible area; this object's rectangle when not set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* r) { _viewport = r ? r->GetHandle() : Handle<Component>(); }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool v) { _horizontal = v; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool v) { _vertical = v; }
    MovementType Movement() const { return _movement; }
    void SetMovement(MovementType m) { _movement = m; }
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float e) { _elasticity = e; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool v) { _inertia = v; }
    // Speed kept after one second.
    float DecelerationRate() const { return _deceleration; }
    void SetDecelerationRate(float r) { _deceleration = Clamp01(r); }
    float ScrollSensitivity() const { return _sensitivity; }
    void SetScrollSensitivity(float s) { _sensitivity = s; }
    Vector2 Velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    void StopMovement() { _velocity = {}; }
    bool Dragging() const { return _dragging; }
    // 0..1 per axis: 0 left / bottom, 1 right / top.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    Event<Vector2>& OnValueChanged() { return _changed; }

    void OnInitializePotentialDrag(PointerEventData& e) override {
        _velocity = {};
        (void)e;
    }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    // Every move of the content goes through here (derived rectangles may restrict it).
    virtual void SetContentAnchoredPosition(Vector2 position);

private:
    Rect ContentInView() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    Handle<Component> _content;
    Handle<Component> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movement = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _deceleration = 0.135f;
    float _sensitivity = 30;
    Vector2 _velocity;
    bool _dragging = false;
    Vector2 _pointerStart;
    Vector2 _contentStart;
    Vector2 _prevPosition;
    bool _hasPrev = false;
    Event<Vector2> _changed;
};

}  // namespace Engine
