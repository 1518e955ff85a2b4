// Drawing keeps its lists between frames and an offscreen image draws again only
// what changed: the picture is always the one a whole drawing gives, and what is
// drawn and hit follows every change of the tree.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Color;

// Pixels where two images of the same size differ.
int Differences(const Engine::HeadlessDisplay& a, const Engine::HeadlessDisplay& b) {
    SDL_Surface* sa = a.Surface();
    SDL_Surface* sb = b.Surface();
    int n = 0;
    for (int y = 0; y < sa->h; ++y) {
        const auto* ra = static_cast<const std::uint8_t*>(sa->pixels) + y * sa->pitch;
        const auto* rb = static_cast<const std::uint8_t*>(sb->pixels) + y * sb->pitch;
        if (std::memcmp(ra, rb, static_cast<std::size_t>(sa->w) * 4) == 0) {
            continue;
        }
        for (int x = 0; x < sa->w; ++x) {
            n += std::memcmp(ra + x * 4, rb + x * 4, 4) != 0;
        }
    }
    return n;
}

struct Size {
    const char* name;
    int width, height;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.name;
}

// The gallery drawn into two images of one world: one drawn whole every frame,
// one that keeps its picture and draws again only what changed.
class KeptPicture : public UiTest::Screen, public ::testing::WithParamInterface<Size> {
protected:
    KeptPicture()
        : UiTest::Screen(GetParam().width, GetParam().height),
          whole(world, GetParam().width, GetParam().height) {
        whole.GetDisplay().GetPainter().SetKeepsPicture(false);
    }
    void SetUp() override {
        auto source = Engine::Resources::Load<Engine::Template>(world, "UI/Gallery");
        ASSERT_TRUE(source);
        gallery = &Engine::ShowTemplate(world, *source, root);
        Engine::CreateEventSystem(world);
    }
    Engine::Vector2 PointOf(const std::string& path, float u = 0.5f, float v = 0.5f) {
        return ScreenPoint(*gallery->Find(path), u, v);
    }
    Engine::HeadlessDisplay whole;
    Engine::GameObject* gallery = nullptr;
};

TEST_P(KeptPicture, EveryFrameIsTheWholeDrawing) {
    auto& painter = display.GetDisplay().GetPainter();
    ASSERT_TRUE(painter.KeepsPicture());
    // What happens, frame by frame: clicks, a drag of the scroll area with its
    // inertia, labels changed, objects shown, hidden, moved and recoloured.
    std::vector<std::pair<int, std::function<void()>>> script = {
        {5, [&] { world.Input().PointerMoved(PointOf("Button")); }},
        {6, [&] { world.Input().PointerPressed(PointOf("Button")); }},
        {8, [&] { world.Input().PointerReleased(PointOf("Button")); }},
        {12, [&] { world.Input().PointerPressed(PointOf("Toggles/Three/Background")); }},
        {13, [&] { world.Input().PointerReleased(PointOf("Toggles/Three/Background")); }},
        {16,
         [&] {
             world.Input().PointerMoved(PointOf("Scroll", 0.5f, 0.3f));
             world.Input().PointerPressed(PointOf("Scroll", 0.5f, 0.3f));
         }},
        {17, [&] { world.Input().PointerMoved(PointOf("Scroll", 0.5f, 0.45f)); }},
        {18, [&] { world.Input().PointerMoved(PointOf("Scroll", 0.5f, 0.6f)); }},
        {19, [&] { world.Input().PointerReleased(PointOf("Scroll", 0.5f, 0.6f)); }},
        {30, [&] { gallery->Find("Status")->GetComponent<Engine::Text>()->SetText("Changed"); }},
        {32, [&] { gallery->Find("Star")->SetActive(false); }},
        {34, [&] { gallery->Find("Star")->SetActive(true); }},
        {36, [&] { gallery->Find("Column/Green")->SetAsFirstSibling(); }},
        {38,
         [&] {
             gallery->Find("Rainbow")->GetComponent<Engine::Image>()->SetColor(
                 Color::FromBytes(255, 0, 0));
         }},
        {40, [&] { gallery->Find("Title")->Destroy(); }},
        {42, [&] { gallery->Find("Slider")->GetComponent<Engine::Slider>()->SetValue(0.1f); }},
    };
    std::size_t next = 0;
    for (int f = 0; f < 70; ++f) {
        for (; next < script.size() && script[next].first == f; ++next) {
            script[next].second();
        }
        world.Frame();
        ASSERT_EQ(Differences(display, whole), 0) << "frame " << f;
    }
}

