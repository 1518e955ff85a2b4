// The bundled windows (dialog, choice, narration, gallery) laid out and hit by the
// pointer: a pass over the part a change reaches ends where a pass over the whole
// tree does, and a ray cast that skips what cannot be hit finds what a plain look
// at every object finds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Text.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::GameObject;
using Engine::Rect;
using Engine::RectTransform;

// RelayoutCases pairs each of these with each entry of kChanges, 5 windows by 9 changes, so adding
// a path here adds nine relayout cases. The ray cast cases further down name their windows
// themselves.
const char* const kWindows[] = {"UI/Speech/DialogView", "UI/Choice/ChoiceBubble",
                                "UI/Choice/ChoiceBubblesContainer", "UI/Narration/Narration",
                                "UI/Gallery"};

// Every object of a tree, depth first.
void Visit(GameObject& o, const std::function<void(GameObject&)>& visit) {
    // The visitor runs before the children are read, so a parent always comes before its
    // descendants. Inactive objects are visited too; a caller that does not want them has to test
    // for that itself.
    visit(o);
    for (const auto& child : o.Children()) {
        Visit(*child, visit);
    }
}

// Gives at most one T per object, in tree order, and includes those on hidden objects. The result
// is empty, never null entries, when the tree has no T.
template <class T>
std::vector<T*> All(GameObject& root) {
    std::vector<T*> out;
    Visit(root, [&](GameObject& o) {
        if (auto* c = o.GetComponent<T>()) {
            out.push_back(c);
        }
    });
    return out;
}

// A bundled window on a 1080 x 1920 screen, laid out and settled.
class BundledWindow : public UiTest::Screen {
protected:
    GameObject& Open(const std::string& path) {
        // The template goes into kept so that it outlives this call and stays loaded while the
        // test works on the window. The three frames let the layout settle, so a later change
        // starts from a finished state.
        auto source = Engine::Resources::Load<Engine::Template>(world, path);
        kept.push_back(source);
        GameObject& window = Engine::ShowTemplate(world, *source, root);
        world.RunFrames(3);
        return window;
    }

    // Every active rectangle under the canvas and every label's lines.
    struct Snapshot {
        // Entries are matched between two snapshots by position only. The two lists do not run in
        // parallel: an object without a label adds to rects alone.
        std::vector<Rect> rects;
        std::vector<std::size_t> lines;
    };
    // Walks from the canvas object, not from the window, so a shift outside the window would show
    // as well. Two snapshots line up only if no object is added, removed, shown or hidden between
    // them.
    Snapshot Take() {
        Snapshot s;
        Visit(*root.object, [&](GameObject& o) {
            if (!o.ActiveInHierarchy()) {
                return;
            }
            if (auto* rt = o.GetComponent<RectTransform>()) {
                s.rects.push_back(rt->RootRect());
            }
            if (auto* text = o.GetComponent<Engine::Text>()) {
                s.lines.push_back(text->GetLayout().lines.size());
            }
        });
        return s;
    }

    std::vector<std::shared_ptr<Engine::Template>> kept;
};

// ---- relayout --------------------------------------------------------------------

struct Change {
    // Becomes part of the test's name and has no effect on the change itself.
    const char* what;
    // Changes the window; false when the window has nothing it changes.
    std::function<bool(GameObject&)> apply;
};

// Mixes Latin and Cyrillic letters, so measuring and line breaking have to cope with both scripts
// in one label.
const std::string kLongPhrase =
    "The last train leaves at midnight, and nobody on the platform seems to know where "
    "it goes; Анна смотрит на часы и ждёт.";

// Reaches labels on hidden objects as well. The result says whether there was a label at all, not
// whether its text differed from before.
bool SetTexts(GameObject& window, const std::string& text) {
    auto texts = All<Engine::Text>(window);
    for (auto* t : texts) {
        t->SetText(text);
    }
    return !texts.empty();
}

