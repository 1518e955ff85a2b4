/*
 * Measures a tree of UI objects and then hands out the space, one axis at a time. CalculateAxis
 * climbs from the leaves, storing in each RectTransform what its object asks for; PlaceAxis then
 * descends, fitting an object's own size before its group divides that size among the children.
 * Placement reads the stored sizes, so measuring an axis has to come first, and heights are
 * measured only once widths are placed.
 */
#include "platform/ui/Layout.h"

#include <algorithm>

namespace Engine {

namespace {

// Relies on the nine alignments being numbered row by row from the top left: index 5 is column 2,
// row 1, giving 1 horizontally and 0.5 vertically.
float AlignFactor(ChildAlignment a, int axis) {
    int index = static_cast<int>(a);
    int col = index % 3, row = index / 3;
    return (axis == 0 ? col : row) * 0.5f;  // 0 start (left/top), 0.5 middle, 1 end
}

// Sizes from the object's own sources: the largest of each value.
LayoutSizes SourceSizes(GameObject& object, int axis) {
    LayoutSizes out;
    for (const auto& c : object.Components()) {
        if (!c->Enabled() || c->IsDestroyed()) {
            continue;
        }
        if (auto* source = ComponentCast<ILayoutSource>(c.get())) {
            if (auto s = source->GetLayoutSizes(axis)) {
                // Each value is maximised on its own, so they may come from different components:
                // min 10, preferred 50 and min 20, preferred 30 give 20 and 50.
                out.min = std::max(out.min, s->min);
                out.preferred = std::max(out.preferred, s->preferred);
                out.flexible = std::max(out.flexible, s->flexible);
            }
        }
    }
    return out;
}

bool Ignored(const GameObject& o) {
    auto* le = o.GetComponent<LayoutElement>();
    return le && le->Enabled() && le->IgnoreLayout();
}

void CalculateAxis(GameObject& object, int axis) {
    for (const auto& child : object.Children()) {
        if (child->ActiveSelf() && child->GetComponent<RectTransform>()) {
            CalculateAxis(*child, axis);
        }
    }
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) {
        return;
    }
    if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled()) {
        // A group is itself a layout source, so its total must be fresh before GetLayoutSizes
        // reads it below.
        group->CalculateAxis(axis);
    }
    rt->Sizes(axis) = GetLayoutSizes(object, axis);
}

void PlaceAxis(GameObject& object, int axis) {
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) {
        return;
    }
    // The fitter goes first because PlaceChildren divides the object's current size. It also runs
    // after the parent's group has placed this object, so its size is the later one.
    if (auto* fitter = object.GetComponent<ContentSizeFitter>(); fitter && fitter->Enabled()) {
        FitMode mode = axis == 0 ? fitter->HorizontalFit() : fitter->VerticalFit();
        if (mode != FitMode::Unconstrained) {
            LayoutSizes own = SourceSizes(object, axis);
            if (auto* le = object.GetComponent<LayoutElement>(); le && le->Enabled()) {
                le->Apply(axis, own);
            }
            rt->DriveSize(axis, mode == FitMode::MinSize ? own.min : own.preferred);
        }
    }
    if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled()) {
        group->PlaceChildren(axis);
    }
    for (const auto& child : object.Children()) {
        if (child->ActiveSelf()) {
            PlaceAxis(*child, axis);
        }
    }
}

}  // namespace

// Replaces the measured values instead of taking the larger. Zero counts as set, so a minimum of 0
// cancels a measured 30.
void LayoutElement::Apply(int axis, LayoutSizes& sizes) const {
    if (_min[axis] >= 0) {
        sizes.min = _min[axis];
    }
    if (_preferred[axis] >= 0) {
        sizes.preferred = _preferred[axis];
    }
    if (_flexible[axis] >= 0) {
        sizes.flexible = _flexible[axis];
    }
}

LayoutSizes GetLayoutSizes(GameObject& object, int axis) {
    LayoutSizes s = SourceSizes(object, axis);
    if (auto* le = object.GetComponent<LayoutElement>(); le && le->Enabled()) {
        le->Apply(axis, s);
    }
    // Keeps min <= preferred, which the clamp and the interpolation in PlaceChildren depend on.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : GetGameObject().Children()) {
        if (!child->ActiveSelf() || Ignored(*child)) {
            continue;
        }
        if (auto* rt = child->GetComponent<RectTransform>()) {
            out.push_back(rt);
        }
    }
    return out;
}

