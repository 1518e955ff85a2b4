// Rectangle placement and automatic layout.

#include <gtest/gtest.h>

#include <vector>

#include <string>

#include <functional>

#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Rect;
using Engine::RectTransform;
using Engine::Vector2;

// Checks where rectangles end up, first from anchors, pivot, size and position alone, then with
// layout groups, size fitters and the canvas scale on top. The placement tests read rectangles
// straight from the transforms. The group tests build a small tree under a canvas, run a layout
// pass, directly or through a world frame, and then compare rectangles or the canvas's count of
// passes. LayoutParts changes one tree step by step and compares each partial pass with a pass
// over everything. Rectangles have y growing upwards, except in InGroup, which measures down from
// the group's top.
struct PlacementCase {
    // Becomes part of the test's name once the characters other than letters and digits are
    // replaced, so names have to differ after that too.
    const char* name;
    // The anchors are fractions of the parent and the pivot a fraction of the object itself.
    // sizeDelta is added to the span between the anchors, so it is the full size when both anchors
    // are equal.
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
    Rect expected;  // in a parent of (0, 0, 1000, 500)
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FollowsAnchorsPivotSizeAndPosition) {
    const auto& c = GetParam();
    Engine::World world;
    auto& parent = world.CreateObject("parent");
    auto& prt = RectTransform::Of(parent);
    // With both anchors at one point the parent's size is its sizeDelta alone, which gives the
    // 1000 by 500 that the expected rectangles are worked out for.
    prt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    prt.SetPivot({0, 0});
    prt.SetSizeDelta({1000, 500});
    auto& child = world.CreateObject("child", &parent);
    auto& rt = RectTransform::Of(child);
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetSizeDelta(c.sizeDelta);
    rt.SetAnchoredPosition(c.position);
    // The size is the anchor span plus sizeDelta, and the pivot sits at the matching point between
    // the anchors, moved by the position. For "stretched with insets" the width is 1000 - 40 = 960
    // and the pivot is at x 500, so the left edge is 500 - 480 = 20.
    EXPECT_EQ(rt.LocalRect(), c.expected);
}

