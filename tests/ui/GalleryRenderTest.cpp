// Pixel tests of the gallery drawn headless: each element is found where its
// layout puts it, in the colours it is drawn with.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Color;
using UiTest::IsGrey;
using UiTest::Near;
using UiTest::Saturation;

// Shows the UI/Gallery template in a fresh world for each test and compares sampled pixels,
// rectangles and component values with numbers written in the tests. SetUp loads the template,
// adds the event system and runs two frames, so a test starts from a gallery already laid out and
// drawn. Objects are looked up by their path below the gallery, and pixels by fractions of an
// object's rectangle. Tests run at least one frame between an input or a property change and the
// check that depends on it.
class GalleryRender : public UiTest::Screen {
protected:
    void SetUp() override {
        auto source = Engine::Resources::Load<Engine::Template>(world, "UI/Gallery");
        // A failed load ends SetUp here, and GoogleTest then skips the test body, so no test goes
        // on with a null gallery.
        ASSERT_TRUE(source);
        gallery = &Engine::ShowTemplate(world, *source, root);
        Engine::CreateEventSystem(world);
        // The number of frames matters to the animation tests: the dial check further down expects
        // 32 frames, these 2 and its own 30.
        world.RunFrames(2);
    }
    Engine::GameObject& Get(const std::string& path) {
        Engine::GameObject* o = gallery->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Serves as the reference for "nothing drawn here", which holds as long as no gallery element
    // covers this corner.
    Color Background() { return display.PixelAt(2, 2); }
    // Counts pixels of an object's rectangle close to `color`.
    int Count(const Engine::GameObject& o, Color color, float tolerance = 0.08f) {
        int n = 0;
        // Samples the centres of a 60 by 12 grid, 720 points whatever the object's size. The
        // result is a number of samples, not of screen pixels, and the thresholds in the tests are
        // in that unit. The half-cell offset keeps samples off the border: the first u is 0.5 /
        // 60, about 0.008.
        for (int i = 0; i < 60; ++i) {
            for (int j = 0; j < 12; ++j) {
                if (Near(At(o, (i + 0.5f) / 60, (j + 0.5f) / 12), color, tolerance)) {
                    ++n;
                }
            }
        }
        return n;
    }
    void Click(Engine::Vector2 p) {
        world.Input().PointerMoved(p);
        world.Input().PointerPressed(p);
        // The press gets a frame of its own before the release, so the two reach the world as
        // separate steps and the effects of the click can be checked on return.
        world.Frame();
        world.Input().PointerReleased(p);
        world.Frame();
    }
    Engine::GameObject* gallery = nullptr;
};

TEST_F(GalleryRender, BackgroundFillsTheScreen) {
    EXPECT_TRUE(Near(Background(), *Color::Parse("#181A21"), 0.01f)) << Background();
    // Counting from 0, this is the far corner of a 1080 by 1920 screen, so the two samples span
    // the whole area.
    EXPECT_TRUE(Near(display.PixelAt(1079, 1919), *Color::Parse("#181A21"), 0.01f));
}

TEST_F(GalleryRender, ImageAtNativeSizeShowsTheSprite) {
    auto& star = Get("Star");
    EXPECT_EQ(star.GetComponent<Engine::RectTransform>()->Size(), (Engine::Vector2{128, 128}));
    Color centre = At(star, 0.5f, 0.5f);
    // Loose bounds on the channels: strong red, medium to strong green and weak blue, which
    // accepts a range of yellows and oranges.
    EXPECT_GT(centre.r, 0.9f) << centre;
    EXPECT_GT(centre.g, 0.4f) << centre;
    EXPECT_LT(centre.b, 0.4f) << centre;
    // The sprite's transparent corner shows the background.
    EXPECT_TRUE(Near(At(star, 0.03f, 0.03f), Background(), 0.01f));
}

TEST_F(GalleryRender, DesaturationDrawsTheSameSpriteInGrey) {
    auto& colour = Get("Rainbow");
    auto& grey = Get("RainbowGrey");
    int greyPixels = 0, colourful = 0;
    for (float u : {0.25f, 0.5f, 0.75f}) {
        for (float v : {0.25f, 0.7f}) {
            Color c = At(colour, u, v), g = At(grey, u, v);
            colourful += Saturation(c) > 0.3f;
            // An image that drew nothing would show the background, so a grey sample counts only
            // when it also differs from the background.
            greyPixels += IsGrey(g) && !Near(g, Background(), 0.05f);
        }
    }
    // Of the six sampled points one may fall on a pale part of the coloured sprite, but all six
    // must be grey in the other.
    EXPECT_GE(colourful, 5);
    EXPECT_EQ(greyPixels, 6);
    // The parameter is read each frame: back to 0, the sprite is in colour again.
    grey.GetComponent<Engine::Image>()->GetMaterial().SetFloat("_Desaturation", 0);
    // The new value reaches the display only when the gallery is drawn again, so a frame has to
    // pass before sampling.
    world.Frame();
    EXPECT_GT(Saturation(At(grey, 0.75f, 0.5f)), 0.3f);
}

TEST_F(GalleryRender, LabelsDrawTheirColourTagsInside) {
    auto& english = Get("English");
    auto& russian = Get("Russian");
    // Coloured words cover few of the 720 samples, hence the low count. The tolerance is wider
    // than the default of 0.08 because glyph edges blend with what is behind them.
    EXPECT_GT(Count(english, *Color::Parse("#FF7A1A"), 0.12f), 3);   // "jumps"
    EXPECT_GT(Count(russian, *Color::Parse("#3FC8FF"), 0.12f), 3);   // "выпей чаю"
    EXPECT_GT(Count(russian, *Color::Parse("#E8EAF0"), 0.12f), 10);  // the Cyrillic text itself
    // Both wrap to two lines inside their 960-unit boxes.
    auto* text = english.GetComponent<Engine::Text>();
    EXPECT_EQ(text->GetLayout().lines.size(), 2u);
    EXPECT_LE(text->RenderedWidth(), 960);
    EXPECT_EQ(russian.GetComponent<Engine::Text>()->GetLayout().lines.size(), 2u);
}

TEST_F(GalleryRender, ButtonClickChangesTheStatusLabel) {
    auto& button = Get("Button");
    EXPECT_TRUE(Near(At(button, 0.08f, 0.5f), *Color::Parse("#3D7BFF"), 0.03f))
        << At(button, 0.08f, 0.5f);
    auto& status = *Get("Status").GetComponent<Engine::Text>();
    // The state before the click is pinned first, so the checks after it can pass only if
    // something changed in between.
    EXPECT_EQ(status.GetText(), "Not clicked yet");
    EXPECT_FALSE(Get("ClickBadge").ActiveSelf());
    std::vector<std::string> logged;
    // The callback writes into logged by reference. logged is declared before listen and locals
    // are destroyed in reverse order, so it outlives the value held in listen.
    auto listen = Engine::Log::Listen(
        [&](Engine::LogLevel, const std::string& line) { logged.push_back(line); });
    Click(ScreenPoint(button, 0.3f, 0.5f));
    EXPECT_EQ(status.GetText(), "Button clicked");
    EXPECT_TRUE(Get("ClickBadge").ActiveSelf());
    EXPECT_TRUE(Near(At(Get("ClickBadge"), 0.5f, 0.5f), *Color::Parse("#5CE08A"), 0.05f));
    // Looks for the exact line anywhere in the log, so other messages written during the click do
    // no harm.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Gallery: the button was clicked"),
              logged.end());
}

