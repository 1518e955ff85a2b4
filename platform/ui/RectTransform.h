#pragma once

// The placement of a scene object: a rectangle with anchors in its parent's
// rectangle, a pivot, a size delta, an anchored position and a local scale (the
// usual UI rectangle model). Stage objects use the same component; with no parent
// rectangle their anchors meet at the parent's pivot, so the anchored position is
// simply the local position.

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"

namespace Engine {

class Canvas;

// What a layout source says about one axis (0 = width, 1 = height).
struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

class RectTransform final : public Component {
public:
    // The rectangle component of `object`, added when missing.
    static RectTransform& Of(GameObject& object);
    static RectTransform* Find(const GameObject& object) {
        return object.GetComponent<RectTransform>();
    }

    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    Vector2 Pivot() const { return _pivot; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    Vector2 LocalScale() const { return _localScale; }
    // Stage vocabulary: the local position is the anchored position.
    Vector2 LocalPosition() const { return _anchoredPosition; }

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetLocalPosition(Vector2 v) { SetAnchoredPosition(v); }
    void SetLocalScale(Vector2 v);
    // Sets the size of one axis whatever the anchors are.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Stretches the rectangle over its parent's rectangle.
    void Stretch();

    // The rectangle in the parent's frame (before this object's own scale).
    Rect LocalRect() const;
    // The rectangle of the parent (or a point at its pivot for none).
    Rect ParentRect() const;
    Vector2 Size() const { return LocalRect().Size(); }
    // Position of the pivot in the parent's frame.
    Vector2 PivotPosition() const;
    // Maps this object's inner frame (where children are placed) to the root frame
    // (the canvas, or the stage for objects outside a canvas).
    Affine LocalToRoot() const;
    // The rectangle in the root frame.
    Rect RootRect() const { return LocalToRoot().Apply(LocalRect()); }
    // Pivot position in the root frame (a stage object's world position).
    Vector2 RootPosition() const { return LocalToRoot().Apply(PivotPosition()); }
    // Moves the object so that its pivot lands on `position` of the root frame.
    void SetRootPosition(Vector2 position);

    // The rectangle placement formula, for code that walks trees top-down.
    Rect ComputeRect(const Rect& parentRect) const;
    // The frame map of this object given its rectangle: scale around the pivot.
    Affine ScaleAroundPivot(const Rect& rect) const;

    // Layout writes these without counting them as authored changes.
    void DriveAxis(int axis, float anchor, float size, float anchoredPosition);
    void DriveSize(int axis, float size);

    // Bumps when this rectangle or anything that affects layout below it changes.
    void NotifyLayoutChanged();

    // Filled by the layout pass: what this object asks of its parent's layout group.
    LayoutSizes& Sizes(int axis) { return _sizes[axis]; }

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
    Vector2 _anchoredPosition{0, 0};
    Vector2 _localScale{1, 1};
    LayoutSizes _sizes[2];
};

// Marks the canvas above `object` for a new layout pass.
void MarkLayoutDirty(const GameObject& object);
// The object whose subtree a change of `object`'s sizes or children is laid
// out in: `object`, or the highest ancestor reached through parents whose
// layout group places the child below.
GameObject& LayoutRootOf(const GameObject& object);

inline float Axis(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
inline void SetAxis(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

}  // namespace Engine
