// A round mask clips its children's drawing and pointer hits to the ellipse in
// its rectangle, with a smooth edge, inside whatever rectangular or round masks
// hold it, and an offscreen image that keeps its picture still shows the one a
// whole drawing gives.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Color;

const Color kBackground = Color::FromBytes(20, 20, 60);
const Color kGreen = Color::FromBytes(0, 200, 0);

// A picture of one opaque colour, as a sprite.
std::shared_ptr<Engine::Sprite> SolidSprite(int size, Color color) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGBA(surface->format, Engine::ToByte(color.r), Engine::ToByte(color.g),
                             Engine::ToByte(color.b), 255));
    auto picture = std::make_shared<Engine::Picture>(surface);
    auto sprite = std::make_shared<Engine::Sprite>("Solid", picture);
    sprite->SetPixelRect({0, 0, static_cast<float>(size), static_cast<float>(size)});
    return sprite;
}

// How the masked content is drawn.
struct Content {
    const char* name;
    std::function<void(Engine::GameObject& content)> make;
};

void PrintTo(const Content& c, std::ostream* os) {
    *os << c.name;
}

// A 400 x 400 round mask (a circle of radius 200 on the 1080 x 1920 reference
// screen, drawn at 540 x 960: 100 pixels) in the middle of the screen, over a
// dark background, with green content filling its rectangle and more.
class RoundMask : public UiTest::Screen, public ::testing::WithParamInterface<Content> {
protected:
    RoundMask() : UiTest::Screen(540, 960) {}

    void SetUp() override {
        auto& back = world.CreateObject("Back", root.object);
        Engine::RectTransform::Of(back).Stretch();
        back.AddComponent<Engine::Image>().SetColor(kBackground);
        mask = &world.CreateObject("Mask", root.object);
        Engine::RectTransform::Of(*mask).SetSizeDelta({400, 400});
        round = &mask->AddComponent<Engine::EllipseMask2D>();
        content = &world.CreateObject("Content", mask);
        Engine::RectTransform::Of(*content).SetSizeDelta({600, 600});
        GetParam().make(*content);
        Engine::CreateEventSystem(world);
    }

    // The pixel at a point of the screen given from its centre, in pixels
    // (y upwards).
    Color Pixel(float dx, float dy) {
        int x = static_cast<int>(std::floor(270 + dx));
        int y = static_cast<int>(std::floor(480 - dy));
        return display.PixelAt(x, y);
    }

    Engine::GameObject* mask = nullptr;
    Engine::EllipseMask2D* round = nullptr;
    Engine::GameObject* content = nullptr;
};

TEST_P(RoundMask, DrawsInsideTheCircleOnly) {
    world.Frame();
    // Inside: the centre, and just inside the edge on each side.
    for (auto [dx, dy] : {std::pair{0.0f, 0.0f},
                          {96.5f, 0.0f},
                          {-97.5f, 0.0f},
                          {0.0f, 96.5f},
                          {0.0f, -97.5f},
                          {60, 60},
                          {-60, -60}}) {
        EXPECT_TRUE(UiTest::Near(Pixel(dx, dy), kGreen))
            << dx << ", " << dy << ": " << Pixel(dx, dy);
    }
    // Outside the circle but inside its square, and outside the square.
    for (auto [dx, dy] : {std::pair{80.0f, 80.0f},
                          {-80.0f, 80.0f},
                          {80.0f, -80.0f},
                          {-80.0f, -80.0f},
                          {101.5f, 0.0f},
                          {0.0f, -102.5f},
                          {140, 0}}) {
        EXPECT_TRUE(UiTest::Near(Pixel(dx, dy), kBackground))
            << dx << ", " << dy << ": " << Pixel(dx, dy);
    }
}

TEST_P(RoundMask, ItsEdgeIsSmooth) {
    world.Frame();
    // The pixel the edge crosses (radius 100 on the x axis) is a blend.
    Color edge = Pixel(99.5f, 0);
    EXPECT_GT(edge.g, kBackground.g + 0.1f) << edge;
    EXPECT_LT(edge.g, kGreen.g - 0.1f) << edge;
    // Without softness the edge is hard: every pixel is one or the other.
    round->SetSoftness(0);
    world.Frame();
    for (float dx = 95.5f; dx < 104; dx += 1) {
        Color c = Pixel(dx, 0.5f);
        EXPECT_TRUE(UiTest::Near(c, kGreen, 0.02f) || UiTest::Near(c, kBackground, 0.02f))
            << dx << ": " << c;
    }
}