// For "top left, pivot top left" the pivot is at (0 + 10, 500 - 20) = (10, 480). The rectangle
// hangs 100 down from there, so its y is 380.
INSTANTIATE_TEST_SUITE_P(
    Rects, Placement,
    ::testing::Values(
        PlacementCase{"centred",
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {100, 50},
                      {0, 0},
                      {450, 225, 100, 50}},
        PlacementCase{"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1000, 500}},
        PlacementCase{"stretched with insets",
                      {0, 0},
                      {1, 1},
                      {0.5f, 0.5f},
                      {-40, -20},
                      {0, 0},
                      {20, 10, 960, 480}},
        PlacementCase{"top left, pivot top left",
                      {0, 1},
                      {0, 1},
                      {0, 1},
                      {200, 100},
                      {10, -20},
                      {10, 380, 200, 100}},
        PlacementCase{"bottom right, pivot centre",
                      {1, 0},
                      {1, 0},
                      {0.5f, 0.5f},
                      {100, 100},
                      {-50, 50},
                      {900, 0, 100, 100}},
        PlacementCase{"horizontal stripe at the top",
                      {0, 1},
                      {1, 1},
                      {0.5f, 1},
                      {0, 80},
                      {0, 0},
                      {0, 420, 1000, 80}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            // GoogleTest names take letters, digits and underscores: "stretched with insets"
            // becomes stretched_with_insets. The cast is needed because isalnum is undefined for
            // negative char values.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return n;
    });

TEST(Placement, ScaleAppliesAroundThePivotToChildrenToo) {
    Engine::World world;
    auto& parent = world.CreateObject("parent");
    auto& prt = RectTransform::Of(parent);
    prt.SetPivot({0, 0});
    prt.SetSizeDelta({100, 100});
    prt.SetAnchoredPosition({100, 100});
    prt.SetLocalScale({2, 2});
    auto& child = world.CreateObject("child", &parent);
    auto& crt = RectTransform::Of(child);
    crt.SetSizeDelta({10, 10});  // centred in the parent
    // The pivot is the lower left corner, so doubling the scale leaves (100, 100) in place and
    // stretches the parent up and to the right.
    EXPECT_EQ(prt.RootRect(), (Rect{100, 100, 200, 200}));
    // In the parent the child starts at (100 - 10) / 2 = 45. Scaled by 2 that is 90 from the pivot
    // at 100, hence 190, and its size doubles to 20.
    EXPECT_EQ(crt.RootRect(), (Rect{190, 190, 20, 20}));
    // A mirrored parent (x scale -1) keeps its pivot and flips the child over it.
    prt.SetLocalScale({-1, 1});
    // The child spans 45 to 55 to the right of the pivot at x 100, so mirrored it spans 45 to 55
    // on the screen axis, 100 - 55 to 100 - 45. The width stays positive. y is not mirrored: 100 +
    // 45 = 145.
    EXPECT_EQ(crt.RootRect(), (Rect{45, 145, 10, 10}));
    // Set while the parent is still mirrored, so the position has to be converted back through the
    // negative scale to read the same afterwards.
    crt.SetRootPosition({300, 300});
    EXPECT_EQ(crt.RootPosition(), (Vector2{300, 300}));
}

// A layout group under a fixed parent, children made by the test.
class Groups : public UiTest::BundledData {
protected:
    Groups() {
        canvasObject = &world.CreateObject("canvas");
        RectTransform::Of(*canvasObject);
        canvas = &canvasObject->AddComponent<Engine::Canvas>();
        group = &world.CreateObject("group", canvasObject);
        auto& rt = RectTransform::Of(*group);
        // Equal anchors keep the group at 400 by 600 whatever the canvas measures, and the
        // expected numbers in the tests below rest on that size.
        rt.SetAnchors({0, 1}, {0, 1});
        rt.SetPivot({0, 1});
        rt.SetSizeDelta({400, 600});
        rt.SetAnchoredPosition({0, 0});
    }
    RectTransform& Child(const std::string& name, Vector2 size, float prefHeight = -1,
                         float flexHeight = -1) {
        auto& o = world.CreateObject(name, group);
        auto& rt = RectTransform::Of(o);
        rt.SetSizeDelta(size);
        // -1 stands for a height not given. Without either height the child gets no LayoutElement
        // at all; with one of them, the other is passed on as -1.
        if (prefHeight >= 0 || flexHeight >= 0) {
            auto& le = o.AddComponent<Engine::LayoutElement>();
            le.SetPreferredHeight(prefHeight);
            le.SetFlexibleHeight(flexHeight);
        }
        return rt;
    }
    Rect InGroup(RectTransform& rt) {  // relative to the group's top-left corner, y downwards
        Rect g = RectTransform::Of(*group).RootRect();
        Rect r = rt.RootRect();
        // Turns y over by comparing top edges: a child whose top is 30 below the group's top gets
        // y 30.
        return {r.x - g.x, g.YMax() - r.YMax(), r.width, r.height};
    }
    Engine::World world;
    Engine::GameObject* canvasObject;
    Engine::Canvas* canvas;
    Engine::GameObject* group;
};

TEST_F(Groups, VerticalGroupStacksPreferredHeightsWithPaddingAndSpacing) {
    auto& g = group->AddComponent<Engine::VerticalLayoutGroup>();
    // The order is left, right, top, bottom, as the rectangles below show: x is 10, the width is
    // 400 - 10 - 20 = 370 and the first row starts at 30.
    g.SetPadding({10, 20, 30, 40});
    g.SetSpacing(5);
    // Without this the rows would be stretched to share the spare height, and their preferred
    // heights could not be read from the result.
    g.SetChildForceExpandHeight(false);
    auto& a = Child("a", {50, 50}, 100);
    auto& b = Child("b", {50, 50}, 60);
    // An inactive child placed between b and c must take neither a row nor a gap.
    world.CreateObject("hidden", group).SetActive(false);
    auto& c = Child("c", {50, 50}, 40);
    canvas->UpdateLayout(true);
    EXPECT_EQ(InGroup(a), (Rect{10, 30, 370, 100}));
    EXPECT_EQ(InGroup(b), (Rect{10, 135, 370, 60}));
    // 30 + 100 + 5 puts b at 135, and 135 + 60 + 5 puts c at 200: one gap between them despite the
    // hidden child.
    EXPECT_EQ(InGroup(c), (Rect{10, 200, 370, 40}));
    // Axis 1 is the vertical one. The sum is 280, made from the children and the padding, not from
    // the group's own 600.
    EXPECT_FLOAT_EQ(g.GetLayoutSizes(1)->preferred, 30 + 100 + 5 + 60 + 5 + 40 + 40);
}

TEST_F(Groups, FlexibleChildrenShareTheRoomLeft) {
    auto& g = group->AddComponent<Engine::VerticalLayoutGroup>();
    g.SetChildForceExpandHeight(false);
    auto& a = Child("a", {0, 0}, 100);
    auto& b = Child("b", {0, 0}, 100, 1);
    auto& c = Child("c", {0, 0}, 100, 3);
    canvas->UpdateLayout(true);
    // 300 units left over: a quarter to b, three quarters to c.
    EXPECT_FLOAT_EQ(InGroup(a).height, 100);
    // The preferred heights take 300 of the 600. b has 1 of the 4 flexible parts, 75, on top of
    // its 100, and c has 3 parts, 225, on top of its own.
    EXPECT_FLOAT_EQ(InGroup(b).height, 175);
    EXPECT_FLOAT_EQ(InGroup(c).height, 325);
    EXPECT_FLOAT_EQ(InGroup(c).y, 275);
}

TEST_F(Groups, WithoutSizeControlChildrenKeepTheirSizeAndAreAligned) {
    auto& g = group->AddComponent<Engine::HorizontalLayoutGroup>();
    g.SetChildControlWidth(false);
    g.SetChildControlHeight(false);
    g.SetChildForceExpandWidth(false);
    g.SetChildForceExpandHeight(false);
    g.SetSpacing(10);
    g.SetAlignment(Engine::ChildAlignment::MiddleCenter);
    auto& a = Child("a", {100, 50});
    auto& b = Child("b", {80, 200});
    canvas->UpdateLayout(true);
    // The row is 100 + 10 + 80 = 190 wide, so it starts at (400 - 190) / 2 = 105 and b follows at
    // 105 + 100 + 10 = 215. Each child is centred in height by itself: (600 - 50) / 2 = 275 and
    // (600 - 200) / 2 = 200.
    EXPECT_EQ(InGroup(a), (Rect{105, 275, 100, 50}));
    EXPECT_EQ(InGroup(b), (Rect{215, 200, 80, 200}));
}

TEST_F(Groups, ContentSizeFitterFollowsWrappedText) {
    // The label hangs under the canvas and not the group, so no layout group has a say in its
    // size, just the fitter.
    auto& o = world.CreateObject("label", canvasObject);
    auto& rt = RectTransform::Of(o);
    // The height of 10 is too small on purpose, so it has to be replaced by the fitter. The width
    // of 300 is what makes the text wrap.
    rt.SetSizeDelta({300, 10});
    auto& text = o.AddComponent<Engine::Text>();
    text.SetFontSize(30);
    text.SetText("one two three four five six seven eight nine ten");
    auto& fitter = o.AddComponent<Engine::ContentSizeFitter>();
    fitter.SetVerticalFit(Engine::FitMode::PreferredSize);
    canvas->UpdateLayout(true);
    float lineHeight = text.GetLayout().lines.front().height;
    EXPECT_GT(text.GetLayout().lines.size(), 1u);
    // All the text has one font size, so the height of the first line stands for the others.
    EXPECT_FLOAT_EQ(rt.Size().y, lineHeight * static_cast<float>(text.GetLayout().lines.size()));
    EXPECT_FLOAT_EQ(rt.Size().x, 300);
    // Fitting the width too: one line, as wide as the text.
    fitter.SetHorizontalFit(Engine::FitMode::PreferredSize);
    // Called without true, so the pass depends on the change of the fitter having been noticed.
    canvas->UpdateLayout();
    EXPECT_EQ(text.GetLayout().lines.size(), 1u);
    EXPECT_FLOAT_EQ(rt.Size().x, text.PreferredWidth());
    EXPECT_FLOAT_EQ(rt.Size().y, lineHeight);
}

TEST_F(Groups, LayoutElementPreferredWidthWinsOverTheText) {
    RectTransform::Of(*group).SetSizeDelta({800, 100});
    auto& g = group->AddComponent<Engine::HorizontalLayoutGroup>();
    // Otherwise the single child would be stretched over the group's 800 units and hide its
    // preferred width.
    g.SetChildForceExpandWidth(false);
    auto& o = world.CreateObject("name", group);
    RectTransform::Of(o);
    auto& text = o.AddComponent<Engine::Text>();
    text.SetText("A rather long name");
    canvas->UpdateLayout(true);
    float natural = RectTransform::Of(o).Size().x;
    EXPECT_FLOAT_EQ(natural, text.PreferredWidth());
    auto& le = o.AddComponent<Engine::LayoutElement>();
    // The element joins the same object as the text, so the two offer different preferred widths.
    // The group has room for either, and the result shows which one was taken.
    le.SetPreferredWidth(431);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(RectTransform::Of(o).Size().x, 431);
    // Short of room, the group shrinks its children towards their minimum.
    RectTransform::Of(*group).SetSizeDelta({400, 100});
    canvas->UpdateLayout();
    // 431 no longer fits into 400, so the child is cut to the room there is.
    EXPECT_FLOAT_EQ(RectTransform::Of(o).Size().x, 400);
}

TEST_F(Groups, LayoutRunsOnlyAfterAChange) {
    group->AddComponent<Engine::VerticalLayoutGroup>();
    auto& a = Child("a", {0, 0}, 100);
    // The first frame takes in the pass that building the tree calls for, so counting starts from
    // a settled layout.
    world.Frame();
    auto passes = canvas->LayoutPasses();
    world.RunFrames(3);
    EXPECT_EQ(canvas->LayoutPasses(), passes);
    // Moving and scaling change no size: no new pass.
    a.SetAnchoredPosition({5, 5});
    a.SetLocalScale({2, 2});
    world.Frame();
    EXPECT_EQ(canvas->LayoutPasses(), passes);
    // Each kind of change lays the tree out again once.
    a.SetSizeDelta({1, 1});
    // One frame after each change, so that the changes are not gathered into a single pass and the
    // count goes up by exactly one.
    world.Frame();
    EXPECT_EQ(canvas->LayoutPasses(), passes + 1);
    world.CreateObject("b", group);
    world.Frame();
    EXPECT_EQ(canvas->LayoutPasses(), passes + 2);
    a.GetGameObject().SetActive(false);
    world.Frame();
    EXPECT_EQ(canvas->LayoutPasses(), passes + 3);
    world.RunFrames(2);
    // The last change leaves nothing behind that would ask for a pass in later frames.
    EXPECT_EQ(canvas->LayoutPasses(), passes + 3);
}

// A change is laid out only in the part of the tree it reaches (the changed
// object, or up through the parents whose group places it): every rectangle
// must end where a pass over the whole tree puts it, change after change.
class LayoutParts : public Groups {
protected:
    // Two columns side by side in the group, each a vertical group fitted to its
    // texts; the first holds a row of two texts in a group of its own.
    LayoutParts() {
        auto& row = group->AddComponent<Engine::HorizontalLayoutGroup>();
        row.SetChildForceExpandWidth(true);
        for (const char* name : {"left", "right"}) {
            auto& column = world.CreateObject(name, group);
            RectTransform::Of(column);
            auto& g = column.AddComponent<Engine::VerticalLayoutGroup>();
            g.SetSpacing(4);
            // Ties a column's height to its rows, so a change in one text can travel up through
            // the column to the group around it.
            column.AddComponent<Engine::ContentSizeFitter>().SetVerticalFit(
                Engine::FitMode::PreferredSize);
            columns.push_back(&column);
        }
        // Texts are stored alternately: 0, 2 and 4 are in the left column, 1, 3 and 5 in the
        // right, and 6 and 7 in the inner row. The test below picks them by these indices.
        for (int i = 0; i < 3; ++i) {
            texts.push_back(&AddText(*columns[0], "left " + std::to_string(i)));
            texts.push_back(&AddText(*columns[1], "right " + std::to_string(i)));
        }
        auto& inner = world.CreateObject("inner", columns[0]);
        RectTransform::Of(inner);
        inner.AddComponent<Engine::HorizontalLayoutGroup>();
        texts.push_back(&AddText(inner, "inner a"));
        texts.push_back(&AddText(inner, "inner b"));
        // Lays out the finished tree, so the first change made by a test costs one pass and not
        // the one for building it.
        world.Frame();
    }

    // Adds to the tree but not to texts: the caller stores the pointer if it needs the text by
    // index.
    Engine::Text& AddText(Engine::GameObject& parent, const std::string& text) {
        auto& o = world.CreateObject(text, &parent);
        RectTransform::Of(o);
        auto& t = o.AddComponent<Engine::Text>();
        t.SetText(text);
        return t;
    }

    // Every rectangle under the canvas, depth-first.
    std::vector<Rect> Rects() {
        std::vector<Rect> out;
        // A std::function, because the lambda calls itself and so needs a name it can capture.
        std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
            // Hidden objects give no rectangle. The walk still goes on to their children, which
            // are left out in turn because they are not active in the hierarchy either.
            if (auto* rt = o.GetComponent<RectTransform>(); rt && o.ActiveInHierarchy()) {
                out.push_back(rt->RootRect());
            }
            for (const auto& child : o.Children()) {
                walk(*child);
            }
        };
        walk(*canvasObject);
        return out;
    }

    // Runs the frame (the pass of the parts changed), then checks against a pass
    // over the whole tree.
    void ExpectAsAWholePass(const std::string& change) {
        // Read anew on each call, since the whole pass further down may itself move the count. The
        // caller makes its change before the call and must not run a frame in between.
        const auto passes = canvas->LayoutPasses();
        world.Frame();
        EXPECT_EQ(canvas->LayoutPasses(), passes + 1) << change;
        // A copy taken before the whole pass overwrites the rectangles. The tree is the same in
        // both walks, so equal indices mean the same object.
        const auto parts = Rects();
        // Also leaves the tree as a whole pass puts it, so an error in one step is not carried
        // into the next.
        canvas->UpdateLayout(true);
        const auto whole = Rects();
        ASSERT_EQ(parts.size(), whole.size()) << change;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(parts[i] == whole[i]) << change << ": rectangle " << i;
        }
    }

    std::vector<Engine::GameObject*> columns;
    std::vector<Engine::Text*> texts;
};

