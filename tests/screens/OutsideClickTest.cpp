// The outside-click detector: a press and release on something outside its
// targets tells its listeners; one inside, or with no one listening, does nothing.

#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "tests/screens/ScreensTestSupport.h"
#include "ui/components/OutsideClickDetector.h"

namespace ScreensTest {
namespace {

using UI::Components::OutsideClickDetector;

// Builds a panel with a child box inside it and a separate box below it. The panel spans 0.5 to
// 0.9 in height and the outside box 0.1 to 0.4, so they never overlap and a tap on one cannot land
// on the other.
class OutsideClick : public ScreensWorld {
protected:
    OutsideClick() {
        panel = &Box("Panel", {0.1f, 0.5f}, {0.9f, 0.9f});
        inner = &Box("Inner", {0.2f, 0.2f}, {0.8f, 0.8f}, panel);
        outside = &Box("Outside", {0.1f, 0.1f}, {0.9f, 0.4f});
        detector = &panel->AddComponent<OutsideClickDetector>();
        // Runs a frame so the boxes are laid out before a test taps them.
        world.Frame();
    }
    // With a zero size delta the box fills exactly the area between its anchors, which are
    // fractions of its parent. Without a parent it goes under the UI root.
    Engine::GameObject& Box(const char* name, Engine::Vector2 min, Engine::Vector2 max,
                            Engine::GameObject* parent = nullptr) {
        auto& o = world.CreateObject(name, parent ? parent : uiRoot.object);
        auto& r = o.AddComponent<Engine::RectTransform>();
        r.SetAnchors(min, max);
        r.SetSizeDelta({0, 0});
        o.AddComponent<Engine::Image>();
        return o;
    }

    Engine::GameObject* panel = nullptr;
    Engine::GameObject* inner = nullptr;
    Engine::GameObject* outside = nullptr;
    OutsideClickDetector* detector = nullptr;
};

TEST_F(OutsideClick, ATapOutsideTellsOnceAndATapInsideOrOnAChildDoesNot) {
    int heard = 0;
    // The token is declared after the counter and so is destroyed first, while the counter
    // captured by reference still exists.
    auto token = detector->AddClickedOutside([&] { ++heard; });
    EXPECT_EQ(detector->TargetCount(), 1u);  // its own object, none being authored

    Tap(*outside);
    EXPECT_EQ(heard, 1);
    Tap(*inner);
    // The inner box starts at 0.2 of the panel, so a tap this near the corner is meant for the
    // panel itself.
    Tap(*panel, 0.05f, 0.05f);
    EXPECT_EQ(heard, 1);
}

TEST_F(OutsideClick, OnDownItTellsOnPressAndReleaseWhenAsked) {
    detector->SetInvokeOnDown(true);
    int heard = 0;
    auto token = detector->AddClickedOutside([&] { ++heard; });
    Tap(*outside);
    // One tap is a press and a release, and each is reported once in this mode.
    EXPECT_EQ(heard, 2);
}

TEST_F(OutsideClick, AddedTargetCountsAsInside) {
    int heard = 0;
    auto token = detector->AddClickedOutside([&] { ++heard; });
    detector->AddTarget(outside);
    detector->AddTarget(nullptr);
    Tap(*outside);
    EXPECT_EQ(heard, 0);
    // The detector's own object plus the added box make two; the null target is not counted.
    EXPECT_EQ(detector->TargetCount(), 2u);
}

}  // namespace
}  // namespace ScreensTest