TEST_P(KeptPicture, OnlyTheAnimatedPanelIsDrawnAgain) {
    auto& painter = display.GetDisplay().GetPainter();
    world.Frame();
    auto area = static_cast<std::uint64_t>(display.Width() * display.Height());
    EXPECT_EQ(painter.LastRedrawnArea(), area);
    Engine::Rect panel =
        gallery->Find("Animated")->GetComponent<Engine::RectTransform>()->RootRect();
    Engine::Rect onScreen = root.canvas->CanvasToScreen().Apply(panel);
    for (int f = 0; f < 10; ++f) {
        world.Frame();
        EXPECT_GT(painter.LastRedrawnArea(), 0u);
        EXPECT_LE(painter.LastRedrawnArea(), (onScreen.width + 4) * (onScreen.height + 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeptPicture,
                         ::testing::Values(Size{"Reference", 1080, 1920},
                                           Size{"TwoThirds", 720, 1280},
                                           Size{"Landscape", 1920, 1080}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::string(info.param.name);
                         });

// Stretched pictures under something that moves, as on a screen whose items slide
// over a backdrop: a full-screen stretch, a stretch at a fractional place inside
// a mask, one half off the screen and a greyed one. A frame draws again only
// about the moving square, and the picture stays the one a whole drawing gives.
class StretchedUnderAMove : public UiTest::Screen {
protected:
    StretchedUnderAMove() : UiTest::Screen(540, 960), whole(world, 540, 960) {
        whole.GetDisplay().GetPainter().SetKeepsPicture(false);
    }
    Engine::HeadlessDisplay whole;
};

TEST_F(StretchedUnderAMove, OnlyWhatMovesIsDrawnAgainAndThePictureIsTheWholeDrawing) {
    Show(R"({"name": "Backdrop", "components": [
        {"type": "RectTransform", "stretch": true},
        {"type": "Image", "sprite": "Sprites/Rainbow", "color": "#FFFFFFD0"}]})");
    Show(R"({"name": "Masked", "components": [
        {"type": "RectTransform", "size": [700, 300.5], "position": [0, 200]},
        {"type": "RectMask2D"}],
        "children": [{"name": "Glow", "components": [
            {"type": "RectTransform", "size": [333.3, 211.7], "position": [180.4, 20.6]},
            {"type": "Image", "sprite": "Sprites/Circle", "color": "#FF8040A0"}]}]})");
    Show(R"({"name": "Off", "components": [
        {"type": "RectTransform", "size": [600.2, 250.9], "position": [-700.3, -500.7]},
        {"type": "Image", "sprite": "Sprites/Star", "color": "#80FFFF"}]})");
    auto& greyed = Show(R"({"name": "Greyed", "components": [
        {"type": "RectTransform", "size": [517.7, 317.1], "position": [130.2, -120.9]},
        {"type": "Image", "sprite": "Sprites/Star"}]})");
    greyed.GetComponent<Engine::Image>()->GetMaterial().SetFloat(Engine::kDesaturation, 0.6f);
    auto& square = Show(R"({"name": "Square", "components": [
        {"type": "RectTransform", "size": [60, 60], "position": [-400, 0]},
        {"type": "Image", "color": "#20E040"}]})");
    auto& painter = display.GetDisplay().GetPainter();
    world.Frame();
    ASSERT_EQ(Differences(display, whole), 0);
    for (int f = 0; f < 40; ++f) {
        // Across all four, a little more than a pixel a frame.
        Engine::RectTransform::Of(square).SetAnchoredPosition(
            {-400.0f + 21.3f * static_cast<float>(f), 600.0f - 31.7f * static_cast<float>(f)});
        world.Frame();
        ASSERT_EQ(Differences(display, whole), 0) << "frame " << f;
        // The square's old and new place, with the pixel either side (on this
        // half-size screen the square is 30 pixels wide).
        EXPECT_LE(painter.LastRedrawnArea(), 2u * 34u * 34u) << "frame " << f;
    }
    EXPECT_GT(painter.PrescaledCount(), 0u);
}

// Two lights pulsing, one at the top and one at the bottom, with a panel drawn
// between them that stays as it is: only the lights are drawn again.
TEST_F(StretchedUnderAMove, TwoChangesApartLeaveWhatIsDrawnBetweenThemAlone) {
    auto& top = Show(R"({"name": "Top", "components": [
        {"type": "RectTransform", "size": [80, 80], "position": [-300, 700]},
        {"type": "Image", "color": "#FFD040"}]})");
    Show(R"({"name": "Between", "components": [
        {"type": "RectTransform", "size": [900, 1200]},
        {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#A0C0FF"}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "stretch": true}, {"type": "Text", "text": "Still"}]}]})");
    auto& bottom = Show(R"({"name": "Bottom", "components": [
        {"type": "RectTransform", "size": [80, 80], "position": [300, -700]},
        {"type": "Image", "color": "#40D0FF"}]})");
    auto& painter = display.GetDisplay().GetPainter();
    world.Frame();
    for (int f = 0; f < 20; ++f) {
        const float alpha = 0.3f + 0.03f * static_cast<float>(f);
        top.GetComponent<Engine::Image>()->SetAlpha(alpha);
        bottom.GetComponent<Engine::Image>()->SetAlpha(1 - alpha);
        world.Frame();
        ASSERT_EQ(Differences(display, whole), 0) << "frame " << f;
        // Both 40 x 40 pixels on this half-size screen.
        EXPECT_LE(painter.LastRedrawnArea(), 2u * 42u * 42u) << "frame " << f;
    }
}

