#include "platform/ui/RectTransform.h"

#include <array>
#include <span>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace Engine {

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) {
        return *rt;
    }
    return object.AddComponent<RectTransform>();
}

GameObject& LayoutRootOf(const GameObject& object) {
    // An object's sizes matter to its parent only when the parent's group lays
    // out its children; then the parent's own sizes change, and so on upwards.
    const GameObject* part = &object;
    while (const GameObject* parent = part->Parent()) {
        auto* group = parent->GetComponent<LayoutGroup>();
        if (!group || !group->Enabled()) {
            break;
        }
        part = parent;
    }
    return const_cast<GameObject&>(*part);
}

void MarkLayoutDirty(const GameObject& object) {
    // The root canvas lays out the tree, nested canvases included: the part of
    // it the change reaches.
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    if (root) {
        root->AddLayoutRoot(LayoutRootOf(object));
    }
}

void RectTransform::NotifyLayoutChanged() {
    MarkLayoutDirty(GetGameObject());
}

// Anchors, pivot and size change what layout computes; position and scale do not
// (rectangles are placed from them when drawn), so moving or scaling an element
// every frame, as animations do, costs no layout pass.
#define STORIES_SETTER(Name, field, relayout) \
    void RectTransform::Name(Vector2 v) {     \
        if (field == v) {                     \
            return;                           \
        }                                     \
        field = v;                            \
        if (relayout) {                       \
            NotifyLayoutChanged();            \
        }                                     \
    }
STORIES_SETTER(SetAnchorMin, _anchorMin, true)
STORIES_SETTER(SetAnchorMax, _anchorMax, true)
STORIES_SETTER(SetPivot, _pivot, true)
STORIES_SETTER(SetSizeDelta, _sizeDelta, true)
STORIES_SETTER(SetAnchoredPosition, _anchoredPosition, false)
STORIES_SETTER(SetLocalScale, _localScale, false)
#undef STORIES_SETTER

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 delta = _sizeDelta;
    float parent = Axis(ParentRect().Size(), axis);
    SetAxis(delta, axis, size - parent * (Axis(_anchorMax, axis) - Axis(_anchorMin, axis)));
    SetSizeDelta(delta);
}

void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

void RectTransform::DriveAxis(int axis, float anchor, float size, float anchoredPosition) {
    SetAxis(_anchorMin, axis, anchor);
    SetAxis(_anchorMax, axis, anchor);
    SetAxis(_sizeDelta, axis, size);
    SetAxis(_anchoredPosition, axis, anchoredPosition);
}

void RectTransform::DriveSize(int axis, float size) {
    float parent = Axis(ParentRect().Size(), axis);
    SetAxis(_sizeDelta, axis, size - parent * (Axis(_anchorMax, axis) - Axis(_anchorMin, axis)));
}

Rect RectTransform::ComputeRect(const Rect& parent) const {
    Vector2 aMin{parent.x + parent.width * _anchorMin.x, parent.y + parent.height * _anchorMin.y};
    Vector2 aMax{parent.x + parent.width * _anchorMax.x, parent.y + parent.height * _anchorMax.y};
    Vector2 size = (aMax - aMin) + _sizeDelta;
    Vector2 pivotPos = aMin + (aMax - aMin) * _pivot + _anchoredPosition;
    Vector2 min = pivotPos - size * _pivot;
    return {min.x, min.y, size.x, size.y};
}

Affine RectTransform::ScaleAroundPivot(const Rect& rect) const {
    Vector2 p{rect.x + rect.width * _pivot.x, rect.y + rect.height * _pivot.y};
    // p + s * (q - p) = s * q + (p - s * p)
    return {_localScale, p - p * _localScale};
}

Rect RectTransform::ParentRect() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (auto* rt = o->GetComponent<RectTransform>()) {
            if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
                return canvas->CanvasRect();
            }
            return rt->LocalRect();
        }
    }
    return {0, 0, 0, 0};
}

Rect RectTransform::LocalRect() const {
    if (auto* canvas = GetGameObject().GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        return canvas->CanvasRect();
    }
    return ComputeRect(ParentRect());
}

Vector2 RectTransform::PivotPosition() const {
    Rect r = LocalRect();
    return {r.x + r.width * _pivot.x, r.y + r.height * _pivot.y};
}

Affine RectTransform::LocalToRoot() const {
    // The rectangles from this one up to the root, then placed from the root down:
    // each rectangle is computed once, not once for every object below it.
    // Trees are shallow: the chain fits on the stack but for deep ones.
    std::array<const RectTransform*, 48> near{};
    std::vector<const RectTransform*> deep;
    std::size_t count = 0;
    auto add = [&](const RectTransform* rt) {
        if (count < near.size()) {
            near[count] = rt;
        } else {
            if (deep.empty()) {
                deep.assign(near.begin(), near.end());
            }
            deep.push_back(rt);
        }
        ++count;
    };
    add(this);
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (auto* rt = o->GetComponent<RectTransform>()) {
            add(rt);
        }
    }
    std::span<const RectTransform* const> chain =
        deep.empty() ? std::span<const RectTransform* const>(near.data(), count)
                     : std::span<const RectTransform* const>(deep.data(), deep.size());
    Rect rect{0, 0, 0, 0};
    Affine frame;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const RectTransform& rt = **it;
        auto* canvas = rt.GetGameObject().GetComponent<Canvas>();
        rect = canvas && canvas->IsRootCanvas() ? canvas->CanvasRect() : rt.ComputeRect(rect);
        Affine own = rt.ScaleAroundPivot(rect);
        frame = it == chain.rbegin() ? own : frame.Then(own);
    }
    return frame;
}

void RectTransform::SetRootPosition(Vector2 position) {
    Affine parent;
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (auto* rt = o->GetComponent<RectTransform>()) {
            parent = rt->LocalToRoot();
            break;
        }
    }
    Vector2 local = parent.Inverse(position);
    SetAnchoredPosition(_anchoredPosition + (local - PivotPosition()));
}

}  // namespace Engine
