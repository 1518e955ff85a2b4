// The optional show animator: a window's show and hide last as long as its
// animation states, and a state the template lacks never keeps anybody waiting.

#include "tests/windows/WindowsTestSupport.h"

namespace WindowsTest {
namespace {

// Builds a JSON fragment that opens with a comma, so it has to follow another entry in a list of
// components. Idle is there in any case as the default state; Show and Hide are added on request.
// Animated(true, false), for example, lists Idle and Show.
std::string Animated(bool withShow, bool withHide) {
    std::string states = R"({"name": "Idle", "length": 1, "loop": true})";
    if (withShow) {
        states += R"(, {"name": "Show", "length": 0.5})";
    }
    if (withHide) {
        states += R"(, {"name": "Hide", "length": 0.5})";
    }
    return R"(, {"type": "Animator", "controller": {"layers": [{"name": "Base", "defaultState": "Idle", "states": [)" +
           states + R"(]}]}}, {"type": "ShowAnimator"})";
}

class AnimationTest : public UIWorld {
protected:
    void StartWith(bool withShow, bool withHide, bool cached = false) {
        // The template must exist before the service starts with the row that names it, and the
        // model is bound before a test shows it.
        AddWindow({"UI/Test/Animated", 1, UIViewType::Dialog, false, cached, false, 0,
                   Animated(withShow, withHide)});
        Start({Row<CreatingModel<1>, ITest<1>>("UI/Test/Animated")});
        model = std::make_shared<CreatingModel<1>>();
        Facade().BindToView(model);
    }
    // Frames run until `done`, at most `limit`; the count, or -1.
    int FramesUntil(const bool& done, int limit = 240) {
        // The flag is taken by reference because a callback flips it while frames run. It is read
        // after each frame, so a flag that is already true still costs one frame and gives 1.
        for (int i = 1; i <= limit; ++i) {
            world.Frame();
            if (done) {
                return i;
            }
        }
        return -1;
    }
    std::shared_ptr<CreatingModel<1>> model;
};

TEST_F(AnimationTest, ShowAndHideLastAsLongAsTheirStates) {
    StartWith(true, true);
    bool shown = false;
    Show(model, &shown);
    // A state of 0.5 seconds is 30 frames at this rate; the bounds leave one frame below that and
    // four above.
    int showFrames = FramesUntil(shown);
    EXPECT_GE(showFrames, 29);  // half a second at 60 frames a second
    EXPECT_LE(showFrames, 34);
    bool hidden = false;
    Facade().HideWindow(model, [&] { hidden = true; });
    int hideFrames = FramesUntil(hidden);
    EXPECT_GE(hideFrames, 29);
    EXPECT_LE(hideFrames, 34);
    EXPECT_FALSE(LoggedContaining("has no animation state"));
}

TEST_F(AnimationTest, MissingHideStateEndsTheHideAtOnceNamingTheTemplate) {
    StartWith(true, false);
    bool shown = false;
    Show(model, &shown);
    ASSERT_GT(FramesUntil(shown), 0);
    // The window is not cached, so its object is destroyed after the hide. A handle can still be
    // tested then, where a reference would dangle.
    auto object = ViewOf<1>(model)->GetGameObject().GetHandle();
    bool hidden = false;
    Facade().HideWindow(model, [&] { hidden = true; });
    // The limit of 600 frames is far beyond any state's length here, so a hide that hangs shows up
    // as -1.
    int frames = FramesUntil(hidden, 600);
    EXPECT_GT(frames, 0) << "the hide never ended";
    EXPECT_LE(frames, 2);
    EXPECT_FALSE(object);
    EXPECT_TRUE(Logged(
        "warning: The window template UI/Test/Animated.json has no animation state \"Hide\": it "
        "ends at once"));
}

TEST_F(AnimationTest, MissingShowStateEndsTheShowAtOnce) {
    StartWith(false, true);
    bool shown = false;
    Show(model, &shown);
    // The test runs no frame after the call, so the callback must have come from within it.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(LoggedContaining("has no animation state \"Show\""));
}

TEST_F(AnimationTest, ImmediateShowAndHideStillRunTheAnimator) {
    StartWith(true, true, /*cached*/ true);
    bool shown = false;
    Show(model, &shown, /*immediatly*/ true);
    // The immediate flag does not shorten the animation: 29 frames or more still pass. A timeout
    // fails as well, since -1 is below 29.
    EXPECT_GE(FramesUntil(shown), 29);
    bool hidden = false;
    Facade().HideWindow(
        model, [&] { hidden = true; }, true);
    EXPECT_GE(FramesUntil(hidden), 29);
    ASSERT_NE(ViewOf<1>(model), nullptr);  // cached
    EXPECT_FALSE(ViewOf<1>(model)->GetGameObject().ActiveSelf());
}

TEST_F(AnimationTest, AWindowDestroyedWhileHidingStillCallsBack) {
    StartWith(true, true);
    bool shown = false;
    Show(model, &shown);
    ASSERT_GT(FramesUntil(shown), 0);
    bool hidden = false;
    Facade().HideWindow(model, [&] { hidden = true; });
    // Five frames are well short of the 30 that the hide lasts, so the object is destroyed in
    // mid-animation.
    world.RunFrames(5);
    ViewOf<1>(model)->GetGameObject().Destroy();
    // Three frames are too few for the rest of the animation, so the callback has to come from the
    // destruction and not from the state's end.
    EXPECT_GT(FramesUntil(hidden, 3), 0);
}

}  // namespace
}  // namespace WindowsTest