class Drawing : public UiTest::Screen {
protected:
    Drawing() : UiTest::Screen(540, 960) {}
};

TEST_F(Drawing, AnUnchangedScreenDrawsNothingAgain) {
    Show(R"({"name": "Panel", "components": [
        {"type": "RectTransform", "size": [400, 300]},
        {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced"}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "stretch": true}, {"type": "Text", "text": "Still"}]}]})");
    auto& painter = display.GetDisplay().GetPainter();
    world.Frame();
    EXPECT_EQ(painter.LastRedrawnArea(), 540u * 960u);  // the first frame is drawn whole
    world.RunFrames(3);
    EXPECT_EQ(painter.LastRedrawnArea(), 0u);
    painter.Invalidate();
    world.Frame();
    EXPECT_EQ(painter.LastRedrawnArea(), 540u * 960u);
}

// Two full-screen images, red below blue, changed after the first frame: the next
// frame draws (and hits) what the change leaves on top.
struct Change {
    const char* name;
    std::function<void(Engine::World&, Engine::GameObject& red, Engine::GameObject& blue)> apply;
    const char* top;  // the colour at the centre afterwards, and the object hit there
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class DrawingFollows : public UiTest::Screen, public ::testing::WithParamInterface<Change> {
protected:
    DrawingFollows() : UiTest::Screen(540, 960) {}
};

TEST_P(DrawingFollows, ChangesOfTheTree) {
    auto& red = Show(R"({"name": "Red", "components": [
        {"type": "RectTransform", "stretch": true}, {"type": "Image", "color": "#FF0000"}]})");
    auto& blue = Show(R"({"name": "Blue", "components": [
        {"type": "RectTransform", "stretch": true}, {"type": "Image", "color": "#0000FF"}]})");
    world.Frame();
    ASSERT_TRUE(UiTest::Near(display.PixelAt(270, 480), *Color::Parse("#0000FF")));
    GetParam().apply(world, red, blue);
    world.Frame();
    std::string top = GetParam().top;
    Color expected = top == "Red"    ? *Color::Parse("#FF0000")
                     : top == "Blue" ? *Color::Parse("#0000FF")
                                     : *Color::Parse("#00FF00");
    EXPECT_TRUE(UiTest::Near(display.PixelAt(270, 480), expected)) << display.PixelAt(270, 480);
    auto hits = Engine::RaycastAll(world, {270, 480});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject->Name(), top);
}

Engine::GameObject& Green(Engine::World& world, Engine::GameObject* parent) {
    auto& green = world.CreateObject("Green", parent);
    Engine::RectTransform::Of(green).Stretch();
    green.AddComponent<Engine::Image>().SetColor(Color::FromBytes(0, 255, 0));
    return green;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DrawingFollows,
    ::testing::Values(
        Change{"SiblingOrder", [](auto&, auto& red, auto&) { red.SetAsLastSibling(); }, "Red"},
        Change{"GraphicDisabled",
               [](auto&, auto&, auto& blue) {
                   blue.template GetComponent<Engine::Image>()->SetEnabled(false);
               },
               "Red"},
        Change{"ObjectDeactivated", [](auto&, auto&, auto& blue) { blue.SetActive(false); }, "Red"},
        Change{"ObjectDestroyed", [](auto&, auto&, auto& blue) { blue.Destroy(); }, "Red"},
        Change{"ObjectMovedUnderAHiddenOne",
               [](auto& world, auto&, auto& blue) {
                   auto& hidden = world.CreateObject("Hidden", blue.Parent());
                   hidden.SetActive(false);
                   blue.SetParent(&hidden);
               },
               "Red"},
        Change{"ObjectMadeOnTop",
               [](auto& world, auto&, auto& blue) { Green(world, blue.Parent()); }, "Green"},
        Change{"GraphicAddedToAnObject",
               [](auto& world, auto& red, auto&) {
                   auto& green = world.CreateObject("Green", &red);
                   Engine::RectTransform::Of(green).Stretch();
                   red.SetAsLastSibling();
                   green.template AddComponent<Engine::Image>().SetColor(
                       Color::FromBytes(0, 255, 0));
               },
               "Green"},
        Change{"TransparentGroup",
               [](auto&, auto&, auto& blue) {
                   auto& group = blue.template AddComponent<Engine::CanvasGroup>();
                   group.SetAlpha(0);
                   group.SetBlocksRaycasts(false);
               },
               "Red"},
        Change{"CanvasSortedAbove",
               [](auto& world, auto&, auto&) {
                   auto& overlay = world.CreateObject("Overlay");
                   Engine::RectTransform::Of(overlay);
                   auto& canvas = overlay.template AddComponent<Engine::Canvas>();
                   Green(world, &overlay);
                   canvas.SetSortingOrder(1);
               },
               "Green"}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
