// The frame driver: the order of a frame's phases, time, errors in game code.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/CaseNames.h"
#include "tests/platform/Support.h"

namespace {

using Engine::FramePhase;
using Engine::GameObject;
using Engine::LogLevel;
using Engine::Routine;
using Engine::World;
using Lines = std::vector<std::string>;
using Testing::Journal;
using Testing::LogCapture;
using Testing::Probe;

class FrameTest : public ::testing::Test {
protected:
    // Declared before world, so it is destroyed after it: probes still add lines such as OnDisable
    // and OnDestroy while the world goes down.
    Journal journal;
    // Each frame lasts exactly 0.25 s of clock time, whatever the machine does, so tests can count
    // frames and compare times exactly.
    World world{std::make_unique<Engine::FixedStepClock>(0.25)};

    // The fixture's one journal is shared by these probes, so lines from different objects end up
    // in a single order that can be compared.
    Probe& AddProbe(GameObject& object, std::string tag) {
        return object.AddComponent<Probe>(journal, std::move(tag));
    }
};

// The wait and the text are taken by value and live in the coroutine's own frame, so temporaries
// may be passed. The journal is held by reference and has to outlive the routine.
template <class Wait>
Routine Record(Journal& journal, Wait wait, std::string line) {
    co_await wait;
    journal.Add(line);
}

TEST_F(FrameTest, PhasesRunInOrder) {
    auto& probe = AddProbe(world.CreateObject("a"), "a");
    // The probe journals "a.Update" before it runs this action, so in the expected list the
    // action's line follows it.
    probe.onUpdate = [](Probe& self) {
        self.GetJournal().Add(std::string("update sees input: ") +
                              (self.GetWorld().Input().AnyWentDown() ? "yes" : "no"));
    };
    auto before = world.AddFrameHook(FramePhase::BeforeUpdate, [&] {
        journal.Add(std::string("before, input applied: ") +
                    (world.Input().KeyWentDown(42) ? "yes" : "no"));
    });
    auto update = world.AddFrameHook(FramePhase::Update, [&] { journal.Add("update hook"); });
    auto after = world.AddFrameHook(FramePhase::AfterLateUpdate, [&] { journal.Add("after"); });
    auto render = world.AddFrameHook(FramePhase::Render, [&] { journal.Add("render"); });
    // A separate object carries the routines; Plain adds no lines of its own to the expected list.
    // The end-of-frame routine is started first but must finish last, so the order comes from the
    // kind of wait and not from the order of starting.
    auto& host = world.CreateObject("host").AddComponent<Testing::Plain>();
    (void)host.StartRoutine(Record(journal, Engine::EndOfFrame{}, "end of frame"));
    (void)host.StartRoutine(Record(journal, Engine::NextFrame{}, "next frame"));
    (void)host.StartRoutine(Record(journal, Engine::WaitSeconds{0.25}, "seconds"));
    // Fed before the frame and applied as the frame starts, so even the BeforeUpdate hook already
    // sees the key.
    world.Input().KeyPressed(42);
    // Throws away the lines logged during setup, so the comparison covers the frame alone.
    journal.Take();

    world.Frame();
    // Start runs inside the first frame, just before the first Update. Routines waiting for the
    // next frame or for seconds resume after the update hooks and before LateUpdate; the 0.25 s
    // wait is due at once because one step is 0.25 s. The end-of-frame routine comes after Render.
    EXPECT_EQ(journal.Take(),
              (Lines{"before, input applied: yes", "a.Start", "a.Update", "update sees input: yes",
                     "update hook", "next frame", "seconds", "a.LateUpdate", "after", "render",
                     "end of frame"}));
    EXPECT_FALSE(world.InFrame());
}

TEST_F(FrameTest, DroppedHookSubscriptionIsNotCalledAgain) {
    int calls = 0;
    auto hook = world.AddFrameHook(FramePhase::Render, [&] { ++calls; });
    world.Frame();
    // Ends the registration, so the first frame is counted and the second is not.
    hook.Reset();
    world.Frame();
    EXPECT_EQ(calls, 1);
}

struct TimeCase {
    double step;
    double scale;
    int frames;
};

// Found by gtest through the type's namespace. The text appears in failure messages and is also
// used to build the test's name below.
void PrintTo(const TimeCase& c, std::ostream* out) {
    *out << "step " << c.step << ", scale " << c.scale << ", " << c.frames << " frames";
}

class FrameTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FrameTimeTest, GameTimeIsScaledUnscaledTimeIsNot) {
    auto [step, scale, frames] = GetParam();
    World world(std::make_unique<Engine::FixedStepClock>(step));
    world.SetTimeScale(scale);
    std::vector<double> seen;
    // Records the game time seen at the start of each frame, to show below that it has already
    // advanced by then.
    auto hook =
        world.AddFrameHook(FramePhase::BeforeUpdate, [&] { seen.push_back(world.GetTime().time); });
    world.RunFrames(frames);
    const auto& time = world.GetTime();
    EXPECT_EQ(time.frameCount, static_cast<std::uint64_t>(frames));
    EXPECT_DOUBLE_EQ(time.deltaTime, step * scale);
    EXPECT_DOUBLE_EQ(time.unscaledDeltaTime, step);
    // For step 0.25, scale 0.5 and 4 frames, game time is 0.5 while unscaled time is 1. With scale
    // 0 the frames are still counted and only game time stands still.
    EXPECT_DOUBLE_EQ(time.time, step * scale * frames);
    EXPECT_DOUBLE_EQ(time.unscaledTime, step * frames);
    EXPECT_DOUBLE_EQ(time.timeScale, scale);
    // Stops the test here if the hook did not run, since front() on an empty vector is undefined.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(frames));
    EXPECT_DOUBLE_EQ(seen.front(), step * scale);  // the time of the frame, set before it runs
}

