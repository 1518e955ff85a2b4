#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"

namespace UiTest {

// Every UI test reads the bundled data of the source tree (fonts, sprites, gallery).
class BundledData : public ::testing::Test {
protected:
    BundledData() { Engine::SetAssetsPath(STORIES_DATA_DIR); }
    ~BundledData() override { Engine::SetAssetsPath({}); }
};

// A world drawn headless at a given size, with the usual cameras and root canvas.
class Screen : public BundledData {
protected:
    explicit Screen(int width = 1080, int height = 1920)
        : display(world, width, height), root(Engine::CreateUIRoot(world)) {}

    Engine::GameObject& Show(const std::string& json, const std::string& origin = "test.json") {
        templates.push_back(Engine::Template::Parse(json, origin));
        return Engine::ShowTemplate(world, *templates.back(), root);
    }

    // The image pixel at a point of an object's rectangle: (u, v) from its bottom
    // left (0, 0) to its top right (1, 1).
    Engine::Color At(const Engine::GameObject& object, float u, float v) {
        auto* rt = object.GetComponent<Engine::RectTransform>();
        Engine::Rect r = rt->RootRect();
        Engine::Vector2 canvasPoint{r.x + r.width * u, r.y + r.height * v};
        Engine::Vector2 screen = root.canvas->CanvasToScreen().Apply(canvasPoint);
        return display.PixelAt(static_cast<int>(screen.x),
                               display.Height() - 1 - static_cast<int>(screen.y));
    }
    Engine::Vector2 ScreenPoint(const Engine::GameObject& object, float u = 0.5f, float v = 0.5f) {
        Engine::Rect r = object.GetComponent<Engine::RectTransform>()->RootRect();
        return root.canvas->CanvasToScreen().Apply(
            Engine::Vector2{r.x + r.width * u, r.y + r.height * v});
    }

    Engine::World world;
    Engine::HeadlessDisplay display;
    Engine::UIRoot root;
    std::vector<std::shared_ptr<Engine::Template>> templates;
};

inline bool Near(const Engine::Color& a, const Engine::Color& b, float tolerance = 0.04f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
inline bool IsGrey(const Engine::Color& c, float tolerance = 0.02f) {
    return std::abs(c.r - c.g) <= tolerance && std::abs(c.g - c.b) <= tolerance;
}
inline float Saturation(const Engine::Color& c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

}  // namespace UiTest

namespace Engine {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << c.ToHex();
}
inline std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace Engine
