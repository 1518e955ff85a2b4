// Copies the painter blends itself into a software target give the pictures the
// renderer gives:
//   - tinted copies, bit for bit: one row against the renderer on noise, and
//     whole drawings (clipped, off the image, greyed, stretched once, redrawn in
//     part) against the same painter drawing through the renderer alone;
//   - copies under round clips: inside them the picture unclipped, outside
//     nothing, across the soft edge an even fall-off.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Display.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TintedBlend.h"
#include "tests/CaseNames.h"

namespace {

using Engine::Color;
using Engine::PixelOrder;
using Engine::Rect;
using Engine::Tint;

// Noise in 32-bit pixels, with runs of opaque and of clear ones, as pictures have.
void Noise(SDL_Surface* surface, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < surface->h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            std::uint32_t p = random();
            if ((x / 5) % 3 == 0) {
                p |= 0xFF000000u;
            } else if ((x / 7) % 4 == 0) {
                p &= 0x00FFFFFFu;
            }
            row[x] = p;
        }
    }
}

int Differences(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            n += std::memcmp(ra + x * 4, rb + x * 4, 4) != 0;
        }
    }
    return n;
}

struct RowCase {
    const char* name;
    Tint tint;
    PixelOrder order;
    int width;
};

void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.name;
}

class TintedRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(TintedRow, GivesTheSoftwareRenderersPixels) {
    const RowCase& c = GetParam();
    const int height = 16;
    const Uint32 format =
        c.order == PixelOrder::Rgba ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_BGRA32;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, c.width, height, 32, format);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, c.width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(source && target);
    Noise(source, 1);
    Noise(target, 2);
    std::vector<std::uint8_t> ours(static_cast<const std::uint8_t*>(target->pixels),
                                   static_cast<const std::uint8_t*>(target->pixels) +
                                       static_cast<std::ptrdiff_t>(target->pitch) * height);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
    ASSERT_TRUE(renderer && texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(texture, c.tint.a);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderFlush(renderer);
    for (int y = 0; y < height; ++y) {
        Engine::BlendTintedRow(static_cast<const std::uint8_t*>(source->pixels) + y * source->pitch,
                               c.order, ours.data() + y * target->pitch, c.width, c.tint);
    }
    int different = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint8_t* a = ours.data() + y * target->pitch + x * 4;
            const std::uint8_t* b =
                static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch + x * 4;
            different += std::memcmp(a, b, 4) != 0;
        }
    }
    EXPECT_EQ(different, 0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
}