// The order matters: BundledRaycast picks entries 0 and 5 by index, so a new entry belongs at the
// end unless those indices are changed with it.
const Change kChanges[] = {
    {"a long phrase in every label", [](GameObject& w) { return SetTexts(w, kLongPhrase); }},
    {"every label emptied", [](GameObject& w) { return SetTexts(w, ""); }},
    {"a phrase typed one more word",
     [](GameObject& w) {
         SetTexts(w, "The last train ");
         // The frame lays out the shorter phrase first, so the second call changes a label that is
         // already settled. Without it only the last text would ever be laid out.
         w.GetWorld().Frame();
         return SetTexts(w, "The last train leaves ");
     }},
    {"a larger font",
     [](GameObject& w) {
         auto texts = All<Engine::Text>(w);
         for (auto* t : texts) {
             // The phrase goes in along with the size so that even a label that was empty has text
             // for the larger font to affect.
             t->SetText(kLongPhrase);
             t->SetFontSize(t->FontSize() + 12);
         }
         return !texts.empty();
     }},
    {"the first laid out child hidden",
     [](GameObject& w) {
         // Hides exactly one object: the first child that is itself active, in the first group
         // that has one. Returning at once also ends the walk over the children right after the
         // change. Groups with no active child are passed over.
         for (auto* group : All<Engine::LayoutGroup>(w)) {
             for (const auto& child : group->GetGameObject().Children()) {
                 if (child->ActiveSelf()) {
                     child->SetActive(false);
                     return true;
                 }
             }
         }
         return false;
     }},
    {"every hidden object shown",
     [](GameObject& w) {
         bool any = false;
         Visit(w, [&](GameObject& o) {
             // Tests the object's own flag, not its state in the hierarchy, so a hidden object
             // inside another hidden one is switched on too.
             if (!o.ActiveSelf()) {
                 o.SetActive(true);
                 any = true;
             }
         });
         return any;
     }},
    {"a layout element asks for more height",
     [](GameObject& w) {
         auto elements = All<Engine::LayoutElement>(w);
         for (auto* e : elements) {
             // A negative preferred height counts as 0, so -1 becomes 40 and 100 becomes 140; the
             // request is thus always at least 40.
             e->SetPreferredHeight(std::max(0.0f, e->PreferredHeight()) + 40);
         }
         return !elements.empty();
     }},
    {"a group's spacing and padding",
     [](GameObject& w) {
         auto groups = All<Engine::LayoutGroup>(w);
         for (auto* g : groups) {
             g->SetSpacing(g->Spacing() + 7);
             // Four different values, so that a pass which mixed up two sides would give different
             // rectangles.
             g->SetPadding({5, 9, 11, 3});
         }
         return !groups.empty();
     }},
    {"the window resized",
     [](GameObject& w) {
         auto& rt = RectTransform::Of(w);
         // Narrower by 120 and taller by 60, so both axes change at once. This applies to any
         // window, which is why the case is never skipped.
         rt.SetSizeDelta(rt.SizeDelta() + Engine::Vector2{-120, 60});
         return true;
     }},
};

struct RelayoutCase {
    const char* window;
    const Change* change;
};

// The window is the outer loop, so a case's index is window * 9 + change: the gallery (4) with
// every hidden object shown (5) is case 41. The pointers stay valid because kChanges is a static
// array.
std::vector<RelayoutCase> RelayoutCases() {
    std::vector<RelayoutCase> out;
    for (const char* w : kWindows) {
        for (const Change& c : kChanges) {
            out.push_back({w, &c});
        }
    }
    return out;
}

class BundledRelayout : public BundledWindow, public ::testing::WithParamInterface<RelayoutCase> {};

TEST_P(BundledRelayout, EndsWhereAPassOverTheWholeTreeEnds) {
    GameObject& window = Open(GetParam().window);
    // A change that finds nothing to act on is skipped rather than passed, since comparing an
    // untouched window would prove nothing about it.
    if (!GetParam().change->apply(window)) {
        GTEST_SKIP() << GetParam().window << " has nothing this changes";
    }
    world.Frame();  // the pass over the parts the change reaches
    // Has to be taken before the forced pass below, which lays the same objects out again; taken
    // later, it would compare the whole pass with itself.
    const Snapshot parts = Take();
    root.canvas->UpdateLayout(true);
    const Snapshot whole = Take();
    // An assertion that stops the test, because the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(parts.rects.size(), whole.rects.size());
    for (std::size_t i = 0; i < parts.rects.size(); ++i) {
        const Rect& a = parts.rects[i];
        const Rect& b = whole.rects[i];
        // The two passes may add up floats in a different order, so positions and sizes get a
        // small tolerance, while the line counts below must match exactly.
        EXPECT_NEAR(a.x, b.x, 1e-3) << "rectangle " << i;
        EXPECT_NEAR(a.y, b.y, 1e-3) << "rectangle " << i;
        EXPECT_NEAR(a.width, b.width, 1e-3) << "rectangle " << i;
        EXPECT_NEAR(a.height, b.height, 1e-3) << "rectangle " << i;
    }
    EXPECT_EQ(parts.lines, whole.lines);
}