TEST_F(GalleryRender, ToggleGroupShowsOneMarkAndMovesIt) {
    Color green = *Color::Parse("#5CE08A");
    // Samples the display anew on each call, so the same helper gives the state before and after
    // the click.
    auto markOf = [&](const std::string& t) {
        return At(Get("Toggles/" + t + "/Background"), 0.59f, 0.49f);
    };
    EXPECT_TRUE(Near(markOf("One"), green, 0.06f)) << markOf("One");
    // A mismatch is checked with a wider tolerance than a match, 0.2 against 0.06, which makes it
    // the stricter test: even a faint or half-drawn mark fails it.
    EXPECT_FALSE(Near(markOf("Two"), green, 0.2f));
    EXPECT_FALSE(Near(markOf("Three"), green, 0.2f));
    // The three toggles are laid out in a row, left to right, 45 apart.
    auto x = [&](const std::string& t) {
        return Get("Toggles/" + t).GetComponent<Engine::RectTransform>()->RootRect().x;
    };
    // Left edges are compared, so the step is a toggle's width of 290 plus the gap of 45, 335 in
    // all.
    EXPECT_FLOAT_EQ(x("Two") - x("One"), 290 + 45);
    EXPECT_FLOAT_EQ(x("Three") - x("Two"), 290 + 45);
    Click(ScreenPoint(Get("Toggles/Three/Background")));
    // One was not clicked itself: its mark has to go because another toggle of the group was
    // switched on.
    EXPECT_FALSE(Near(markOf("One"), green, 0.2f));
    EXPECT_TRUE(Near(markOf("Three"), green, 0.06f));
}