INSTANTIATE_TEST_SUITE_P(
    Tints, TintedRow,
    ::testing::Values(
        RowCase{"a colour", {200, 90, 31, 255}, PixelOrder::Rgba, 67},
        RowCase{"a colour and half alpha", {17, 255, 140, 128}, PixelOrder::Rgba, 67},
        RowCase{"alpha alone", {255, 255, 255, 77}, PixelOrder::Rgba, 64},
        RowCase{"black", {0, 0, 0, 255}, PixelOrder::Rgba, 33},
        RowCase{"no alpha", {90, 200, 10, 0}, PixelOrder::Rgba, 33},
        RowCase{"one pixel wide", {120, 60, 240, 200}, PixelOrder::Rgba, 1},
        RowCase{"three pixels wide", {120, 60, 240, 200}, PixelOrder::Rgba, 3},
        RowCase{"a source in the target's order", {220, 130, 40, 180}, PixelOrder::Bgra, 67}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// A noise picture as the painter draws it.
std::shared_ptr<Engine::Sprite> NoiseSprite(int width, int height, std::uint32_t seed) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    Noise(surface, seed);
    return std::make_shared<Engine::Sprite>("noise", std::make_shared<Engine::Picture>(surface));
}

struct DrawingCase {
    const char* name;
    // Draws frame `frame` (0, then 1) on the painter, between its frame's ends.
    std::function<void(Engine::Painter&, int frame)> draw;
};

void PrintTo(const DrawingCase& c, std::ostream* out) {
    *out << c.name;
}

// Two small images of one world: the painter blending what it can itself, and
// another to compare with.
template <class Case>
class Images : public ::testing::TestWithParam<Case> {
protected:
    static constexpr int kWidth = 96, kHeight = 72;
    Engine::World world;
    Engine::HeadlessDisplay ours{world, kWidth, kHeight};
    Engine::HeadlessDisplay other{world, kWidth, kHeight};
};

class TintedDrawing : public Images<DrawingCase> {};

TEST_P(TintedDrawing, GivesTheRenderersPicture) {
    other.GetDisplay().GetPainter().SetSoftwareTarget(nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        for (Engine::HeadlessDisplay* display : {&ours, &other}) {
            Engine::Painter& painter = display->GetDisplay().GetPainter();
            painter.BeginFrame();
            painter.Clear(Color{0.2f, 0.3f, 0.4f, 1});
            GetParam().draw(painter, frame);
            painter.EndFrame();
        }
        EXPECT_EQ(Differences(ours.Surface(), other.Surface()), 0) << "frame " << frame;
    }
}

const auto kBackdrop = NoiseSprite(96, 72, 3);
const auto kPicture = NoiseSprite(40, 30, 4);
const Rect kWhole{0, 0, 40, 30};
const Color kTint{0.9f, 0.5f, 0.25f, 0.8f};

void Backdrop(Engine::Painter& painter) {
    painter.DrawSprite(*kBackdrop, {0, 0, 96, 72}, {0, 0, 96, 72}, Color::White());
}

INSTANTIATE_TEST_SUITE_P(
    Copies, TintedDrawing,
    ::testing::Values(
        DrawingCase{"at its own size",
                    [](Engine::Painter& p, int) {
                        Backdrop(p);
                        p.DrawSprite(*kPicture, kWhole, {10, 12, 40, 30}, kTint);
                    }},
        DrawingCase{"a part of the picture, half off the image",
                    [](Engine::Painter& p, int) {
                        Backdrop(p);
                        p.DrawSprite(*kPicture, {5, 4, 30, 20}, {-12, 60, 30, 20}, kTint);
                        p.DrawSprite(*kPicture, kWhole, {80, -9, 40, 30}, kTint);
                    }},
        DrawingCase{"under a clip",
                    [](Engine::Painter& p, int) {
                        Backdrop(p);
                        p.SetClip(Rect{20, 15, 17, 11});
                        p.DrawSprite(*kPicture, kWhole, {10, 12, 40, 30}, kTint);
                        p.SetClip(std::nullopt);
                    }},
        DrawingCase{"half greyed",
                    [](Engine::Painter& p, int) {
                        Backdrop(p);
                        p.DrawSprite(*kPicture, kWhole, {10, 12, 40, 30}, kTint, 0.5f);
                    }},
        DrawingCase{"stretched smoothly, kept at its drawn size",
                    [](Engine::Painter& p, int) {
                        Backdrop(p);
                        p.DrawSprite(*kPicture, kWhole, {3, 5, 61, 47}, kTint);
                    }},
        DrawingCase{"the second frame changing one tint of two",
                    [](Engine::Painter& p, int frame) {
                        Backdrop(p);
                        p.DrawSprite(*kPicture, kWhole, {2, 2, 40, 30}, kTint);
                        p.DrawSprite(*kPicture, kWhole, {30, 30, 40, 30},
                                     frame == 0 ? kTint : Color{0.3f, 0.8f, 1, 0.6f});
                    }}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// Round clips: the ellipse inscribed in `rect` (painter coordinates, origin bottom
// left) of a soft edge of `softness` pixels.
struct RoundCase {
    const char* name;
    std::vector<Engine::Painter::RoundClip> clips;
    Rect at;  // where the 40 x 30 picture is drawn
    Color color;
    std::optional<Rect> clip = std::nullopt;
};

void PrintTo(const RoundCase& c, std::ostream* out) {
    *out << c.name;
}

// A picture of one colour.
std::shared_ptr<Engine::Sprite> FlatSprite(int width, int height, std::uint32_t abgr) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, abgr);
    return std::make_shared<Engine::Sprite>("flat", std::make_shared<Engine::Picture>(surface));
}

class RoundDrawing : public Images<RoundCase> {
protected:
    // The two frames of the case on a display: the second moves the picture by a
    // pixel, so that it is drawn again in part. `round` false leaves the round
    // clips out.
    static void Draw(Engine::HeadlessDisplay& display, const Engine::Sprite& sprite, int frame,
                     bool round = true) {
        const RoundCase& c = GetParam();
        Engine::Painter& painter = display.GetDisplay().GetPainter();
        painter.BeginFrame();
        painter.Clear(Color{0.2f, 0.3f, 0.4f, 1});
        Backdrop(painter);
        painter.SetClip(c.clip);
        if (round) {
            painter.SetRoundClips(c.clips);
        }
        Rect at = c.at;
        at.x += static_cast<float>(frame);
        painter.DrawSprite(sprite, kWhole, at, c.color);
        painter.SetRoundClips({});
        painter.SetClip(std::nullopt);
        painter.EndFrame();
    }

    // How far a pixel's centre lies inside the clips (the least over them), in
    // pixels to first order; negative outside.
    float Depth(int x, int y) const {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(kHeight - y) - 0.5f;
        float depth = 1e9f;
        for (const auto& clip : GetParam().clips) {
            const float ax = clip.rect.width / 2, ay = clip.rect.height / 2;
            const float u = (px - clip.rect.x - ax) / ax, v = (py - clip.rect.y - ay) / ay;
            const float g = 2 * std::sqrt(u * u / (ax * ax) + v * v / (ay * ay));
            depth = std::min(depth, g > 0 ? (1 - u * u - v * v) / g : 1e9f);
        }
        return depth;
    }
    float Softest() const {
        float softest = 0;
        for (const auto& clip : GetParam().clips) {
            softest = std::max(softest, clip.softness);
        }
        return softest;
    }
};

// The largest difference of a channel at a pixel.
int Distance(SDL_Surface* a, SDL_Surface* b, int x, int y) {
    const auto* pa = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch + x * 4;
    const auto* pb = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch + x * 4;
    int most = 0;
    for (int k = 0; k < 4; ++k) {
        most = std::max(most, std::abs(int{pa[k]} - int{pb[k]}));
    }
    return most;
}

// Inside the soft edges the picture is the one drawn without the clips (within two
// levels: the renderer rounds a plain copy's blending its own way); outside them
// nothing of it is drawn.
TEST_P(RoundDrawing, ShowsThePictureInsideAndNothingOutside) {
    Engine::HeadlessDisplay bare{world, kWidth, kHeight};
    for (int frame = 0; frame < 2; ++frame) {
        Draw(ours, *kPicture, frame);
        Draw(other, *kPicture, frame, false);
        Engine::Painter& painter = bare.GetDisplay().GetPainter();
        painter.BeginFrame();
        painter.Clear(Color{0.2f, 0.3f, 0.4f, 1});
        Backdrop(painter);
        painter.EndFrame();
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float depth = Depth(x, y);
                if (depth > Softest() + 1) {
                    inside = std::max(inside, Distance(ours.Surface(), other.Surface(), x, y));
                } else if (depth < -1) {
                    outside = std::max(outside, Distance(ours.Surface(), bare.Surface(), x, y));
                }
            }
        }
        EXPECT_LE(inside, 2) << "frame " << frame;
        EXPECT_EQ(outside, 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, RoundDrawing,
    ::testing::Values(
        RoundCase{"a soft circle", {{Rect{12, 8, 34, 34}, 1.5f}}, {10, 8, 40, 30}, Color::White()},
        RoundCase{"a hard ellipse", {{Rect{8, 10, 44, 24}, 0}}, {10, 8, 40, 30}, Color::White()},
        RoundCase{"a wide soft edge, tinted",
                  {{Rect{12, 4, 36, 36}, 6}},
                  {10, 8, 40, 30},
                  Color{0.9f, 0.6f, 0.3f, 0.7f}},
        RoundCase{"two clips nested",
                  {{Rect{10, 6, 40, 34}, 2}, {Rect{20, 2, 34, 30}, 1}},
                  {10, 8, 40, 30},
                  Color::White()},
        RoundCase{"half off the image",
                  {{Rect{-10, 50, 40, 40}, 1.5f}},
                  {-12, 52, 40, 30},
                  Color::White()},
        RoundCase{"under a clip",
                  {{Rect{12, 8, 34, 34}, 1.5f}},
                  {10, 8, 40, 30},
                  Color::White(),
                  Rect{0, 0, 30, 25}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// The soft edge falls off evenly across its width: white over black, the light
// under a clip that lies whole on the image adds up to the ellipse's area less
// what the edge takes (for a circle of radius a and edge s, pi (a^2 - a s + s^2/3)).
struct EdgeCase {
    const char* name;
    Engine::Painter::RoundClip clip;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class RoundEdge : public Images<EdgeCase> {};

TEST_P(RoundEdge, FadesOutEvenlyAcrossIt) {
    const Engine::Painter::RoundClip& clip = GetParam().clip;
    const auto white = FlatSprite(kWidth, kHeight, 0xFFFFFFFFu);
    Engine::Painter& painter = ours.GetDisplay().GetPainter();
    painter.BeginFrame();
    painter.Clear(Color::Black());
    painter.SetRoundClips({&clip, 1});
    painter.DrawSprite(*white, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, Color::White());
    painter.SetRoundClips({});
    painter.EndFrame();
    // Its sum, and its centre (painter coordinates), which is the ellipse's.
    double light = 0, sx = 0, sy = 0;
    SDL_Surface* image = ours.Surface();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double l =
                static_cast<const std::uint8_t*>(image->pixels)[y * image->pitch + x * 4 + 1] /
                255.0;
            light += l;
            sx += l * (x + 0.5);
            sy += l * (kHeight - y - 0.5);
        }
    }
    const double ax = clip.rect.width / 2, ay = clip.rect.height / 2;
    const double soft = clip.softness;
    const double area = M_PI * (ax * ay - (ax + ay) / 2 * soft + soft * soft / 3);
    EXPECT_NEAR(light, area, area * 0.005 + 1);
    ASSERT_GT(light, 0);
    EXPECT_NEAR(sx / light, clip.rect.x + ax, 0.05);
    EXPECT_NEAR(sy / light, clip.rect.y + ay, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, RoundEdge,
    ::testing::Values(EdgeCase{"a circle of a narrow edge", {Rect{12, 8, 34, 34}, 1.5f}},
                      EdgeCase{"a circle of a wide edge", {Rect{20, 10, 50, 50}, 12}},
                      EdgeCase{"a hard ellipse", {Rect{8, 10, 44, 24}, 0}},
                      EdgeCase{"a soft ellipse", {Rect{6, 12, 80, 40}, 3}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace
