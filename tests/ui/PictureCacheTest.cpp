// Pictures as the game keeps them: the PNG header that sizes a picture before
// (or instead of) its decoding, pictures decoded only when read, and the
// painter's textures, which go with their pictures and stay within a budget.

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Resources.h"
#include "tests/CaseNames.h"
#include "tests/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

const Engine::Color kRed{1, 0, 0, 1};
const Engine::Color kGreen{0, 1, 0, 1};
const Engine::Color kBlue{0, 0, 1, 1};

const std::string kSignature = "\x89PNG\r\n\x1A\n";

// The signature and an IHDR chunk of these fields, its CRC right unless `badCrc`.
std::string Header(std::uint32_t width, std::uint32_t height, int depth = 8, int colour = 6,
                   int interlace = 0, bool badCrc = false, std::uint32_t length = 13) {
    std::string body = "IHDR" + BigEndian(width) + BigEndian(height) + static_cast<char>(depth) +
                       static_cast<char>(colour) + '\0' + '\0' + static_cast<char>(interlace);
    return kSignature + BigEndian(length) + body + BigEndian(Crc(body) ^ (badCrc ? 1u : 0u));
}

std::string Bundled(const std::string& name) {
    std::ifstream in(fs::path(STORIES_DATA_DIR) / "Sprites" / (name + ".png"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HeaderCase {
    const char* name;
    std::string bytes;
    std::optional<std::pair<int, int>> size;  // none: not taken for a PNG header
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class PngHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PngHeader, GivesTheSizeOfASoundHeaderAndNothingForAnyOther) {
    EXPECT_EQ(Engine::Resources::PngSize(GetParam().bytes, "test.png"), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngHeader,
    ::testing::Values(
        HeaderCase{"rgba 8 bit", Header(3, 5), std::pair{3, 5}},
        HeaderCase{"grey 1 bit", Header(7, 1, 1, 0), std::pair{7, 1}},
        HeaderCase{"palette 4 bit interlaced", Header(2, 9, 4, 3, 1), std::pair{2, 9}},
        HeaderCase{"rgb 16 bit", Header(1, 1, 16, 2), std::pair{1, 1}},
        HeaderCase{"the largest side", Header(16384, 4096), std::pair{16384, 4096}},
        HeaderCase{"a bundled picture", Bundled("Star"), std::pair{128, 128}},
        HeaderCase{"a wrong CRC", Header(3, 5, 8, 6, 0, true), std::nullopt},
        HeaderCase{"a chunk length other than 13", Header(3, 5, 8, 6, 0, false, 14), std::nullopt},
        HeaderCase{"rgb of 4 bits", Header(3, 5, 4, 2), std::nullopt},
        HeaderCase{"palette of 16 bits", Header(3, 5, 16, 3), std::nullopt},
        HeaderCase{"an unknown colour type", Header(3, 5, 8, 5), std::nullopt},
        HeaderCase{"an unknown interlace", Header(3, 5, 8, 6, 2), std::nullopt},
        HeaderCase{"no width", Header(0, 5), std::nullopt},
        HeaderCase{"cut short", Header(3, 5).substr(0, 32), std::nullopt},
        HeaderCase{"no signature", "GIF89a" + Header(3, 5).substr(6), std::nullopt},
        HeaderCase{"empty", "", std::nullopt}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST(PngHeaderLimits, APicturePastThemIsRefusedNamingItsFile) {
    for (const std::string& bytes :
         {Header(16385, 1), Header(1, 16385), Header(16384, 16384), Header(8193, 8192)}) {
        try {
            Engine::Resources::PngSize(bytes, "Sprites/Huge.png");
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Sprites/Huge.png: a picture of ", 0), 0u)
                << e.what();
        }
    }
}

// A folder of the test's own with pictures in it.
class PictureFiles : public ::testing::Test {
protected:
    PictureFiles() {
        dir = fs::temp_directory_path() / ("stories-pictures-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~PictureFiles() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    fs::path dir;
};

// A header past the limits is refused before anything is decoded or allocated,
// whether the picture would be decoded now or later.
TEST_F(PictureFiles, AHugePictureIsRefusedBeforeItsPixelsAreDecoded) {
    const fs::path file = Write("Huge.png", Header(20000, 20000) + "IDAT follows");
    for (bool onDemand : {false, true}) {
        try {
            Engine::ResourceTraits<Engine::Sprite>::Read(file, "Huge", onDemand);
            ADD_FAILURE() << "not refused, on demand " << onDemand;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": a picture of 20000x20000"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_THROW(Engine::ResourceTraits<Engine::Sprite>::Decode(Header(20000, 20000), "Huge",
                                                                    nullptr, "Huge.png", onDemand),
                     std::runtime_error);
    }
}

// Bytes taken out of a container are kept compressed until the pixels are read:
// the same picture as one decoded at once.
TEST_F(PictureFiles, BytesDecodedOnDemandGiveThePicturesPixels) {
    const std::string bytes = Bundled("Star");
    std::string settings = R"({"pivot": [0.25, 1]})";
    auto now = Engine::ResourceTraits<Engine::Sprite>::Decode(bytes, "Star", &settings, "Star.png");
    auto later = Engine::ResourceTraits<Engine::Sprite>::Decode(std::string(bytes), "Star",
                                                                &settings, "Star.png", true);
    const Engine::Picture& picture = later->GetPicture();
    EXPECT_FALSE(picture.Decoded());
    EXPECT_EQ(picture.Width(), now->GetPicture().Width());
    EXPECT_EQ(picture.Height(), now->GetPicture().Height());
    EXPECT_EQ(later->Pivot().x, 0.25f);
    for (int y = 0; y < picture.Height(); y += 7) {
        for (int x = 0; x < picture.Width(); x += 5) {
            ASSERT_EQ(picture.PixelAt(x, y), now->GetPicture().PixelAt(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(picture.Decoded());
}

// ---- the painter's textures ---------------------------------------------------

// A painter drawn by hand, frame by frame, over a headless image.
class Textures : public UiTest::BundledData {
protected:
    Textures() : display(world, 64, 64) {}
    Engine::Painter& Painter() { return display.GetDisplay().GetPainter(); }
    // A picture of one colour, held only by the sprite returned.
    static std::shared_ptr<Engine::Sprite> Solid(int size, Engine::Color color) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(
            surface, nullptr,
            SDL_MapRGBA(surface->format, static_cast<Uint8>(color.r * 255),
                        static_cast<Uint8>(color.g * 255), static_cast<Uint8>(color.b * 255), 255));
        return std::make_shared<Engine::Sprite>("Solid",
                                                std::make_shared<Engine::Picture>(surface));
    }
    // One frame: the sprites side by side, each in a 16-pixel square.
    void Frame(const std::vector<std::shared_ptr<Engine::Sprite>>& sprites) {
        auto& painter = Painter();
        painter.BeginFrame();
        painter.Clear(Engine::Color::Black());
        float x = 0;
        for (const auto& sprite : sprites) {
            Engine::Rect source{0, 0, sprite->PixelRect().width, sprite->PixelRect().height};
            painter.DrawSprite(*sprite, source, {x, 0, 16, 16}, Engine::Color::White());
            x += 16;
        }
        painter.EndFrame();
    }
    Engine::Color At(int x) const { return display.PixelAt(x, 63 - 8); }
    Engine::World world;
    Engine::HeadlessDisplay display;
};

TEST_F(Textures, APictureNobodyHoldsLosesItsTextureOnceNoFrameDrawsIt) {
    Painter().SetKeepsPicture(true);
    auto red = Solid(8, kRed);
    auto blue = Solid(8, kBlue);
    Frame({red, blue});
    const std::size_t both = Painter().CachedTextureCount();
    const std::int64_t bytes = Painter().CachedTextureBytes();
    EXPECT_GE(bytes, 2 * 8 * 8 * 4);
    red.reset();
    Frame({blue});
    EXPECT_EQ(Painter().CachedTextureCount(), both - 1);
    EXPECT_EQ(Painter().CachedTextureBytes(), bytes - 8 * 8 * 4);
    // A new picture where the old one was is drawn as itself, not as the old one.
    auto green = Solid(8, kGreen);
    Frame({green, blue});
    EXPECT_TRUE(UiTest::Near(At(8), kGreen)) << At(8);
    EXPECT_TRUE(UiTest::Near(At(24), kBlue)) << At(24);
}

// Past the budget, the least recently drawn textures go, never one the frame
// just drawn uses; a picture drawn again after losing its texture looks the same.
TEST_F(Textures, OverTheBudgetTheLeastRecentlyDrawnGoAndComeBackTheSame) {
    Painter().SetKeepsPicture(true);
    const std::int64_t one = 16 * 16 * 4;
    Painter().SetTextureBudget(2 * one);
    const std::vector<Engine::Color> colors = {kRed, kGreen, kBlue, Engine::Color::White()};
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    for (const auto& c : colors) {
        sprites.push_back(Solid(16, c));
    }
    // Three pictures in one frame: more than the budget, and all of them stay.
    Frame({sprites[0], sprites[1], sprites[2]});
    EXPECT_EQ(Painter().CachedTextureBytes(), 3 * one);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            Frame({sprites[i]});
            EXPECT_LE(Painter().CachedTextureBytes(), 2 * one) << round << " " << i;
            EXPECT_TRUE(UiTest::Near(At(8), colors[i])) << round << " " << i << " " << At(8);
        }
    }
    // Within the budget, nothing that is drawn in turn goes.
    Painter().SetTextureBudget(8 * one);
    for (const auto& sprite : sprites) {
        Frame({sprite});
    }
    const std::size_t kept = Painter().CachedTextureCount();
    for (const auto& sprite : sprites) {
        Frame({sprite});
    }
    EXPECT_EQ(Painter().CachedTextureCount(), kept);
    EXPECT_EQ(Painter().CachedTextureBytes(), 4 * one);
}

}  // namespace