TEST_F(GalleryRender, SliderFillEndsAtItsValue) {
    auto& area = Get("Slider/FillArea");
    Color orange = *Color::Parse("#FF9A2E");
    // The slider stands at 0.6, so 0.3 and 0.45 of the area lie under the fill and 0.8 lies past
    // its end. The samples keep clear of the end itself.
    EXPECT_TRUE(Near(At(area, 0.3f, 0.5f), orange, 0.05f));
    EXPECT_TRUE(Near(At(area, 0.45f, 0.5f), orange, 0.05f));
    EXPECT_FALSE(Near(At(area, 0.8f, 0.5f), orange, 0.2f));
    EXPECT_FLOAT_EQ(Get("Slider").GetComponent<Engine::Slider>()->Value(), 0.6f);
}

TEST_F(GalleryRender, VerticalLayoutStacksItsRowsUnderThePadding) {
    auto rectOf = [&](const std::string& p) {
        return Get(p).GetComponent<Engine::RectTransform>()->RootRect();
    };
    Engine::Rect column = rectOf("Column");
    // Padding of 20 above and below, three rows of 70 and two gaps of 12 make 274.
    EXPECT_FLOAT_EQ(column.height, 20 + 3 * 70 + 2 * 12 + 20);  // the fitter sized it to its rows
    Engine::Rect red = rectOf("Column/Red"), green = rectOf("Column/Green"),
                 blue = rectOf("Column/Blue");
    // y grows upwards here: YMax is a rectangle's top and y its bottom, so each following row has
    // its top 12 below the bottom of the row before.
    EXPECT_FLOAT_EQ(red.YMax(), column.YMax() - 20);
    EXPECT_FLOAT_EQ(green.YMax(), red.y - 12);
    EXPECT_FLOAT_EQ(blue.YMax(), green.y - 12);
    EXPECT_FLOAT_EQ(red.x, column.x + 20);
    EXPECT_FLOAT_EQ(red.width, column.width - 40);
    EXPECT_TRUE(Near(At(Get("Column/Red"), 0.1f, 0.5f), *Color::Parse("#D9534F"), 0.03f));
    EXPECT_TRUE(Near(At(Get("Column/Green"), 0.1f, 0.5f), *Color::Parse("#4CAE4C"), 0.03f));
    EXPECT_TRUE(Near(At(Get("Column/Blue"), 0.1f, 0.5f), *Color::Parse("#428BCA"), 0.03f));
}