TEST_P(RoundMask, HitsInsideTheCircleOnly) {
    world.Frame();
    auto hitsContent = [&](Engine::Vector2 screen) {
        for (const auto& hit : Engine::RaycastAll(world, screen)) {
            if (hit.gameObject == content) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hitsContent({270, 480}));
    EXPECT_TRUE(hitsContent({270 + 95, 480}));
    EXPECT_FALSE(hitsContent({270 + 80, 480 + 80}));
    EXPECT_FALSE(hitsContent({270 + 120, 480}));
}

TEST_P(RoundMask, ADisabledMaskClipsNothing) {
    round->SetEnabled(false);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(80, 80), kGreen)) << Pixel(80, 80);
    EXPECT_TRUE(UiTest::Near(Pixel(140, 0), kGreen)) << Pixel(140, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, RoundMask,
    ::testing::Values(
        Content{"Fill",
                [](Engine::GameObject& o) { o.AddComponent<Engine::Image>().SetColor(kGreen); }},
        Content{"Sprite",
                [](Engine::GameObject& o) {
                    o.AddComponent<Engine::Image>().SetSprite(SolidSprite(64, kGreen));
                }},
        Content{"MirroredSprite",
                [](Engine::GameObject& o) {
                    Engine::RectTransform::Of(o).SetLocalScale({-1, 1});
                    o.AddComponent<Engine::Image>().SetSprite(SolidSprite(64, kGreen));
                }},
        Content{"RadialFill",
                [](Engine::GameObject& o) {
                    auto& image = o.AddComponent<Engine::Image>();
                    image.SetSprite(SolidSprite(64, kGreen));
                    image.SetType(Engine::ImageType::Filled);
                    image.SetFillMethod(Engine::FillMethod::Radial360);
                    image.SetFillAmount(1);
                    // A radial fill reaches the square's corners, beyond the circle.
                    Engine::RectTransform::Of(o).SetSizeDelta({900, 900});
                }},
        Content{"NestedChild",
                [](Engine::GameObject& o) {
                    auto& child = o.GetWorld().CreateObject("Child", &o);
                    Engine::RectTransform::Of(child).Stretch();
                    child.AddComponent<Engine::Image>().SetColor(kGreen);
                    o.AddComponent<Engine::Image>().SetColor(kGreen);
                }}),
    [](const ::testing::TestParamInfo<Content>& info) { return std::string(info.param.name); });

class RoundMaskNesting : public UiTest::Screen {
protected:
    RoundMaskNesting() : UiTest::Screen(540, 960) {}

    Engine::GameObject& Make(const std::string& name, Engine::GameObject& parent,
                             Engine::Vector2 size, Engine::Vector2 position = {}) {
        auto& o = world.CreateObject(name, &parent);
        auto& rt = Engine::RectTransform::Of(o);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return o;
    }
    Color Pixel(float dx, float dy) {
        return display.PixelAt(static_cast<int>(std::floor(270 + dx)),
                               static_cast<int>(std::floor(480 - dy)));
    }
    void Fill(Engine::GameObject& o) {
        auto& green = Make("Green", o, {2000, 2000});
        green.AddComponent<Engine::Image>().SetColor(kGreen);
    }
    void SetUp() override {
        auto& back = world.CreateObject("Back", root.object);
        Engine::RectTransform::Of(back).Stretch();
        back.AddComponent<Engine::Image>().SetColor(kBackground);
    }
};

TEST_F(RoundMaskNesting, InsideARectMaskBothClip) {
    // The rectangle keeps the left half of the circle only.
    auto& rect = Make("Rect", *root.object, {400, 400}, {-200, 0});
    rect.AddComponent<Engine::RectMask2D>();
    auto& circle = Make("Circle", rect, {400, 400}, {200, 0});
    circle.AddComponent<Engine::EllipseMask2D>();
    Fill(circle);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(-50, 0), kGreen)) << Pixel(-50, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(50, 0), kBackground)) << Pixel(50, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(-80, 80), kBackground)) << Pixel(-80, 80);
}

TEST_F(RoundMaskNesting, ARectMaskInsideItClipsToBoth) {
    auto& circle = Make("Circle", *root.object, {400, 400});
    circle.AddComponent<Engine::EllipseMask2D>();
    // A wide band across the circle's middle.
    auto& band = Make("Band", circle, {1000, 100});
    band.AddComponent<Engine::RectMask2D>();
    Fill(band);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(0, 0), kGreen)) << Pixel(0, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(95, 0), kGreen)) << Pixel(95, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(0, 40), kBackground)) << Pixel(0, 40);    // above the band
    EXPECT_TRUE(UiTest::Near(Pixel(110, 0), kBackground)) << Pixel(110, 0);  // beyond the circle
}