// Steps and scales that are exact in binary, so that sums compare exactly.
INSTANTIATE_TEST_SUITE_P(Steps, FrameTimeTest,
                         ::testing::Values(TimeCase{0.25, 1, 4}, TimeCase{0.25, 0.5, 4},
                                           TimeCase{0.125, 2, 8}, TimeCase{0.5, 0, 3},
                                           TimeCase{1.0 / 64, 1, 64}),
                         [](const auto& info) {
                             // The printed case contains spaces, commas and dots, which gtest does
                             // not accept in a test name, so it goes through TestCases::Name
                             // together with the index.
                             return TestCases::Name(info.index,
                                                    ::testing::PrintToString(info.param));
                         });

TEST(ClockTest, RealClockMeasuresForwardAndCapsLongStalls) {
    // The argument is the largest delta the clock may report. Real time cannot be predicted here,
    // so only the range from 0 to 0.5 is checked.
    Engine::RealClock clock(0.5);
    for (int i = 0; i < 3; ++i) {
        double delta = clock.NextFrameDelta();
        EXPECT_GE(delta, 0.0);
        EXPECT_LE(delta, 0.5);
    }
    // With a cap of 0 whatever time has passed is cut to 0, so the cap is tested without sleeping.
    Engine::RealClock stalled(0.0);  // every frame "took too long"
    EXPECT_EQ(stalled.NextFrameDelta(), 0.0);
    Engine::FixedStepClock fixed(0.125);
    EXPECT_EQ(fixed.NextFrameDelta(), 0.125);
    // The new step counts from the next delta on.
    fixed.SetStep(0.5);
    EXPECT_EQ(fixed.Step(), 0.5);
    EXPECT_EQ(fixed.NextFrameDelta(), 0.5);
}

TEST_F(FrameTest, ChangingTheScaleAffectsOnlyLaterFrames) {
    world.RunFrames(2);  // 0.5
    world.SetTimeScale(0.5);
    world.RunFrames(2);  // + 0.25
    world.SetTimeScale(0);
    world.RunFrames(3);
    EXPECT_DOUBLE_EQ(world.GetTime().time, 0.75);
    // Unscaled time ignores both changes of scale: 7 frames of 0.25 give 1.75.
    EXPECT_DOUBLE_EQ(world.GetTime().unscaledTime, 1.75);
    EXPECT_DOUBLE_EQ(world.GetTime().deltaTime, 0);
}

TEST_F(FrameTest, RunForRunsFramesUntilThatMuchGameTimeHasPassed) {
    // At scale 1 a second takes 1.0 / 0.25 = 4 frames. At scale 0.5 a frame adds 0.125, so the
    // next second takes 8 more, which makes 12 in total.
    world.RunFor(1.0);
    EXPECT_EQ(world.GetTime().frameCount, 4u);
    world.SetTimeScale(0.5);
    world.RunFor(1.0);
    EXPECT_EQ(world.GetTime().frameCount, 12u);
    EXPECT_DOUBLE_EQ(world.GetTime().time, 2.0);
}