TEST_F(GalleryRender, ScrollAreaClipsItsItemsToTheViewport) {
    auto& scroll = Get("Scroll");
    auto& item6 = Get("Scroll/Viewport/Content/Item5");  // the one across the viewport's edge
    Engine::Rect view = scroll.GetComponent<Engine::RectTransform>()->RootRect();
    Engine::Rect item = item6.GetComponent<Engine::RectTransform>()->RootRect();
    // The clipping check means something only when the item straddles the lower edge, so the test
    // stops here if a layout change moves it.
    ASSERT_LT(item.y, view.y);  // item 5 reaches below the viewport
    ASSERT_GT(item.YMax(), view.y);
    Color inside = At(item6, 0.05f, 0.95f);
    EXPECT_TRUE(Near(inside, *Color::Parse("#2E3546"), 0.03f)) << inside;
    // Turns a point 10 units under the edge into a fraction of the item's height, measured from
    // its bottom. With the item reaching 30 below the edge and 100 high, this is (30 - 10) / 100 =
    // 0.2. That point is inside the item's rectangle, so only clipping leaves the background
    // there.
    float below = (view.y - 10 - item.y) / item.height;  // a row of item 5 under the viewport
    EXPECT_TRUE(Near(At(item6, 0.05f, below), Background(), 0.01f));
}

TEST_F(GalleryRender, ScrollAreaFollowsADrag) {
    auto& content = *Get("Scroll/Viewport/Content").GetComponent<Engine::RectTransform>();
    Engine::Vector2 start = ScreenPoint(Get("Scroll"), 0.5f, 0.3f);
    world.Input().PointerMoved(start);
    world.Input().PointerPressed(start);
    world.Frame();
    // Ten moves of 20, one per frame, carry the pointer 200 units and give the scroll area a
    // steady speed to carry on with after the release.
    for (int i = 1; i <= 10; ++i) {
        world.Input().PointerMoved({start.x, start.y + 20.0f * i});
        world.Frame();
    }
    float dragged = content.AnchoredPosition().y;
    EXPECT_NEAR(dragged, 200 - 10 /* the threshold the drag started after */, 15);
    // The release is at the last dragged point, so it adds no movement of its own and any further
    // travel comes from the 30 frames that follow.
    world.Input().PointerReleased({start.x, start.y + 200});
    world.RunFrames(30);
    EXPECT_GT(content.AnchoredPosition().y, dragged);  // inertia carried it on
}

TEST_F(GalleryRender, AnimatedPanelMovesBetweenFrames) {
    auto& mover = Get("Animated/Mover");
    float x0 = mover.GetComponent<Engine::RectTransform>()->RootRect().x;
    world.RunFrames(30);
    float x1 = mover.GetComponent<Engine::RectTransform>()->RootRect().x;
    EXPECT_GT(x1 - x0, 300);  // 760 units in a second: half a second is 380
    Color c = At(mover, 0.5f, 0.5f);
    EXPECT_GT(Saturation(c), 0.2f) << c;
    // The dial's radial fill follows the animation too.
    EXPECT_NEAR(Get("Animated/Dial").GetComponent<Engine::Image>()->FillAmount(), 32.0f / 120,
                0.02f);
}

TEST_F(GalleryRender, UnchangedGalleryIsNotLaidOutAgain) {
    // The animated panel moves, scales, fades and fills every frame: none of that
    // changes a size, so the tree is not laid out again, yet the panel is drawn moving.
    auto passes = root.canvas->LayoutPasses();
    auto& mover = Get("Animated/Mover");
    float x0 = mover.GetComponent<Engine::RectTransform>()->RootRect().x;
    world.RunFrames(5);
    EXPECT_EQ(root.canvas->LayoutPasses(), passes);
    // Shows that the animation really ran during those five frames; a frozen panel would also
    // leave the pass count unchanged.
    EXPECT_NE(mover.GetComponent<Engine::RectTransform>()->RootRect().x, x0);
    Get("Status").GetComponent<Engine::Text>()->SetText("Changed");
    world.Frame();
    // Exactly one more pass, which also shows that a text change does get through to the layout.
    EXPECT_EQ(root.canvas->LayoutPasses(), passes + 1);
}

}  // namespace