void LayoutGroup::CalculateAxis(int axis) {
    // True on the axis the children are lined up on: vertical for a column, horizontal for a row.
    // Sizes add up along it; across it the largest child decides.
    bool along = (axis == 1) == _vertical;
    float pad = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    LayoutSizes total;
    auto children = LayoutChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        LayoutSizes s = children[i]->Sizes(axis);
        // A child whose size the group does not control asks for exactly the size it has now.
        if (!_controlSize[axis]) {
            float size = Axis(children[i]->Size(), axis);
            s = {size, size, 0};
        }
        if (_forceExpand[axis]) {
            s.flexible = std::max(s.flexible, 1.0f);
        }
        if (along) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, s.min);
            total.preferred = std::max(total.preferred, s.preferred);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // Column example: preferred heights 20 and 30, spacing 5 and padding 10 at both ends ask for
    // 75. A group with no children asks for its padding alone.
    if (along && children.size() > 1) {
        float gaps = _spacing * static_cast<float>(children.size() - 1);
        total.min += gaps;
        total.preferred += gaps;
    }
    total.min += pad;
    total.preferred += pad;
    _own[axis] = total;
}

void LayoutGroup::PlaceChildren(int axis) {
    auto& self = RectTransform::Of(GetGameObject());
    float full = Axis(self.Size(), axis);
    bool along = (axis == 1) == _vertical;
    float padStart = axis == 0 ? _padding.left : _padding.top;
    float pad = axis == 0 ? _padding.left + _padding.right : _padding.top + _padding.bottom;
    float inner = full - pad;
    float align = AlignFactor(_alignment, axis);
    auto children = LayoutChildren();

    // Places a child at `pos` from the start edge (left, or top going down).
    auto place = [&](RectTransform* child, float pos, float size) {
        if (!_controlSize[axis]) {
            size = Axis(child->Size(), axis);
        }
        float pivot = Axis(child->Pivot(), axis);
        if (axis == 0) {
            child->DriveAxis(0, 0, size, pos + size * pivot);
        } else {
            // Vertical positions are negative going down from the top, and the pivot is measured
            // from the bottom: pos 10, size 40, pivot 0.25 gives -40.
            child->DriveAxis(1, 1, size, -pos - size * (1 - pivot));
        }
    };
    // Has to apply the same adjustments as LayoutGroup::CalculateAxis, or the group would share
    // out sizes other than those it asked for.
    auto sizesOf = [&](RectTransform* child) {
        LayoutSizes s = child->Sizes(axis);
        if (!_controlSize[axis]) {
            float size = Axis(child->Size(), axis);
            s = {size, size, 0};
        }
        if (_forceExpand[axis]) {
            s.flexible = std::max(s.flexible, 1.0f);
        }
        return s;
    };

    if (!along) {
        for (RectTransform* child : children) {
            LayoutSizes s = sizesOf(child);
            // Across the line a flexible child fills the space, though never below its minimum;
            // others stop at preferred. With inner 100, min 20 and preferred 60 the size is 60,
            // and middle alignment starts it 20 in.
            float size =
                std::clamp(inner, s.min, s.flexible > 0 ? std::max(inner, s.min) : s.preferred);
            if (!_controlSize[axis]) {
                size = Axis(child->Size(), axis);
            }
            place(child, padStart + (inner - size) * align, size);
        }
        return;
    }
    float gaps = children.size() > 1 ? _spacing * static_cast<float>(children.size() - 1) : 0;
    // Gaps count in both totals, so a shortage shrinks children and never the spacing.
    float totalMin = gaps, totalPref = gaps, totalFlex = 0;
    std::vector<LayoutSizes> sizes;
    for (RectTransform* child : children) {
        sizes.push_back(sizesOf(child));
        totalMin += sizes.back().min;
        totalPref += sizes.back().preferred;
        totalFlex += sizes.back().flexible;
    }
    float pos = padStart;
    float minToPref = 0;  // 0..1 between min and preferred sizes when space is short
    float extraPerFlex = 0;
    if (inner < totalPref) {
        // With inner 80, minimum total 40 and preferred total 120, each child gets halfway between
        // its two sizes. Below the minimum total the factor stays 0 and the children run over the
        // end. Equal totals are caught to avoid dividing by zero.
        minToPref = totalPref > totalMin
                        ? std::clamp((inner - totalMin) / (totalPref - totalMin), 0.0f, 1.0f)
                        : 0;
    } else {
        minToPref = 1;
        float extra = inner - totalPref;
        // Spare space goes out by weight: 60 over weights 1 and 2 adds 20 and 40. Uncontrolled
        // children cannot grow, even when forced expansion gives them a weight, so the whole line
        // is shifted by the alignment instead.
        if (totalFlex > 0 && _controlSize[axis]) {
            extraPerFlex = extra / totalFlex;
        } else {
            pos += extra * align;
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const LayoutSizes& s = sizes[i];
        float size = Lerp(s.min, s.preferred, minToPref) + s.flexible * extraPerFlex;
        place(children[i], pos, size);
        float used = _controlSize[axis] ? size : Axis(children[i]->Size(), axis);
        pos += used + _spacing;
    }
}

// No group places the root, so the space shared out is the size it already has, unless its own
// fitter changes it. A root without a RectTransform gets nothing placed.
void RunLayout(GameObject& root) {
    for (int axis = 0; axis < 2; ++axis) {
        CalculateAxis(root, axis);
        PlaceAxis(root, axis);
    }
}

}  // namespace Engine