TEST_F(FrameTest, RunForRefusesWhenGameTimeStandsStill) {
    // Expects the refusal as a logic_error with this exact text; returning normally counts as a
    // failure.
    auto expectRefused = [&] {
        try {
            world.RunFor(1.0);
            ADD_FAILURE() << "ran";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "RunFor cannot run: game time does not advance");
        }
    };
    world.SetTimeScale(0);
    expectRefused();
    // A scale of 0 is refused before a frame has run.
    EXPECT_EQ(world.GetTime().frameCount, 0u);
    world.SetTimeScale(1);
    // The cast holds because the fixture built its world with a FixedStepClock.
    static_cast<Engine::FixedStepClock&>(world.GetClock()).SetStep(0);
    expectRefused();
    // A clock that stands still is noticed only by running a frame, so one frame is counted before
    // the refusal.
    EXPECT_EQ(world.GetTime().frameCount, 1u);
    // Zero seconds have already passed, so this returns without a frame and without an error,
    // although the clock still stands still.
    world.RunFor(0);  // nothing to run
    EXPECT_EQ(world.GetTime().frameCount, 1u);
}

// An error escaping any callback of one component is logged; the others get theirs.
struct ThrowCase {
    // Used three ways: as the suffix of the journal lines ("good.Update"), as the printed case and
    // as the test name. It must match the name Probe journals.
    const char* callback;
    // Stores the throwing action in the Probe member that belongs to this callback. The lambdas
    // below capture nothing, which is what lets them convert to plain function pointers.
    void (*arm)(Probe&, Probe::Action);
    // Runs after the first frame and causes the callbacks which neither activation nor a frame
    // brings about.
    void (*trigger)(World&, GameObject&);
};

void PrintTo(const ThrowCase& c, std::ostream* out) {
    *out << c.callback;
}

class CallbackErrorTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(CallbackErrorTest, IsLoggedAndTheOthersStillRun) {
    const auto& c = GetParam();
    Journal journal;
    LogCapture log;
    World world;
    auto& parent = world.CreateObject("parent");
    // Holds back Awake and OnEnable until the action is armed. Under an active parent they would
    // run inside AddComponent, before the test could make them throw.
    parent.SetActive(false);
    auto& object = world.CreateObject("object", &parent);
    auto& bad = object.AddComponent<Probe>(journal, "bad");
    // Added after "bad", so an error that got out of the first component would keep this one from
    // its callback.
    object.AddComponent<Probe>(journal, "good");
    c.arm(bad, [](Probe& self) { throw std::runtime_error("boom from " + self.Tag()); });
    // Now Awake and OnEnable run; the frame that follows brings Start, Update and LateUpdate.
    parent.SetActive(true);
    world.Frame();
    // Acts on the parent, so disabling and destroying have to reach the components of the child
    // object.
    c.trigger(world, parent);

    EXPECT_EQ(journal.Count(std::string("good.") + c.callback), 1u) << c.callback;
    // The failing callback was called too: the probe journals the line before its action throws.
    EXPECT_EQ(journal.Count(std::string("bad.") + c.callback), 1u) << c.callback;
    EXPECT_TRUE(log.Find(LogLevel::Exception, "boom from bad")) << c.callback;
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u) << c.callback;
}

// For the callbacks that activation and the single frame have already caused.
void Nothing(World&, GameObject&) {}
void Deactivate(World&, GameObject& o) {
    o.SetActive(false);
}
// No frame runs after this, so OnDestroy is expected by the time Destroy returns when it is called
// outside a frame.
void Destroy(World&, GameObject& o) {
    o.Destroy();
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, CallbackErrorTest,
    ::testing::Values(
        ThrowCase{"Awake", [](Probe& p, Probe::Action a) { p.onAwake = a; }, Nothing},
        ThrowCase{"OnEnable", [](Probe& p, Probe::Action a) { p.onEnable = a; }, Nothing},
        ThrowCase{"Start", [](Probe& p, Probe::Action a) { p.onStart = a; }, Nothing},
        ThrowCase{"Update", [](Probe& p, Probe::Action a) { p.onUpdate = a; }, Nothing},
        ThrowCase{"LateUpdate", [](Probe& p, Probe::Action a) { p.onLateUpdate = a; }, Nothing},
        ThrowCase{"OnDisable", [](Probe& p, Probe::Action a) { p.onDisable = a; }, Deactivate},
        ThrowCase{"OnDestroy", [](Probe& p, Probe::Action a) { p.onDestroy = a; }, Destroy}),
    [](const auto& info) { return std::string(info.param.callback); });

