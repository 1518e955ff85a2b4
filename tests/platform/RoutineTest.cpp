// Stepped routines: every wait, nesting, errors, stopping, hosts.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/Support.h"

namespace {

using Engine::AsyncOperation;
using Engine::AsyncOperationPtr;
using Engine::EndOfFrame;
using Engine::LogLevel;
using Engine::NextFrame;
using Engine::Routine;
using Engine::RoutineHandle;
using Engine::WaitSeconds;
using Engine::World;
using Lines = std::vector<std::string>;
using Testing::Journal;
using Testing::LogCapture;
using Testing::Plain;
using Testing::Probe;

// Logs when a routine's frame is destroyed: the routine was unwound.
struct Unwound {
    // Only a reference is kept, so the list must outlive the routine's frame, even when that frame
    // is destroyed together with the world.
    Lines& log;
    std::string name;
    // Runs whichever way the frame ends: after the last line, through an exception, or when a
    // waiting routine is stopped. In the logs, "unwound" without "ends" before it means the
    // routine was cut short.
    ~Unwound() { log.push_back(name + " unwound"); }
};

class RoutineTest : public ::testing::Test {
protected:
    Journal journal;
    Lines log;  // outlives the world: unwinding routines write to it
    // Steps of a quarter second: sums of them are exact.
    World world{std::make_unique<Engine::FixedStepClock>(0.25)};
    // Created through world, so it must stay declared below it. The world owns the component; this
    // is only a reference.
    Plain& host = world.CreateObject("host").AddComponent<Plain>();
};

// The reference parameters stay references inside the routine's frame, so both objects must live
// as long as the routine does.
Routine Steps(World& world, Lines& log) {
    log.push_back("a@" + std::to_string(world.GetTime().frameCount));
    co_await NextFrame{};
    log.push_back("b@" + std::to_string(world.GetTime().frameCount));
    co_await WaitSeconds{0.5};
    log.push_back("c@" + std::to_string(world.GetTime().frameCount));
    co_await EndOfFrame{};
    log.push_back("d@" + std::to_string(world.GetTime().frameCount));
}

TEST_F(RoutineTest, FirstStepRunsBeforeStartReturnsAndEachWaitIsHonoured) {
    auto handle = host.StartRoutine(Steps(world, log));
    EXPECT_EQ(log, (Lines{"a@0"}));
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(host.HostedRoutineCount(), 1u);
    world.RunFrames(4);
    // Each frame adds 0.25 s. The wait of 0.5 s starts in frame 1, at 0.25 s, and is due at 0.75
    // s, which is frame 3. The end of that same frame then gives "d", so the count stays 3.
    EXPECT_EQ(log, (Lines{"a@0", "b@1", "c@3", "d@3"}));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(host.HostedRoutineCount(), 0u);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

// How many frames after it began (between frames, or from Update) a wait ends.
struct WaitCase {
    const char* name;
    // Called once for each of the two runs, so each world gets a routine of its own.
    std::function<Routine(Lines&)> make;
    int framesBetweenFrames;  // started between two frames
    // Counted from the frame whose Update starts the routine; 0 means the wait ends within that
    // very frame.
    int framesFromUpdate;     // started from a component's Update
};

// The wait is taken by value, so it lives in the routine's frame until it is over. Any awaitable
// type fits, and later tests also pass an AsyncOperationPtr.
template <class Wait>
Routine WaitOnce(Wait wait, Lines& log) {
    co_await wait;
    log.push_back("resumed");
}

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaitTest, EndsAfterTheExpectedNumberOfFrames) {
    const auto& c = GetParam();
    for (bool fromUpdate : {false, true}) {
        Journal journal;
        World world(std::make_unique<Engine::FixedStepClock>(0.25));
        Lines log;
        auto& probe = world.CreateObject("host").AddComponent<Probe>(journal, "host");
        // Moves the frame count away from 0, because 0 stands for "not started yet" in began and
        // "not resumed yet" in resumed.
        world.RunFrames(2);
        std::uint64_t began = 0;
        if (fromUpdate) {
            probe.onUpdate = [&](Probe& self) {
                // Update is called in each frame, but the routine must be started only once, or
                // the later copies would write to the log too.
                if (began == 0) {
                    began = world.GetTime().frameCount;
                    (void)self.StartRoutine(c.make(log));
                }
            };
        } else {
            began = world.GetTime().frameCount;
            (void)probe.StartRoutine(c.make(log));
        }
        int expected = fromUpdate ? c.framesFromUpdate : c.framesBetweenFrames;
        std::uint64_t resumed = 0;
        // The limit of ten frames turns a wait that never ends into a failed assertion below
        // instead of an endless loop.
        for (int i = 0; i < 10 && resumed == 0; ++i) {
            world.Frame();
            if (!log.empty()) {
                // Read after Frame() has returned, so it is the number of the frame in which the
                // routine resumed. With EndOfFrame started from Update, that equals began and the
                // difference is 0.
                resumed = world.GetTime().frameCount;
            }
        }
        ASSERT_NE(resumed, 0u) << c.name << " never resumed";
        EXPECT_EQ(static_cast<int>(resumed - began), expected)
            << c.name << (fromUpdate ? " from Update" : " between frames");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(
        WaitCase{"NextFrame", [](Lines& l) { return WaitOnce(NextFrame{}, l); }, 1, 1},
        WaitCase{"EndOfFrame", [](Lines& l) { return WaitOnce(EndOfFrame{}, l); }, 1, 0},
        WaitCase{"ZeroSeconds", [](Lines& l) { return WaitOnce(WaitSeconds{0}, l); }, 1, 1},
        WaitCase{"NegativeSeconds", [](Lines& l) { return WaitOnce(WaitSeconds{-3}, l); }, 1, 1},
        WaitCase{"OneStep", [](Lines& l) { return WaitOnce(WaitSeconds{0.25}, l); }, 1, 1},
        WaitCase{"StepAndABit", [](Lines& l) { return WaitOnce(WaitSeconds{0.3}, l); }, 2, 2},
        WaitCase{"ThreeSteps", [](Lines& l) { return WaitOnce(WaitSeconds{0.75}, l); }, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

Routine WaitThenDone(Lines& log, AsyncOperationPtr op) {
    log.push_back("waiting");
    co_await NextFrame{};
    co_await RoutineHandle{};  // an empty handle: on at once
    co_await op;               // done: on at once
    log.push_back("same step");
}

TEST_F(RoutineTest, WaitsThatAreAlreadyOverContinueTheStepAtOnce) {
    auto op = std::make_shared<AsyncOperation>();
    op->Complete();
    (void)host.StartRoutine(WaitThenDone(log, op));
    // One frame covers the NextFrame only. Had either of the two waits after it cost a frame,
    // "same step" would be missing.
    world.Frame();
    EXPECT_EQ(log, (Lines{"waiting", "same step"}));
}

TEST_F(RoutineTest, ZeroSecondWaitsInALoopResumeOncePerFrame) {
    int steps = 0;
    // The counter is passed as a parameter rather than captured: captures live in the lambda
    // object, while parameters live in the routine's own frame.
    auto loop = [](int& steps) -> Routine {
        for (;;) {
            ++steps;
            co_await WaitSeconds{0};
        }
    };
    auto handle = host.StartRoutine(loop(steps));
    world.RunFrames(5);
    // One step ran inside StartRoutine and one in each of the five frames. If a zero wait went on
    // at once, the loop would never give control back.
    EXPECT_EQ(steps, 6);
    // The routine never ends by itself and refers to the local counter, while the world outlives
    // this test body.
    world.Routines().Stop(handle);
}

TEST_F(RoutineTest, SecondsAreGameTimeAndFollowTheTimeScale) {
    // At half speed a frame adds 0.125 s of game time, so a wait of 1 s takes eight frames.
    world.SetTimeScale(0.5);
    (void)host.StartRoutine(WaitOnce(WaitSeconds{1}, log));
    world.RunFrames(7);  // 0.875 s of game time
    EXPECT_TRUE(log.empty());
    world.Frame();
    EXPECT_EQ(log.size(), 1u);

    world.SetTimeScale(0);
    (void)host.StartRoutine(WaitOnce(WaitSeconds{0.01}, log));
    world.RunFrames(20);
    EXPECT_EQ(log.size(), 1u);  // game time stands still
    // With the scale back at 1, a single frame adds 0.25 s, more than the 0.01 s still waited for.
    world.SetTimeScale(1);
    world.Frame();
    EXPECT_EQ(log.size(), 2u);
}

// The name is copied into the frame, since the argument may be gone by the time the routine
// resumes. With 0 frames it never waits and runs to its end in the first step.
Routine Named(Lines& log, std::string name, int frames) {
    // Declared first, so it is destroyed after the other locals and logs its line after "ends".
    Unwound unwound{log, name};
    log.push_back(name + " begins");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
    }
    log.push_back(name + " ends");
}

Routine AwaitHandle(Lines& log, RoutineHandle other) {
    co_await other;
    log.push_back("waiter resumes");
}

TEST_F(RoutineTest, RoutineWaitingForAHandleResumesWhenThatRoutineEnds) {
    auto target = host.StartRoutine(Named(log, "target", 2));
    auto waiter = host.StartRoutine(AwaitHandle(log, target));
    world.Frame();
    EXPECT_TRUE(waiter.IsRunning());
    world.Frame();
    // The target ends in frame 2 and the waiter resumes in that same frame. The target's locals
    // are destroyed before that, so a waiter never runs while the routine it waited for still
    // holds anything.
    EXPECT_EQ(log, (Lines{"target begins", "target ends", "target unwound", "waiter resumes"}));
    EXPECT_TRUE(waiter.IsDone());
}

TEST_F(RoutineTest, WaitersOfAStoppedRoutineResume) {
    auto target = host.StartRoutine(Named(log, "target", 100));
    auto first = host.StartRoutine(AwaitHandle(log, target));
    // Started on the world, without a host: being woken does not depend on who hosts the waiter.
    auto second = world.Routines().Start(AwaitHandle(log, target));
    log.clear();
    // The waiters resume inside this call; no frame is run before the log is checked.
    host.StopRoutine(target);
    EXPECT_EQ(log, (Lines{"target unwound", "waiter resumes", "waiter resumes"}));
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone());
}

// The handle is taken by reference because it gets its value only after StartRoutine has returned.
// The first wait lets that happen; a copy, or an earlier await, would see an empty handle and go
// on at once.
Routine AwaitSelf(Lines& log, RoutineHandle& self) {
    co_await NextFrame{};
    try {
        co_await self;
    } catch (const std::logic_error& e) {
        log.push_back(e.what());
    }
}

TEST_F(RoutineTest, RoutineWaitingForItselfGetsAnError) {
    RoutineHandle self;
    self = host.StartRoutine(AwaitSelf(log, self));
    world.Frame();
    EXPECT_EQ(log, (Lines{"A routine cannot wait for itself"}));
    EXPECT_TRUE(self.IsDone());
}

// The child is moved into the parent's frame and from there into the await, so it belongs to the
// parent and goes away with it.
Routine Parent(World& world, Lines& log, Routine child) {
    Unwound unwound{log, "parent"};
    log.push_back("parent begins @" + std::to_string(world.GetTime().frameCount));
    co_await std::move(child);
    log.push_back("parent goes on @" + std::to_string(world.GetTime().frameCount));
    co_await NextFrame{};
    log.push_back("parent ends @" + std::to_string(world.GetTime().frameCount));
}

// The child waits two frames, so frame 1 logs nothing new. In frame 2 the child ends, its locals
// are destroyed, and the parent goes on without losing a frame. Its own NextFrame then ends it in
// frame 3.
TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndTheParentGoesOnInTheFrameItEnds) {
    auto handle = host.StartRoutine(Parent(world, log, Named(log, "child", 2)));
    EXPECT_EQ(log, (Lines{"parent begins @0", "child begins"}));
    world.Frame();
    EXPECT_EQ(log.size(), 2u);
    world.Frame();
    EXPECT_EQ(log, (Lines{"parent begins @0", "child begins", "child ends", "child unwound",
                          "parent goes on @2"}));
    EXPECT_TRUE(handle.IsRunning());
    world.Frame();
    EXPECT_EQ(log.back(), "parent unwound");
    EXPECT_TRUE(handle.IsDone());
}

TEST_F(RoutineTest, NestingGoesAnyNumberOfLevelsDeep) {
    // The leaf's function is called first, yet "leaf begins" comes after the three parents:
    // calling such a function only makes the routine, and its body starts when it is started or
    // awaited.
    auto handle = host.StartRoutine(
        Parent(world, log, Parent(world, log, Parent(world, log, Named(log, "leaf", 0)))));
    // The leaf never waits: everything up to the first NextFrame of the innermost parent.
    EXPECT_EQ(log, (Lines{"parent begins @0", "parent begins @0", "parent begins @0", "leaf begins",
                          "leaf ends", "leaf unwound", "parent goes on @0"}));
    // One frame for each level: the innermost parent ends in frame 1, which lets the one around it
    // go on and wait for frame 2, and so on outwards.
    world.RunFrames(3);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent unwound"), 3);
}

TEST_F(RoutineTest, StoppingAParentUnwindsItsNestedChildFirst) {
    auto handle = host.StartRoutine(Parent(world, log, Named(log, "child", 10)));
    world.Frame();
    log.clear();
    world.Routines().Stop(handle);
    EXPECT_EQ(log, (Lines{"child unwound", "parent unwound"}));
    // More frames than the child had left to wait, so a wait still scheduled after the stop would
    // show up in the log.
    world.RunFrames(12);
    EXPECT_EQ(log.size(), 2u);
}

// With 0 steps it throws in its first step, before any wait; otherwise it throws in the frame in
// which the last wait ends.
Routine Throwing(int steps, std::string message) {
    for (int i = 0; i < steps; ++i) {
        co_await NextFrame{};
    }
    throw std::runtime_error(message);
}

// The error crosses from the child's frame into this one at the co_await, so an ordinary catch
// around it works. The parent then goes on and can wait again.
Routine Catching(World& world, Lines& log, int childSteps) {
    try {
        co_await Throwing(childSteps, "child failed");
        log.push_back("not reached");
    } catch (const std::runtime_error& e) {
        log.push_back(std::string("caught: ") + e.what() + " @" +
                      std::to_string(world.GetTime().frameCount));
    }
    co_await NextFrame{};
    log.push_back("parent ends");
}

TEST_F(RoutineTest, ErrorOfANestedRoutineIsRaisedAtTheParentsAwait) {
    // With 0 the child fails before it ever waits, while StartRoutine is still running; with 2 it
    // fails when resumed by the second frame.
    for (int childSteps : {0, 2}) {
        log.clear();
        LogCapture captured;
        auto handle = host.StartRoutine(Catching(world, log, childSteps));
        auto began = world.GetTime().frameCount;
        // The extra frame is for the parent's own NextFrame after the catch.
        world.RunFrames(childSteps + 1);
        EXPECT_EQ(log, (Lines{"caught: child failed @" + std::to_string(began + childSteps),
                              "parent ends"}))
            << childSteps;
        EXPECT_TRUE(handle.IsDone());
        // An error that a parent has caught is not reported as an unhandled one.
        EXPECT_EQ(captured.Count(LogLevel::Exception), 0u);
    }
}

TEST_F(RoutineTest, ErrorInTheFirstStepIsRaisedToTheCaller) {
    try {
        (void)host.StartRoutine(Throwing(0, "first step failed"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first step failed");
    }
    // Also when it escapes a nested routine's first step.
    EXPECT_THROW((void)host.StartRoutine(Parent(world, log, Throwing(0, "nested"))),
                 std::runtime_error);
    // Even though the parent's frame already existed, it is unwound before the error reaches the
    // caller.
    EXPECT_EQ(log, (Lines{"parent begins @0", "parent unwound"}));
    // A failed start leaves nothing behind, either with the host or in the world's count.
    EXPECT_EQ(host.HostedRoutineCount(), 0u);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, ErrorInALaterStepIsLoggedOnceAndEndsTheRoutine) {
    LogCapture captured;
    // The first step only waits, so the start succeeds. The error comes in frame 1, when no caller
    // of StartRoutine is left to receive it. It passes through the parent, which has no catch, and
    // is logged once for the whole chain, not once per level.
    auto failing = host.StartRoutine(Parent(world, log, Throwing(1, "later step failed")));
    auto waiter = host.StartRoutine(AwaitHandle(log, failing));
    world.Frame();
    EXPECT_TRUE(failing.IsDone());
    // A routine that ended by an error wakes its waiters just as one that ended normally, and the
    // error is not passed on to them.
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(captured.Count(LogLevel::Exception), 1u);
    EXPECT_TRUE(captured.Find(LogLevel::Exception, "later step failed"));
    EXPECT_EQ(log, (Lines{"parent begins @0", "parent unwound", "waiter resumes"}));
}

TEST_F(RoutineTest, AsyncOperationWakesItsWaitersInTheNextFrame) {
    auto op = std::make_shared<AsyncOperation>();
    op->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.5f);
    auto handle = host.StartRoutine(WaitOnce(op, log));
    world.RunFrames(3);
    EXPECT_TRUE(log.empty());
    op->Complete();
    // Complete() does not resume waiting routines inside the call, unlike stopping a routine; they
    // go on in the next frame.
    EXPECT_TRUE(log.empty());
    world.Frame();
    EXPECT_EQ(log, (Lines{"resumed"}));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    op->Complete();  // twice: nothing
    AsyncOperationPtr none;
    (void)host.StartRoutine(WaitOnce(none, log));  // no operation: nothing to wait for
    // The second line was logged without running a frame: awaiting a null operation goes on at
    // once.
    EXPECT_EQ(log.size(), 2u);
}

TEST(AsyncOperationTest, CompletionCallbacksRunOnceAndAtOnceWhenAlreadyDone) {
    AsyncOperation op;
    Lines calls;
    op.OnCompleted([&] {
        calls.push_back("first");
        // The operation already counts as done while its callbacks run, so this one is called on
        // the spot, between "first" and "second", and not put at the end.
        op.OnCompleted([&] { calls.push_back("added when done"); });
    });
    op.OnCompleted([&] { calls.push_back("second"); });
    EXPECT_TRUE(calls.empty());
    op.Complete();
    op.Complete();
    EXPECT_EQ(calls, (Lines{"first", "added when done", "second"}));
    op.OnCompleted([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
}

// The last parameter picks what follows the stop, a nested routine or a plain wait, since either
// await has to end the routine.
Routine StopsItself(Plain& host, RoutineHandle& self, Lines& log, bool nestAfterStop) {
    Unwound unwound{log, "self"};
    co_await NextFrame{};
    // A routine cannot be destroyed in the middle of its own step. The stop is only noted here,
    // and the code runs on to its next await.
    host.StopRoutine(self);
    log.push_back("rest of the step");
    if (nestAfterStop) {
        co_await Named(log, "child", 1);
    } else {
        co_await NextFrame{};
    }
    log.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsOnceTheStepReturns) {
    for (bool nest : {false, true}) {
        log.clear();
        RoutineHandle self;
        self = host.StartRoutine(StopsItself(host, self, log, nest));
        world.Frame();
        // "child begins" is missing, so a nested routine awaited after the stop is not even
        // started.
        EXPECT_EQ(log, (Lines{"rest of the step", "self unwound"})) << nest;
        EXPECT_TRUE(self.IsDone());
        world.RunFrames(2);
        EXPECT_EQ(log.size(), 2u);
    }
}

Routine StopsAllInFirstStep(Plain& host, Lines& log) {
    // Called before StartRoutine has returned a handle, so the routine must already be listed with
    // its host at this point for the stop to reach it.
    host.StopAllRoutines();
    log.push_back("first step goes on");
    co_await NextFrame{};
    log.push_back("never");
}

TEST_F(RoutineTest, StopAskedForInTheFirstStepEndsTheRoutineBeforeStartReturns) {
    auto handle = host.StartRoutine(StopsAllInFirstStep(host, log));
    EXPECT_TRUE(handle.IsDone());
    // A frame is run to show that no wait of the stopped routine was left scheduled.
    world.Frame();
    EXPECT_EQ(log, (Lines{"first step goes on"}));
}

TEST_F(RoutineTest, StopIsIdempotentAndLeavesOtherRoutinesAlone) {
    auto stopped = host.StartRoutine(Named(log, "stopped", 5));
    auto other = host.StartRoutine(Named(log, "other", 2));
    host.StopRoutine(stopped);
    host.StopRoutine(stopped);
    world.RunFrames(3);
    // Stopping a routine that is over, or an empty handle as in the next line, does nothing.
    host.StopRoutine(other);  // already ended
    world.Routines().Stop(RoutineHandle{});
    EXPECT_EQ(log, (Lines{"stopped begins", "other begins", "stopped unwound", "other ends",
                          "other unwound"}));
}

// The new routine is started, not awaited, so it belongs to the host and not to this routine. That
// is why stopping this one leaves it running, whereas a nested child would be unwound with it.
Routine Starter(Plain& host, Lines& log, RoutineHandle& started) {
    started = host.StartRoutine(Named(log, "started", 2));
    co_await NextFrame{};
    co_await NextFrame{};
    co_await NextFrame{};
}

TEST_F(RoutineTest, RoutinesStartedByARoutineAreSeparateAndKeepRunning) {
    RoutineHandle started;
    auto starter = host.StartRoutine(Starter(host, log, started));
    host.StopRoutine(starter);
    EXPECT_TRUE(started.IsRunning());
    world.RunFrames(2);
    EXPECT_TRUE(started.IsDone());
    EXPECT_EQ(log.back(), "started unwound");
}

TEST_F(RoutineTest, StartingOnAnInactiveOrDestroyedHostFails) {
    auto& object = host.GetGameObject();
    object.SetActive(false);
    try {
        (void)host.StartRoutine(Named(log, "r", 1));
        ADD_FAILURE() << "started on an inactive object";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "Routine cannot be started on 'host': the object is inactive or destroyed");
    }
    object.SetActive(true);
    object.Destroy();
    // The component may still be called after Destroy() because its memory is not freed until a
    // later frame.
    EXPECT_THROW((void)host.StartRoutine(Named(log, "r", 1)), std::logic_error);
    // The name is logged in the first step, so an empty log shows that the host is checked before
    // any of the routine's code runs.
    EXPECT_TRUE(log.empty()) << "the routine ran";
}

// How a host can go away while its routines wait.
struct HostLossCase {
    const char* name;
    void (*lose)(Plain&);
    // False means the host's routines carry on as if nothing had happened.
    bool stops;
};

void PrintTo(const HostLossCase& c, std::ostream* out) {
    *out << c.name;
}

class RoutineHostLossTest : public ::testing::TestWithParam<HostLossCase> {};

TEST_P(RoutineHostLossTest, StopsTheHostsRoutinesAtOnce) {
    const auto& c = GetParam();
    // Declared before the world, which unwinds its remaining routines on destruction, and those
    // still write to this list.
    Lines log;
    World world;
    auto& parent = world.CreateObject("parent");
    auto& host = world.CreateObject("host", &parent).AddComponent<Plain>();
    auto& bystander = world.CreateObject("bystander").AddComponent<Plain>();
    auto waiting = host.StartRoutine(Named(log, "hosted", 3));
    auto nested = host.StartRoutine(Parent(world, log, Named(log, "nested", 3)));
    // A timed wait, besides the two that wait by frames, so that both kinds are seen to stop.
    auto timed = host.StartRoutine(WaitOnce(WaitSeconds{0.05}, log));
    // Hosted by another object, and expected to finish in each case: losing one host must not
    // touch the routines of others.
    auto other = bystander.StartRoutine(Named(log, "other", 3));
    log.clear();

    c.lose(host);
    // Checked before any frame has run, so the routines have to end inside the call that loses the
    // host.
    if (c.stops) {
        EXPECT_TRUE(waiting.IsDone()) << c.name;
        EXPECT_TRUE(nested.IsDone()) << c.name;
        EXPECT_TRUE(timed.IsDone()) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "hosted unwound"), 1) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "nested unwound"), 1) << c.name;
    }
    // Enough frames for the three waits of the hosted routine to pass, so one that was not stopped
    // would log "hosted ends".
    world.RunFrames(5);
    EXPECT_TRUE(other.IsDone()) << c.name;
    EXPECT_EQ(std::count(log.begin(), log.end(), "hosted ends"), c.stops ? 0 : 1) << c.name;
    EXPECT_EQ(std::count(log.begin(), log.end(), "resumed"), c.stops ? 0 : 1) << c.name;
}