TEST_F(LayoutParts, EveryChangeEndsAsAPassOverTheWholeTree) {
    // The steps build on one another: each change is made to the tree as the earlier ones left it.
    texts[0]->SetText("a much longer text on the left that wraps over several lines");
    ExpectAsAWholePass("a longer text");
    texts[1]->GetGameObject().SetActive(false);
    ExpectAsAWholePass("a text hidden");
    AddText(*columns[1], "a new line on the right");
    ExpectAsAWholePass("a text added");
    texts[1]->GetGameObject().SetActive(true);
    ExpectAsAWholePass("a text shown again");
    // The deepest change: the text sits in the inner row, which is in the left column, which is in
    // the group, so three groups can be affected.
    texts[6]->SetText("a far wider inner text");
    ExpectAsAWholePass("a text in the inner row");
    texts[2]->GetGameObject().SetAsFirstSibling();
    ExpectAsAWholePass("a text moved first");
    // Takes a text from the right column to the left, so both columns have to be laid out again,
    // the one it left as well as the one it joined.
    texts[3]->GetGameObject().SetParent(columns[0]);
    ExpectAsAWholePass("a text moved to the other column");
    columns[0]->GetComponent<Engine::VerticalLayoutGroup>()->SetSpacing(30);
    ExpectAsAWholePass("the spacing of a column");
    // Comes after the other uses of texts, and the pointer stored at this index is not read again.
    texts[4]->GetGameObject().Destroy();
    ExpectAsAWholePass("a text destroyed");
    // Changes the room from above, while the earlier steps changed the content below: the width
    // goes from 400 to 700 for both columns.
    RectTransform::Of(*group).SetSizeDelta({700, 600});
    ExpectAsAWholePass("the group resized");
}