INSTANTIATE_TEST_SUITE_P(Windows, BundledRelayout, ::testing::ValuesIn(RelayoutCases()),
                         [](const auto& info) {
                             // Googletest wants parameter names that are unique and made of
                             // letters, digits and underscores, while these strings hold slashes
                             // and spaces, so they go through the helper together with the index.
                             return TestCases::Name(
                                 info.index,
                                 std::string(info.param.window) + " " + info.param.change->what,
                                 64);
                         });

// ---- ray casts ---------------------------------------------------------------------

// What the pointer hits at a screen point, found the plain way: every active object
// with a graphic that takes rays, in drawing order, inside its rectangle, not under
// a group that lets rays through and inside every mask above it (a rectangle, or
// the ellipse in a round mask's rectangle); the last such object drawn is in front.
struct Mask {
    Rect rect;
    bool round;
    // The ellipse test scales the offset from the centre by the half sizes. For a 300 x 300
    // rectangle at (600, 900) the centre is (750, 1050): the corner (600, 900) gives u = v = -1, a
    // sum of 2, outside; (750, 900) gives 0 and -1, a sum of 1, just inside.
    bool Contains(Engine::Vector2 p) const {
        if (!round) {
            return rect.Contains(p);
        }
        Engine::Vector2 half = rect.Size() * 0.5f;
        // An empty rectangle contains nothing, and leaving here avoids dividing by zero below.
        // Written as a negated "greater than", the test also turns away NaN sizes.
        if (!(half.x > 0 && half.y > 0)) {
            return false;
        }
        Engine::Vector2 d = p - rect.Center();
        float u = d.x / half.x, v = d.y / half.y;
        return u * u + v * v <= 1;
    }
};

// Walks parents before children and siblings in order, overwriting front at each match, so the
// last match wins. Returns null when nothing is hit. It prunes only inactive subtrees, which keeps
// it independent of the shortcuts RaycastAll may take.
GameObject* PlainHit(Engine::Canvas& canvas, Engine::Vector2 screen) {
    GameObject* front = nullptr;
    std::function<void(GameObject&, bool, const std::vector<Mask>&)> walk =
        [&](GameObject& o, bool blocked, const std::vector<Mask>& masks) {
            if (!o.ActiveInHierarchy()) {
                return;
            }
            auto* rt = o.GetComponent<RectTransform>();
            auto* group = o.GetComponent<Engine::CanvasGroup>();
            if (group && group->Enabled() && !group->BlocksRaycasts()) {
                // True means that rays pass through this object. The flag is a by-value parameter,
                // so it reaches the object and all its descendants but not its siblings, and a
                // group further down that blocks rays does not clear it.
                blocked = true;
            }
            Rect own{};
            // Stays false for an object without a rectangle: it cannot be hit itself, but its
            // children are still walked.
            bool inside = false;
            if (rt) {
                own = canvas.CanvasToScreen().Apply(rt->RootRect());
                inside = own.Contains(screen);
            }
            bool unmasked = true;
            // Holds only the masks of objects above this one. An object's own mask is added
            // afterwards, so it clips the children and not the object itself.
            for (const Mask& m : masks) {
                unmasked = unmasked && m.Contains(screen);
            }
            for (const auto& c : o.Components()) {
                auto* g = dynamic_cast<Engine::Graphic*>(c.get());
                if (g && g->Enabled() && g->RaycastTarget() && !blocked && unmasked && inside) {
                    front = &o;
                    break;
                }
            }
            // A copy, so that a mask added here does not leak to this object's siblings.
            std::vector<Mask> inner = masks;
            auto* mask = o.GetComponent<Engine::RectMask2D>();
            auto* round = o.GetComponent<Engine::EllipseMask2D>();
            // A round mask adds its rectangle here and its ellipse below, and a point has to lie
            // in both.
            if (rt && ((mask && mask->Enabled()) || (round && round->Enabled()))) {
                inner.push_back({own, false});
            }
            if (rt && round && round->Enabled()) {
                inner.push_back({own, true});
            }
            for (const auto& child : o.Children()) {
                walk(*child, blocked, inner);
            }
        };
    walk(canvas.GetGameObject(), false, {});
    return front;
}