// The two parent cases reach the host through the object above it. Disabling the component is the
// one case that does not stop its routines, so there "hosted ends" and "resumed" are each expected
// once.
INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineHostLossTest,
    ::testing::Values(
        HostLossCase{"ObjectDestroyed", [](Plain& h) { h.GetGameObject().Destroy(); }, true},
        HostLossCase{"ParentDestroyed", [](Plain& h) { h.GetGameObject().Parent()->Destroy(); },
                     true},
        HostLossCase{"ComponentDestroyed", [](Plain& h) { h.GetGameObject().DestroyComponent(h); },
                     true},
        HostLossCase{"ObjectDeactivated", [](Plain& h) { h.GetGameObject().SetActive(false); },
                     true},
        HostLossCase{"ParentDeactivated",
                     [](Plain& h) { h.GetGameObject().Parent()->SetActive(false); }, true},
        HostLossCase{"ComponentDisabled", [](Plain& h) { h.SetEnabled(false); }, false},
        HostLossCase{"AllStopped", [](Plain& h) { h.StopAllRoutines(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The host goes away from inside a step of its own routine.
void DestroyHost(Probe& host, bool componentOnly, Lines& log) {
    if (componentOnly) {
        host.GetGameObject().DestroyComponent(host);
    } else {
        host.GetGameObject().Destroy();
    }
    host.updates += 1000;  // the host's memory is still there
    log.push_back(std::string("after destroy, host ") +
                  (host.IsDestroyed() ? "destroyed" : "alive"));
}

// It has no wait of its own, and co_return is what makes the function a routine. The host is thus
// destroyed from a nested routine's step while the parent is suspended at its await.
Routine DestroyStep(Probe& host, bool componentOnly, Lines& log) {
    DestroyHost(host, componentOnly, log);
    co_return;
}

Routine DestroysItsHost(Probe& host, bool componentOnly, bool nested, Lines& log) {
    Unwound unwound{log, "routine"};
    co_await NextFrame{};
    if (nested) {
        co_await DestroyStep(host, componentOnly, log);
    } else {
        DestroyHost(host, componentOnly, log);
    }
    // The step ends at this await, and since the host is gone the routine is unwound here instead
    // of waiting.
    co_await NextFrame{};
    log.push_back("never");
}

TEST_F(RoutineTest, HostDestroyedFromItsOwnRoutineStepEndsTheRoutineSafely) {
    for (bool componentOnly : {false, true}) {
        for (bool nested : {false, true}) {
            log.clear();
            // Takes out what earlier rounds wrote, so the count of "p.Freed" below belongs to this
            // round alone.
            journal.Take();
            auto& probe = world.CreateObject("p").AddComponent<Probe>(journal, "p");
            auto handle = probe.StartRoutine(DestroysItsHost(probe, componentOnly, nested, log));
            world.Frame();
            EXPECT_EQ(log, (Lines{"after destroy, host destroyed", "routine unwound"}))
                << componentOnly << nested;
            EXPECT_TRUE(handle.IsDone());
            // The host is freed within the same frame, but only after the step that destroyed it
            // has returned.
            EXPECT_EQ(journal.Count("p.Freed"), 1u);
        }
    }
}

Routine DestroysHostInFirstStep(Probe& host, Lines& log) {
    host.GetGameObject().Destroy();
    log.push_back(std::string("first step, host ") + (host.IsDestroyed() ? "destroyed" : "alive"));
    co_await NextFrame{};
    log.push_back("never");
}

TEST_F(RoutineTest, HostDestroyedInTheFirstStepStartedBetweenFrames) {
    auto& probe = world.CreateObject("p").AddComponent<Probe>(journal, "p");
    auto handle = probe.StartRoutine(DestroysHostInFirstStep(probe, log));
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(log, (Lines{"first step, host destroyed"}));
    // Destroyed between frames, the host is marked at once but keeps its memory until the next
    // frame has run.
    EXPECT_EQ(journal.Count("p.Freed"), 0u);
    world.Frame();
    EXPECT_EQ(journal.Count("p.Freed"), 1u);
    EXPECT_EQ(log.size(), 1u);
}

// The counter is a reference into the test, and it grows only if the wait runs its full time; a
// stopped routine does not touch it.
Routine CountAfter(double seconds, int& resumed) {
    co_await WaitSeconds{seconds};
    ++resumed;
}

TEST_F(RoutineTest, ManyTimedWaitsResumeOnlyWhenDue) {
    constexpr int count = 10'000;
    int resumed = 0;
    std::vector<RoutineHandle> handles;
    handles.reserve(count);
    // Routine i is due after i + 1 frames.
    for (int i = 0; i < count; ++i) {
        // Multiples of 0.25 are exact in binary, so no wait slips into a neighbouring frame
        // through rounding.
        handles.push_back(host.StartRoutine(CountAfter(0.25 * (i + 1), resumed)));
    }
    EXPECT_EQ(world.Routines().RunningCount(), static_cast<std::size_t>(count));
    for (int frame = 1; frame <= 20; ++frame) {
        world.Frame();
        ASSERT_EQ(resumed, frame);
        ASSERT_TRUE(handles[frame - 1].IsDone());
        // This index is the routine due one frame later; it must still be waiting, so none resumes
        // early.
        ASSERT_TRUE(handles[frame].IsRunning());
    }
    EXPECT_EQ(world.Routines().RunningCount(), static_cast<std::size_t>(count - 20));
}

TEST_F(RoutineTest, StoppedTimedWaitsNeverResumeAndTheRestStayOnTime) {
    constexpr int count = 10'000;
    int resumed = 0;
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < count; ++i) {
        // The due times run from 1 to 10 frames and repeat, so a thousand routines share each of
        // them before the stops.
        handles.push_back(host.StartRoutine(CountAfter(0.25 * (1 + i % 10), resumed)));
    }
    // Keep ten in every hundred: a hundred of them due in each of the next ten frames.
    for (int i = 0; i < count; ++i) {
        // For example, 203 % 100 is 3, so routine 203 stays and is due after 1 + 3 = 4 frames,
        // while 213 is stopped. The ten kept in each hundred have ten different due times.
        if (i % 100 >= 10) {
            world.Routines().Stop(handles[i]);
        }
    }
    EXPECT_EQ(world.Routines().RunningCount(), 1'000u);
    for (int frame = 1; frame <= 10; ++frame) {
        world.Frame();
        ASSERT_EQ(resumed, frame * 100) << "frame " << frame;
    }
    // Goes past the last due time, so a stopped routine that was still scheduled would raise the
    // count.
    world.RunFrames(5);
    EXPECT_EQ(resumed, 1'000);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, CallAfterInvokesItsActionOnceDue) {
    int calls = 0;
    auto handle = world.Routines().Start(Engine::CallAfter(0.5, [&] { ++calls; }));
    // The delay of 0.5 s is two steps, so the action must not run in this first frame.
    world.Frame();
    EXPECT_EQ(calls, 0);
    world.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.IsDone());
    (void)world.Routines().Start(Engine::CallAfter(0, nullptr));  // no action: nothing to call
    world.Frame();
}

TEST_F(RoutineTest, HandlesCompareByRoutine) {
    // An empty handle is false and also counts as done, so code may ask or wait without checking
    // first.
    RoutineHandle none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.IsDone());
    auto a = host.StartRoutine(Named(log, "a", 1));
    auto copy = a;
    auto b = host.StartRoutine(Named(log, "b", 1));
    EXPECT_TRUE(a);
    EXPECT_EQ(a, copy);
    EXPECT_FALSE(a == b);
    // Starting an empty routine is no error: it gives a handle that is done from the beginning.
    EXPECT_TRUE(host.StartRoutine(Routine{}).IsDone());
    EXPECT_TRUE(world.Routines().Start(Routine{}).IsDone());  // an empty routine is over
}

TEST_F(RoutineTest, HostlessRoutinesSurviveSceneLoadsAndEndWithTheWorld) {
    // Kept outside the block, because the routines still alive there write to it when the local
    // world is destroyed.
    Lines unwound;
    {
        World local;
        local.RegisterScene("Next", [](World&, Engine::Scene&) {});
        auto hostless = local.Routines().Start(Named(unwound, "hostless", 1'000));
        auto& h = local.CreateObject("h").AddComponent<Plain>();
        auto hosted = h.StartRoutine(Parent(local, unwound, Named(unwound, "hosted", 1'000)));
        // Waits far longer than the test runs, so it can only end together with the world.
        auto timed = local.Routines().Start(WaitOnce(WaitSeconds{1e9}, unwound));
        local.LoadScene("Next");
        // The new scene has taken over once this frame is done. The old scene's object goes with
        // its hosted routine, while the two without a host stay.
        local.Frame();
        EXPECT_TRUE(hostless.IsRunning());
        EXPECT_TRUE(hosted.IsDone());
        EXPECT_TRUE(timed.IsRunning());
    }
    // Exactly one in each case: the frames are destroyed when the world ends, or earlier with
    // their host, and never twice.
    EXPECT_EQ(std::count(unwound.begin(), unwound.end(), "hostless unwound"), 1);
    EXPECT_EQ(std::count(unwound.begin(), unwound.end(), "hosted unwound"), 1);
    EXPECT_EQ(std::count(unwound.begin(), unwound.end(), "parent unwound"), 1);
}

}  // namespace