TEST(CanvasScale, FitsTheReferenceResolutionIntoTheScreen) {
    Engine::World world;
    auto& o = world.CreateObject("canvas");
    auto& canvas = o.AddComponent<Engine::Canvas>();
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 size;
    };
    // The scale is the smaller of width / 1080 and height / 1920. For 2160 by 3000 these are 2 and
    // 1.5625, so the scale is 1.5625 and the canvas is 2160 / 1.5625 = 1382.4 wide and 1920 high.
    // The side with room to spare gets more canvas units than the reference.
    for (const Case& c : {Case{{1080, 1920}, 1, {1080, 1920}}, Case{{540, 960}, 0.5f, {1080, 1920}},
                          Case{{1080, 1080}, 0.5625f, {1920, 1920}},
                          Case{{2160, 3000}, 1.5625f, {1382.4f, 1920}}}) {
        // No frame runs between setting the screen and reading the canvas, so the scale has to
        // follow the screen at once.
        Engine::Screen::Set(world, c.screen);
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.scale) << c.screen;
        EXPECT_NEAR(canvas.CanvasRect().width, c.size.x, 0.01f) << c.screen;
        EXPECT_NEAR(canvas.CanvasRect().height, c.size.y, 0.01f) << c.screen;
    }
    Engine::Screen::Forget(world);
}

}  // namespace