struct RaycastCase {
    const char* window;
    bool withChanges;  // every hidden object shown and a long phrase in every label
};

class BundledRaycast : public BundledWindow, public ::testing::WithParamInterface<RaycastCase> {};

TEST_P(BundledRaycast, FindsWhatAPlainLookAtEveryObjectFinds) {
    GameObject& window = Open(GetParam().window);
    if (GetParam().withChanges) {
        // Shows the hidden objects, then fills the labels. The results are ignored because a
        // window with nothing hidden is still worth casting at. The frames after it lay out the
        // new state before any rectangle is read.
        kChanges[5].apply(window);
        kChanges[0].apply(window);
        world.RunFrames(2);
    }
    // A grid of points over the screen, and the centre of every rectangle.
    std::vector<Engine::Vector2> points;
    // Both ends are included, giving 21 x 37 = 777 points, 54 apart across and about 53.3 apart
    // down, with the screen's edges among them.
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 36; ++j) {
            points.push_back({1080.0f * i / 20, 1920.0f * j / 36});
        }
    }
    // A rectangle smaller than a grid step could lie between the points above; its centre makes
    // sure that it is tried.
    for (auto* rt : All<RectTransform>(window)) {
        if (rt->GetGameObject().ActiveInHierarchy()) {
            points.push_back(root.canvas->CanvasToScreen().Apply(rt->RootRect().Center()));
        }
    }
    int hits = 0;
    for (Engine::Vector2 p : points) {
        GameObject* expected = PlainHit(*root.canvas, p);
        auto results = Engine::RaycastAll(world, p);
        GameObject* found = nullptr;
        for (const auto& r : results) {
            // The cast covers the whole world, while PlainHit knows one canvas, so the first
            // result on that canvas is the one to compare.
            if (r.canvas == root.canvas) {
                found = r.gameObject;
                break;
            }
        }
        EXPECT_EQ(found, expected)
            << "at " << p.x << ", " << p.y << ": " << (found ? found->Name() : "nothing")
            << " instead of " << (expected ? expected->Name() : "nothing");
        hits += expected ? 1 : 0;
    }
    // Without this the test would pass if both ways found nothing at every point.
    EXPECT_GT(hits, 0) << "the window has something to hit";
}

INSTANTIATE_TEST_SUITE_P(Windows, BundledRaycast,
                         ::testing::Values(RaycastCase{"UI/Speech/DialogView", false},
                                           RaycastCase{"UI/Speech/DialogView", true},
                                           RaycastCase{"UI/Choice/ChoiceBubblesContainer", true},
                                           RaycastCase{"UI/Choice/ChoiceBubble", false},
                                           RaycastCase{"UI/Narration/Narration", false},
                                           RaycastCase{"UI/Narration/Narration", true},
                                           RaycastCase{"UI/Gallery", false},
                                           RaycastCase{"UI/Gallery", true}),
                         [](const auto& info) {
                             return TestCases::Name(info.index,
                                                    std::string(info.param.window) +
                                                        (info.param.withChanges ? " changed" : ""));
                         });