TEST_F(FrameTest, ComponentWhoseUpdateFailsIsStillUpdatedInLaterFrames) {
    LogCapture log;
    auto& bad = AddProbe(world.CreateObject("bad"), "bad");
    auto& good = AddProbe(world.CreateObject("good"), "good");
    // Throws in every update. The count of 3 below also shows that the probe counts a call before
    // running its action.
    bad.onUpdate = [](Probe&) { throw std::runtime_error("update failed"); };
    world.RunFrames(3);
    EXPECT_EQ(bad.updates, 3);
    EXPECT_EQ(bad.lateUpdates, 3);
    EXPECT_EQ(good.updates, 3);
    // One entry per frame: the error is logged anew each time, and the component is neither
    // switched off nor left out of LateUpdate.
    EXPECT_EQ(log.Count(LogLevel::Exception), 3u);
    EXPECT_EQ(log.lines.front().second, "update failed");
}

TEST_F(FrameTest, FailingFrameHookIsLoggedAndTheOtherHooksOfItsPhaseStillRun) {
    LogCapture log;
    Lines calls;
    auto first = world.AddFrameHook(FramePhase::AfterLateUpdate, [&] { calls.push_back("first"); });
    // Sits between two working hooks of the same phase, so the hook after it shows whether the
    // error stopped the phase. The expected list also fixes the order: hooks of one phase in the
    // order they were added, then the next phase.
    auto failing = world.AddFrameHook(FramePhase::AfterLateUpdate,
                                      [] { throw std::runtime_error("hook failed"); });
    auto last = world.AddFrameHook(FramePhase::AfterLateUpdate, [&] { calls.push_back("last"); });
    auto render = world.AddFrameHook(FramePhase::Render, [&] { calls.push_back("render"); });
    world.Frame();
    EXPECT_EQ(calls, (Lines{"first", "last", "render"}));
    EXPECT_TRUE(log.Find(LogLevel::Exception, "hook failed"));
}

TEST_F(FrameTest, QuittingIsAnnouncedOnce) {
    int announced = 0;
    auto subscription = world.Quitting().Subscribe([&] { ++announced; });
    EXPECT_FALSE(world.QuitRequested());
    world.Quit();
    EXPECT_TRUE(world.QuitRequested());
    // One Quit and two explicit notifications must together give a single announcement.
    world.NotifyQuitting();
    world.NotifyQuitting();
    EXPECT_EQ(announced, 1);
}

TEST_F(FrameTest, WorldDestructionDestroysEveryObjectAndAnnouncesQuitting) {
    Journal lines;
    // Both this and the journal live outside the block: the journal takes lines while the world is
    // destroyed, and the subscription is still held when its event no longer exists.
    Engine::Subscription outlives;
    {
        World local;
        local.CreateObject("a").AddComponent<Probe>(lines, "a");
        auto& kept = local.CreateObject("kept");
        kept.AddComponent<Probe>(lines, "kept");
        // Marked to survive loading, which must not let it survive the world itself.
        local.DontDestroyOnLoad(kept);
        outlives = local.Quitting().Subscribe([&] { lines.Add("quitting"); });
        local.Frame();
        // Drops the lines of setup and of the frame, leaving just those of the destruction.
        lines.Take();
    }
    auto got = lines.Take();
    ASSERT_FALSE(got.empty());
    // Subscribers hear of quitting before the first object is taken down. For the other lines the
    // loop checks that they come exactly once, not their order.
    EXPECT_EQ(got.front(), "quitting");
    for (const char* line : {"quitting", "a.OnDisable", "a.OnDestroy", "a.Freed", "kept.OnDisable",
                             "kept.OnDestroy", "kept.Freed"}) {
        EXPECT_EQ(std::count(got.begin(), got.end(), line), 1) << line;
    }
    outlives.Reset();  // the world is gone: nothing to do
}

}  // namespace

namespace {

TEST_F(FrameTest, PauseReachesComponentsThenPauseChangedSubscribers) {
    AddProbe(world.CreateObject("a"), "a");
    auto subscription = world.PauseChanged().Subscribe([&](bool paused) {
        journal.Add(std::string("event(") + (paused ? "true" : "false") + ")");
    });
    journal.Take();
    // No frame is run in this test: pausing is delivered during the call.
    world.SetPaused(true);
    world.SetPaused(false);
    // From here on only the component hears of it, hence the single last line in the expected
    // list.
    subscription.Reset();
    world.SetPaused(true);
    EXPECT_EQ(journal.Take(), (Lines{"a.Pause(true)", "event(true)", "a.Pause(false)",
                                     "event(false)", "a.Pause(true)"}));
}

}  // namespace