TEST_F(RoundMaskNesting, TwoRoundMasksKeepWhereBothOverlap) {
    // Two circles of radius 100 pixels, their centres 100 pixels apart.
    auto& left = Make("Left", *root.object, {400, 400}, {-100, 0});
    left.AddComponent<Engine::EllipseMask2D>();
    auto& right = Make("Right", left, {400, 400}, {200, 0});
    right.AddComponent<Engine::EllipseMask2D>();
    Fill(right);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(0, 0), kGreen)) << Pixel(0, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(0, 60), kGreen)) << Pixel(0, 60);
    EXPECT_TRUE(UiTest::Near(Pixel(-80, 0), kBackground)) << Pixel(-80, 0);  // the left only
    EXPECT_TRUE(UiTest::Near(Pixel(80, 0), kBackground)) << Pixel(80, 0);    // the right only
    EXPECT_TRUE(UiTest::Near(Pixel(0, 95), kBackground)) << Pixel(0, 95);
}

TEST_F(RoundMaskNesting, AnEllipseFollowsItsRectangle) {
    // 800 x 200 units: 200 x 50 pixels across.
    auto& ellipse = Make("Ellipse", *root.object, {800, 200});
    ellipse.AddComponent<Engine::EllipseMask2D>();
    Fill(ellipse);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(180, 0), kGreen)) << Pixel(180, 0);
    EXPECT_TRUE(UiTest::Near(Pixel(0, 45), kGreen)) << Pixel(0, 45);
    EXPECT_TRUE(UiTest::Near(Pixel(180, 40), kBackground)) << Pixel(180, 40);
    EXPECT_TRUE(UiTest::Near(Pixel(0, 52), kBackground)) << Pixel(0, 52);
}

TEST_F(RoundMaskNesting, TextIsClippedToo) {
    auto& circle = Make("Circle", *root.object, {400, 400});
    circle.AddComponent<Engine::EllipseMask2D>();
    auto& label = Make("Label", circle, {1400, 800});
    auto& text = label.AddComponent<Engine::Text>();
    text.SetFontSize(640);
    text.SetAlignment(Engine::TextAlign::MiddleCenter);
    text.SetColor(kGreen);
    text.SetText("WMW");
    world.Frame();
    // In the circle's square (200 x 200 pixels around the centre), the text shows
    // inside the circle and nowhere outside it.
    int inside = 0;
    for (int y = 380; y < 580; ++y) {
        for (int x = 170; x < 370; ++x) {
            float dx = static_cast<float>(x) + 0.5f - 270, dy = static_cast<float>(y) + 0.5f - 480;
            Color c = display.PixelAt(x, y);
            if (dx * dx + dy * dy > 101 * 101) {
                ASSERT_TRUE(UiTest::Near(c, kBackground)) << x << ", " << y << ": " << c;
            } else if (UiTest::Near(c, kGreen, 0.1f)) {
                ++inside;
            }
        }
    }
    EXPECT_GT(inside, 1000);
}