// The shapes a cast may skip wrongly: a child reaching out of its parent, a child
// under a group that lets rays through while its parent takes them, children
// clipped by a rectangle and by a round mask, a hidden object over everything.
class RaycastShapes : public BundledWindow {
protected:
    // Takes r in root coordinates, whatever the parent, and turns it into an offset from the
    // parent's corner: {650, 150} inside a parent at {600, 100} is placed at (50, 50). The parent
    // needs a RectTransform already in its final place, as its rectangle is read here.
    GameObject& Box(const char* name, Rect r, GameObject& parent) {
        GameObject& o = world.CreateObject(name, &parent);
        auto& rt = RectTransform::Of(o);
        Rect p = parent.GetComponent<RectTransform>()->RootRect();
        // With both anchors on one point the size delta is the size itself, and with the pivot at
        // the same corner the anchored position is the distance between the two corners.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(r.Size());
        rt.SetAnchoredPosition({r.x - p.x, r.y - p.y});
        o.AddComponent<Engine::Image>();
        return o;
    }
};

TEST_F(RaycastShapes, FindWhatAPlainLookFinds) {
    GameObject& panel = Box("panel", {100, 100, 400, 400}, *root.object);
    // The panel ends at 500 on both axes and this box runs from 450 to 750, so most of it can be
    // hit only if the cast looks beyond the parent's rectangle.
    Box("reaching out", {450, 450, 300, 300}, panel);
    GameObject& passing = Box("passing", {600, 100, 300, 300}, *root.object);
    passing.AddComponent<Engine::CanvasGroup>().SetBlocksRaycasts(false);
    Box("under passing", {650, 150, 100, 100}, passing);
    GameObject& clipped = Box("clipped", {100, 900, 300, 300}, *root.object);
    clipped.AddComponent<Engine::RectMask2D>();
    // Spans 300 to 600 across, while the mask ends at 400, so only its first 100 units can be hit.
    Box("cut", {300, 1000, 300, 100}, clipped);
    GameObject& round = Box("round", {600, 900, 300, 300}, *root.object);
    round.AddComponent<Engine::EllipseMask2D>();
    // Same rectangle as its parent, so the corners tell the two apart: the ellipse cuts the child
    // off there, and the parent, not clipped by its own mask, is hit instead.
    Box("in the circle", {600, 900, 300, 300}, round);
    GameObject& hidden = Box("hidden", {0, 0, 1080, 1920}, *root.object);
    hidden.SetActive(false);
    GameObject& empty = world.CreateObject("no graphic", root.object);
    // Only 10 x 10 and without a graphic, so it is never hit itself; its child lies far from it
    // and must still be found.
    RectTransform::Of(empty).SetSizeDelta({10, 10});
    Box("far child", {50, 1500, 200, 200}, empty);
    // A deep chain of scaled boxes, each a little inside the one above it.
    GameObject* deep = &Box("deep 0", {700, 1400, 360, 360}, *root.object);
    for (int i = 1; i < 60; ++i) {
        // Each step moves the corner by 3 and takes 5 off the size, so the height falls from 360
        // to 360 - 59 * 5 = 65 and never reaches zero. Every seventh box is also stretched across:
        // at i = 7 it is 325 * 1.02 = 331.5 wide and reaches 4.5 past its 330 wide parent.
        Rect r = deep->GetComponent<RectTransform>()->RootRect();
        deep = &Box("deep", {r.x + 3, r.y + 3, r.width - 5, r.height - 5}, *deep);
        RectTransform::Of(*deep).SetLocalScale({i % 7 == 0 ? 1.02f : 1.0f, 1.0f});
    }
    world.RunFrames(2);
    int hits = 0;
    for (int x = 0; x <= 1080; x += 20) {
        for (int y = 0; y <= 1920; y += 20) {
            Engine::Vector2 p{static_cast<float>(x), static_cast<float>(y)};
            GameObject* expected = PlainHit(*root.canvas, p);
            auto results = Engine::RaycastAll(world, p);
            // Takes the very first result whatever its canvas, so the front object of the whole
            // world has to be the one found on this canvas.
            GameObject* found = results.empty() ? nullptr : results.front().gameObject;
            EXPECT_EQ(found, expected)
                << "at " << x << ", " << y << ": " << (found ? found->Name() : "nothing")
                << " instead of " << (expected ? expected->Name() : "nothing");
            hits += expected ? 1 : 0;
        }
    }
    EXPECT_GT(hits, 0);
}

}  // namespace
