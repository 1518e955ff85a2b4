// The input state: fed at any time, applied at the start of the next frame,
// "went down" for exactly one frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/Support.h"

namespace {

using Engine::InputState;
using Engine::Key;
using Engine::TouchPhase;
using Engine::Vector2;
using Engine::World;

// Bundles the four one-frame answers so that a single comparison checks them together; Flags{}
// means that nothing happened.
struct Flags {
    bool down = false;
    bool up = false;
    bool any = false;
    bool back = false;
    bool operator==(const Flags&) const = default;
};

// Lets gtest print the four values when a comparison fails; without it the failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "{down " << f.down << ", up " << f.up << ", any " << f.any << ", back " << f.back
               << "}";
}

Flags Read(const InputState& input) {
    // Filled by position, so the order must follow the fields of Flags: down, up, any, back. The
    // expected values in the cases below use the same order.
    return {input.PointerWentDown(), input.PointerWentUp(), input.AnyWentDown(),
            input.BackWentDown()};
}

struct FeedCase {
    const char* name;
    std::function<void(InputState&)> before;  // fed, then a frame runs, before the case
    std::function<void(InputState&)> feed;
    Flags expected;
};

void PrintTo(const FeedCase& c, std::ostream* out) {
    *out << c.name;
}

class InputFeedTest : public ::testing::TestWithParam<FeedCase> {};

TEST_P(InputFeedTest, TakesEffectInTheNextFrameForThatFrameOnly) {
    const auto& c = GetParam();
    World world;
    // A case with nullptr here gives an empty std::function, which tests as false; calling it
    // would throw.
    if (c.before) {
        c.before(world.Input());
    }
    // Two frames are needed: the first applies what was fed above, the second ends its one-frame
    // flags. What is left is the lasting state, such as a held button.
    world.Frame();
    world.Frame();
    Flags idle = Read(world.Input());
    EXPECT_EQ(idle, Flags{});

    c.feed(world.Input());
    // Feeding only queues the event. Until a frame starts, the answers must stay as they were.
    EXPECT_EQ(Read(world.Input()), idle) << "applied before the frame";
    world.Frame();
    EXPECT_EQ(Read(world.Input()), c.expected);
    world.Frame();
    EXPECT_EQ(Read(world.Input()), Flags{}) << "lasted more than one frame";
}

const Vector2 At{10, 20};

// Only the primary button and the first finger act as the pointer. A second button, a second
// finger or a key sets "any" but not "down", and the back key sets "back" as well as "any".
// Releases set "up" for the pointer alone, and a cancelled touch counts as one. Moves, scrolling
// and a touch that never began set nothing.
INSTANTIATE_TEST_SUITE_P(
    Feeds, InputFeedTest,
    ::testing::Values(
        FeedCase{"PrimaryButton",
                 nullptr,
                 [](InputState& i) { i.PointerPressed(At); },
                 {true, false, true, false}},
        FeedCase{"SecondaryButton",
                 nullptr,
                 [](InputState& i) { i.PointerPressed(At, 1); },
                 {false, false, true, false}},
        FeedCase{"FirstTouch",
                 nullptr,
                 [](InputState& i) { i.TouchEvent(3, TouchPhase::Began, At); },
                 {true, false, true, false}},
        FeedCase{"SecondTouch",
                 [](InputState& i) { i.TouchEvent(1, TouchPhase::Began, At); },
                 [](InputState& i) { i.TouchEvent(2, TouchPhase::Began, At); },
                 {false, false, true, false}},
        FeedCase{"Key",
                 nullptr,
                 [](InputState& i) { i.KeyPressed(static_cast<std::int32_t>(Key::Space)); },
                 {false, false, true, false}},
        FeedCase{
            "BackKey", nullptr, [](InputState& i) { i.BackPressed(); }, {false, false, true, true}},
        FeedCase{"PointerMove", nullptr, [](InputState& i) { i.PointerMoved(At); }, {}},
        FeedCase{"Scroll", nullptr, [](InputState& i) { i.Scrolled(2); }, {}},
        FeedCase{"KeyRelease",
                 [](InputState& i) { i.KeyPressed(7); },
                 [](InputState& i) { i.KeyReleased(7); },
                 {}},
        FeedCase{"ButtonRelease",
                 [](InputState& i) { i.PointerPressed(At); },
                 [](InputState& i) { i.PointerReleased(At); },
                 {false, true, false, false}},
        FeedCase{"SecondaryRelease",
                 [](InputState& i) { i.PointerPressed(At, 1); },
                 [](InputState& i) { i.PointerReleased(At, 1); },
                 {}},
        FeedCase{"TouchEnded",
                 [](InputState& i) { i.TouchEvent(1, TouchPhase::Began, At); },
                 [](InputState& i) { i.TouchEvent(1, TouchPhase::Ended, At); },
                 {false, true, false, false}},
        FeedCase{"TouchCanceled",
                 [](InputState& i) { i.TouchEvent(1, TouchPhase::Began, At); },
                 [](InputState& i) { i.TouchEvent(1, TouchPhase::Canceled, At); },
                 {false, true, false, false}},
        FeedCase{"SecondTouchEnded",
                 [](InputState& i) {
                     i.TouchEvent(1, TouchPhase::Began, At);
                     // Finger 1 came first and is the pointer, so lifting finger 2 afterwards must
                     // not report the pointer as up.
                     i.TouchEvent(2, TouchPhase::Began, At);
                 },
                 [](InputState& i) { i.TouchEvent(2, TouchPhase::Ended, At); },
                 {}},
        FeedCase{"UnknownTouchMoved",
                 nullptr,
                 [](InputState& i) { i.TouchEvent(9, TouchPhase::Moved, At); },
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTest, InputFedDuringAFrameIsSeenInTheNextFrame) {
    Testing::Journal journal;
    World world;
    auto& probe = world.CreateObject("a").AddComponent<Testing::Probe>(journal, "a");
    probe.onUpdate = [](Testing::Probe& self) {
        auto& input = self.GetWorld().Input();
        // The counter is already raised when the action runs, so the first update writes "frame
        // 1".
        self.GetJournal().Add("frame " + std::to_string(self.updates) +
                              (input.BackWentDown() ? " back" : ""));
        // Fed in the middle of frame 1, after that frame's input was applied. It shows in frame 2
        // only, so frames 1 and 3 are expected without the " back" suffix.
        if (self.updates == 1) {
            input.BackPressed();
        }
    };
    world.RunFrames(3);
    EXPECT_EQ(journal.Count("frame 1"), 1u);
    EXPECT_EQ(journal.Count("frame 2 back"), 1u);
    EXPECT_EQ(journal.Count("frame 3"), 1u);
}

TEST(InputTest, ButtonAndKeyAreHeldUntilReleased) {
    World world;
    // The reference is kept across frames; each frame updates this same object.
    auto& input = world.Input();
    input.PointerPressed({1, 2});
    input.KeyPressed(65);
    world.Frame();
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), (Vector2{1, 2}));
    EXPECT_TRUE(input.MousePresent());
    EXPECT_TRUE(input.KeyWentDown(65));
    EXPECT_TRUE(input.KeyHeld(65));
    EXPECT_FALSE(input.KeyWentDown(66));

    input.PointerMoved({3, 4});
    world.Frame();
    EXPECT_TRUE(input.PointerHeld());
    // "Went down" is over after one frame, while "held" lasts until the release is applied.
    EXPECT_FALSE(input.KeyWentDown(65));
    EXPECT_TRUE(input.KeyHeld(65));
    EXPECT_EQ(input.PointerPosition(), (Vector2{3, 4}));

    input.PointerReleased({5, 6});
    input.KeyReleased(65);
    world.Frame();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.KeyHeld(65));
    // A release brings its own position, so the pointer moves to {5, 6} without a separate move
    // event.
    EXPECT_EQ(input.PointerPosition(), (Vector2{5, 6}));
}