// A graphic that is not maskable (a frame's ornaments standing out of the round
// portrait) draws whole past the masks above it, and the masked graphics drawn
// after it are clipped again. Pointer hits stay clipped for both.
TEST_F(RoundMaskNesting, AGraphicThatIsNotMaskableDrawsWhole) {
    auto& rect = Make("Rect", *root.object, {1000, 1000});
    rect.AddComponent<Engine::RectMask2D>();
    auto& circle = Make("Circle", rect, {400, 400});
    circle.AddComponent<Engine::EllipseMask2D>();
    const Color white = Color::FromBytes(250, 250, 250);
    // A square 600 units across (150 pixels from the centre), beyond the circle and
    // beyond the rectangle's edge at 125 pixels.
    auto& frame = Make("Frame", circle, {600, 600});
    auto& frameImage = frame.AddComponent<Engine::Image>();
    frameImage.SetColor(white);
    frameImage.SetMaskable(false);
    auto& after = Make("After", circle, {2000, 2000}, {0, -1050});  // below the middle
    after.AddComponent<Engine::Image>().SetColor(kGreen);
    world.Frame();
    EXPECT_TRUE(UiTest::Near(Pixel(0, 90), white)) << Pixel(0, 90);
    EXPECT_TRUE(UiTest::Near(Pixel(80, 80), white)) << Pixel(80, 80);    // out of the circle
    EXPECT_TRUE(UiTest::Near(Pixel(0, 140), white)) << Pixel(0, 140);    // out of the rectangle
    EXPECT_TRUE(UiTest::Near(Pixel(0, -40), kGreen)) << Pixel(0, -40);   // the later sibling
    EXPECT_TRUE(UiTest::Near(Pixel(80, -80), white)) << Pixel(80, -80);  // clipped off it again
    EXPECT_TRUE(UiTest::Near(Pixel(0, -140), white)) << Pixel(0, -140);
    EXPECT_TRUE(UiTest::Near(Pixel(0, 160), kBackground)) << Pixel(0, 160);

    // Pointer positions from the centre, y upwards as the screen's are.
    auto hits = [&](Engine::GameObject& o, Engine::Vector2 fromCentre) {
        for (const auto& hit :
             Engine::RaycastAll(world, {270 + fromCentre.x, 480 + fromCentre.y})) {
            if (hit.gameObject == &o) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(hits(frame, {80, 80}));
    EXPECT_FALSE(hits(frame, {0, 140}));
    EXPECT_TRUE(hits(frame, {0, 40}));
    EXPECT_FALSE(hits(after, {80, -80}));
    EXPECT_TRUE(hits(after, {0, -40}));
}

TEST_F(RoundMaskNesting, ATemplateNamesAGraphicNotMaskable) {
    for (auto [json, maskable] : {std::pair{R"({"type": "Image"})", true},
                                  {R"({"type": "Image", "maskable": false})", false},
                                  {R"({"type": "Text", "maskable": false})", false}}) {
        auto& o = Show(std::string(R"({"name": "Frame", "components": [
            {"type": "RectTransform", "size": [400, 400]}, )") +
                           json + "]}",
                       "Frame.json");
        auto* graphic = o.GetComponent<Engine::Graphic>();
        ASSERT_NE(graphic, nullptr) << json;
        EXPECT_EQ(graphic->Maskable(), maskable) << json;
    }
}

// The picture kept between frames is the whole drawing's while a masked
// portrait moves, changes and its mask turns on and off.
TEST_F(RoundMaskNesting, AKeptPictureIsTheWholeDrawing) {
    Engine::HeadlessDisplay whole(world, 540, 960);
    whole.GetDisplay().GetPainter().SetKeepsPicture(false);
    auto& circle = Make("Circle", *root.object, {400, 400});
    auto& mask = circle.AddComponent<Engine::EllipseMask2D>();
    auto& face = Make("Face", circle, {500, 700}, {0, -100});
    auto& image = face.AddComponent<Engine::Image>();
    image.SetSprite(SolidSprite(32, kGreen));
    auto& eye = Make("Eye", face, {80, 80}, {60, 120});
    eye.AddComponent<Engine::Image>().SetColor(Color::FromBytes(250, 250, 250));
    for (int f = 0; f < 40; ++f) {
        if (f == 10) {
            image.SetColor(Color::FromBytes(255, 128, 128));
        }
        if (f == 20) {
            mask.SetEnabled(false);
        }
        if (f == 25) {
            mask.SetEnabled(true);
            mask.SetSoftness(8);
        }
        Engine::RectTransform::Of(circle).SetAnchoredPosition(
            {static_cast<float>(f % 20) * 7.3f, static_cast<float>(f) * -3.1f});
        Engine::RectTransform::Of(eye).SetAnchoredPosition({60, 120 + static_cast<float>(f)});
        world.Frame();
        SDL_Surface* a = display.Surface();
        SDL_Surface* b = whole.Surface();
        int differences = 0;
        for (int y = 0; y < a->h; ++y) {
            differences += std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch,
                                       static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch,
                                       static_cast<std::size_t>(a->w) * 4) != 0;
        }
        ASSERT_EQ(differences, 0) << "rows differ in frame " << f;
    }
}

// The template's settings.
struct Setting {
    const char* name;
    const char* json;   // the mask component
    const char* error;  // a part of the error, or "" for none
    float softness = 1;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.name;
}

class RoundMaskTemplate : public UiTest::Screen, public ::testing::WithParamInterface<Setting> {};

TEST_P(RoundMaskTemplate, ReadsItsSoftness) {
    std::string json = std::string(R"({"name": "Portrait", "components": [
        {"type": "RectTransform", "size": [400, 400]}, )") +
                       GetParam().json + "]}";
    std::string error = GetParam().error;
    if (error.empty()) {
        auto& o = Show(json, "Portrait.json");
        auto* mask = o.GetComponent<Engine::EllipseMask2D>();
        ASSERT_NE(mask, nullptr);
        EXPECT_FLOAT_EQ(mask->Softness(), GetParam().softness);
        return;
    }
    try {
        Show(json, "Portrait.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Portrait.json"), std::string::npos) << message;
        EXPECT_NE(message.find("softness"), std::string::npos) << message;
        EXPECT_NE(message.find(error), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RoundMaskTemplate,
    ::testing::Values(
        Setting{"Default", R"({"type": "EllipseMask2D"})", "", 1},
        Setting{"Soft", R"({"type": "EllipseMask2D", "softness": 6.5})", "", 6.5f},
        Setting{"Hard", R"({"type": "EllipseMask2D", "softness": 0})", "", 0},
        Setting{"Negative", R"({"type": "EllipseMask2D", "softness": -1})", "from 0 to 64"},
        Setting{"TooSoft", R"({"type": "EllipseMask2D", "softness": 65})", "from 0 to 64"},
        Setting{"NotANumber", R"({"type": "EllipseMask2D", "softness": "soft"})", "not a number"}),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
