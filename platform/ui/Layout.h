#pragma once

// Automatic layout: layout groups place their children in a row or a column,
// size fitters size an object to what its content asks for, and layout elements
// override what an object asks of its parent's group.
//
// The pass runs per root canvas, after LateUpdate, only when something in the
// tree changed: widths first (sizes bottom-up, then placement top-down), then
// heights, so that wrapped text knows its width before it is asked for its height.

#include "platform/core/World.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"

namespace Engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement final : public Component {
public:
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool v) { Set(_ignoreLayout, v); }
    // Negative values are not set.
    float MinWidth() const { return _min[0]; }
    float MinHeight() const { return _min[1]; }
    float PreferredWidth() const { return _preferred[0]; }
    float PreferredHeight() const { return _preferred[1]; }
    float FlexibleWidth() const { return _flexible[0]; }
    float FlexibleHeight() const { return _flexible[1]; }
    void SetMinWidth(float v) { Set(_min[0], v); }
    void SetMinHeight(float v) { Set(_min[1], v); }
    void SetPreferredWidth(float v) { Set(_preferred[0], v); }
    void SetPreferredHeight(float v) { Set(_preferred[1], v); }
    void SetFlexibleWidth(float v) { Set(_flexible[0], v); }
    void SetFlexibleHeight(float v) { Set(_flexible[1], v); }

    void Apply(int axis, LayoutSizes& sizes) const;

private:
    template <class T>
    void Set(T& field, T value) {
        if (field != value) {
            field = value;
            MarkLayoutDirty(GetGameObject());
        }
    }
    bool _ignoreLayout = false;
    float _min[2] = {-1, -1};
    float _preferred[2] = {-1, -1};
    float _flexible[2] = {-1, -1};
};

// Where a layout group puts its children: the same nine places as text alignment.
using ChildAlignment = TextAlign;

// A row (horizontal) or a column (vertical) of the active children.
class LayoutGroup : public Component, public ILayoutSource {
public:
    bool Vertical() const { return _vertical; }
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(Padding p) {
        _padding = p;
        Dirty();
    }
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) {
        _spacing = s;
        Dirty();
    }
    ChildAlignment Alignment() const { return _alignment; }
    void SetAlignment(ChildAlignment a) {
        _alignment = a;
        Dirty();
    }
    bool ChildControlWidth() const { return _controlSize[0]; }
    bool ChildControlHeight() const { return _controlSize[1]; }
    void SetChildControlWidth(bool v) {
        _controlSize[0] = v;
        Dirty();
    }
    void SetChildControlHeight(bool v) {
        _controlSize[1] = v;
        Dirty();
    }
    bool ChildForceExpandWidth() const { return _forceExpand[0]; }
    bool ChildForceExpandHeight() const { return _forceExpand[1]; }
    void SetChildForceExpandWidth(bool v) {
        _forceExpand[0] = v;
        Dirty();
    }
    void SetChildForceExpandHeight(bool v) {
        _forceExpand[1] = v;
        Dirty();
    }

    std::optional<LayoutSizes> GetLayoutSizes(int axis) override { return _own[axis]; }

    // Layout pass steps.
    void CalculateAxis(int axis);
    void PlaceChildren(int axis);

protected:
    explicit LayoutGroup(bool vertical) : _vertical(vertical) {}
    void OnEnable() override { Dirty(); }
    void OnDisable() override { Dirty(); }

private:
    void Dirty() { MarkLayoutDirty(GetGameObject()); }
    // The active children a pass places, into a list kept between passes.
    const std::vector<RectTransform*>& LayoutChildren();

    bool _vertical;
    Padding _padding;
    float _spacing = 0;
    ChildAlignment _alignment = ChildAlignment::UpperLeft;
    bool _controlSize[2] = {true, true};
    bool _forceExpand[2] = {true, true};
    LayoutSizes _own[2];
    // Reused by every pass, so that a pass allocates nothing once warm.
    std::vector<RectTransform*> _scratchChildren;
    std::vector<LayoutSizes> _scratchSizes;
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

// Sizes its own rectangle to the minimum or preferred size of its content.
class ContentSizeFitter final : public Component {
public:
    FitMode HorizontalFit() const { return _fit[0]; }
    FitMode VerticalFit() const { return _fit[1]; }
    void SetHorizontalFit(FitMode m) {
        _fit[0] = m;
        MarkLayoutDirty(GetGameObject());
    }
    void SetVerticalFit(FitMode m) {
        _fit[1] = m;
        MarkLayoutDirty(GetGameObject());
    }

protected:
    void OnEnable() override { MarkLayoutDirty(GetGameObject()); }
    void OnDisable() override { MarkLayoutDirty(GetGameObject()); }

private:
    FitMode _fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

// What `object` asks of a layout group on one axis (its layout sources, then its
// layout element). Valid during and after a layout pass.
LayoutSizes GetLayoutSizes(GameObject& object, int axis);

// Runs the whole layout pass over the tree under `root`.
void RunLayout(GameObject& root);

}  // namespace Engine