TEST(InputTest, ScrollAddsUpWithinAFrame) {
    World world;
    world.Input().Scrolled(1.5f);
    // Amounts are added with their sign: 1.5 - 0.5 = 1.0. The next frame starts again from 0.
    world.Input().Scrolled(-0.5f);
    world.Frame();
    EXPECT_FLOAT_EQ(world.Input().ScrollDelta(), 1.0f);
    world.Frame();
    EXPECT_FLOAT_EQ(world.Input().ScrollDelta(), 0.0f);
}

TEST(InputTest, TouchesMoveStandStillAndGoAfterTheyEnd) {
    World world;
    auto& input = world.Input();
    input.TouchEvent(4, TouchPhase::Began, {10, 10});
    world.Frame();
    // Has to stop the test on a mismatch, since the lines below index the first touch.
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].fingerId, 4);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(input.PointerHeld());
    // The finger drives the pointer, but touch input alone does not make a mouse present.
    EXPECT_FALSE(input.MousePresent());

    world.Frame();
    // With no new event the finger stays listed; only its phase changes.
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);

    input.TouchEvent(4, TouchPhase::Moved, {13, 14});
    world.Frame();
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    // The difference to the previous position: {13, 14} minus {10, 10} is {3, 4}. Without a
    // further move it falls back to zero in the next frame.
    EXPECT_EQ(input.Touches()[0].deltaPosition, (Vector2{3, 4}));
    EXPECT_EQ(input.PointerPosition(), (Vector2{13, 14}));

    world.Frame();
    EXPECT_EQ(input.Touches()[0].deltaPosition, (Vector2{0, 0}));

    input.TouchEvent(4, TouchPhase::Ended, {13, 14});
    world.Frame();
    // An ended touch stays in the list for one more frame, so that game code can see the Ended
    // phase. The pointer is no longer held in that same frame, and the entry goes in the next one.
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(input.PointerHeld());
    world.Frame();
    EXPECT_TRUE(input.Touches().empty());
}

TEST(InputTest, FingerThatLiftsAndTouchesAgainWithinOneFrameIsDown) {
    World world;
    auto& input = world.Input();
    input.TouchEvent(1, TouchPhase::Began, {1, 1});
    input.TouchEvent(1, TouchPhase::Ended, {1, 1});
    // Began, Ended and Began of one finger all fall into the same frame. They must merge into a
    // single touch that has just begun at the last position, {5, 5}, not into two entries.
    input.TouchEvent(1, TouchPhase::Began, {5, 5});
    world.Frame();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_TRUE(input.PointerHeld());
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.Touches()[0].position, (Vector2{5, 5}));

    world.Frame();
    // The Ended from the frame before must not remove the entry now, because the same finger came
    // down again after it.
    ASSERT_EQ(input.Touches().size(), 1u) << "a finger that is down went missing";
    input.TouchEvent(1, TouchPhase::Moved, {6, 6});
    world.Frame();
    // The finger that came back is still the pointer: its moves set the position, and its final
    // lift must release the pointer.
    EXPECT_EQ(input.PointerPosition(), (Vector2{6, 6}));
    input.TouchEvent(1, TouchPhase::Ended, {6, 6});
    world.Frame();
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_FALSE(input.PointerHeld()) << "the pointer stays held after the finger left";
}

}  // namespace
