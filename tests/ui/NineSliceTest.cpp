// Nine-sliced images drawn at scales that put their part edges between pixels:
// the parts meet exactly, with no line of what lies beneath between them.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/UiTestSupport.h"

namespace {

using Engine::Color;

struct SliceCase {
    const char* name;
    int width, height;               // the screen
    Engine::Vector2 size, position;  // the panel, in canvas units
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.name;
}

class NineSlice : public UiTest::Screen, public ::testing::WithParamInterface<SliceCase> {
protected:
    NineSlice() : UiTest::Screen(GetParam().width, GetParam().height) {}

    // The panel's pixels along one line through it (screen pixels, rows from the
    // top), leaving out the outer `margin` pixels of its rounded, smoothed rim.
    std::vector<Color> Line(const Engine::GameObject& panel, bool across, int margin) {
        Engine::Rect r = panel.GetComponent<Engine::RectTransform>()->RootRect();
        Engine::Rect s = root.canvas->CanvasToScreen().Apply(r);
        std::vector<Color> out;
        if (across) {
            int row = display.Height() - 1 - static_cast<int>(s.y + s.height / 2);
            for (int x = static_cast<int>(std::ceil(s.x)) + margin;
                 x < static_cast<int>(std::floor(s.XMax())) - margin; ++x) {
                out.push_back(display.PixelAt(x, row));
            }
        } else {
            int column = static_cast<int>(s.x + s.width / 2);
            for (int y = static_cast<int>(std::ceil(s.y)) + margin;
                 y < static_cast<int>(std::floor(s.YMax())) - margin; ++y) {
                out.push_back(display.PixelAt(column, display.Height() - 1 - y));
            }
        }
        return out;
    }
};

TEST_P(NineSlice, PartsMeetWithoutASeam) {
    const SliceCase& c = GetParam();
    char json[512];
    std::snprintf(json, sizeof json, R"({"name": "Panel", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "size": [%g, %g], "position": [%g, %g]},
        {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#3D7BFF"}]})",
                  c.size.x, c.size.y, c.position.x, c.position.y);
    auto& panel = Show(json);
    world.Frame();
    Color blue = *Color::Parse("#3D7BFF");
    for (bool across : {true, false}) {
        auto line = Line(panel, across, 3);
        ASSERT_GT(line.size(), 20u);
        for (std::size_t i = 0; i < line.size(); ++i) {
            ASSERT_TRUE(UiTest::Near(line[i], blue, 0.03f))
                << (across ? "column " : "row ") << i << " of the panel is " << line[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, NineSlice,
    ::testing::Values(SliceCase{"TwoThirds", 720, 1280, {333.3f, 111.1f}, {17.3f, 5.7f}},
                      SliceCase{"Landscape", 1920, 1080, {333.3f, 111.1f}, {-40.2f, 11.1f}},
                      SliceCase{"Odd", 1001, 1777, {250.5f, 120.25f}, {3.3f, -7.7f}},
                      SliceCase{"Reference", 1080, 1920, {320, 100}, {0, 0}}),
    [](const ::testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

}  // namespace
