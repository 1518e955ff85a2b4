/*
 * Checks when a FrameEventProvider runs the work it is given, by stepping a world frame by frame
 * and comparing what was recorded. Work reaches the hub as lasting subscriptions, as queued
 * one-time actions, as routines, as timed calls or from other threads, and most tests write
 * strings to the shared `calls` list so that order shows as well as presence. Within one frame the
 * expected path is component updates, subscribers, the queue drain, routines, then late updates.
 * Nothing advances until Frame or RunFrames is called, so each check before a step shows what has
 * not happened yet.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "platform/core/Log.h"

namespace {

using Vesk::Common::Action;
using Vesk::Common::FrameEventProvider;

class FrameEventProviderTest : public ::testing::Test {
protected:
    // The world has to be declared first, because `object` and `hub` are references to things made
    // inside it. Each frame adds 0.1 seconds of game time, which the timed test counts on.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    Engine::GameObject& object = world.CreateObject("UpdateProvider");
    FrameEventProvider& hub = object.AddComponent<FrameEventProvider>();
    std::vector<std::string> calls;
};

struct Counter {
    int count = 0;
    void Tick() { ++count; }
};

// Every Bind call here builds a separate Action, so the hub must compare actions by target object
// and method. With comparison by identity the counter would reach 2 in the first frame, and the
// unsubscribe would find nothing to remove.
TEST_F(FrameEventProviderTest, SameActionSubscribedTwiceRunsOnceAndOneUnsubscribeRemovesIt) {
    Counter counter;
    hub.SubscribeUpdate(Action::Bind(&counter, &Counter::Tick));
    hub.SubscribeUpdate(Action::Bind(&counter, &Counter::Tick));
    world.Frame();
    EXPECT_EQ(counter.count, 1);

    hub.UnSubscribeUpdate(Action::Bind(&counter, &Counter::Tick));
    world.Frame();
    EXPECT_EQ(counter.count, 1);
    // Removing what is not subscribed does nothing.
    hub.UnSubscribeUpdate(Action::Bind(&counter, &Counter::Tick));
    hub.UnSubscribeUpdate(Action::From([] {}));
}

TEST_F(FrameEventProviderTest, ListChangesMadeBySubscribersTakeEffectFromTheNextFrame) {
    // Declared empty and assigned below, because the lambda captures `self` by reference and must
    // find the finished action there when it runs.
    Action self;
    Action late = Action::From([&] { calls.push_back("late"); });
    self = Action::From([&] {
        calls.push_back("self");
        hub.UnSubscribeUpdate(self);  // still called in this frame only
        hub.SubscribeUpdate(late);    // runs from the next frame
    });
    Action after = Action::From([&] { calls.push_back("after"); });
    hub.SubscribeUpdate(self);
    hub.SubscribeUpdate(after);

    world.Frame();
    // The frame works from the list as it stood at its start: removing `self` during its own call
    // does not make `after` lose its turn, and `late` has to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "after"}));
    calls.clear();
    world.Frame();
    // The new subscriber joins at the end, so it comes behind `after`, which was there before it.
    EXPECT_EQ(calls, (std::vector<std::string>{"after", "late"}));
}

// The drain goes on until the queue is empty instead of taking a fixed batch. One frame therefore
// runs three levels here: "first" queues the second action, which queues "third". An action that
// always queued itself again would keep such a drain from ending.
TEST_F(FrameEventProviderTest, DrainRunsActionsQueuedDuringTheDrainInTheSameFrame) {
    hub.ExecuteOnNextUpdate(Action::From([&] {
        calls.push_back("first");
        hub.ExecuteOnNextUpdate(Action::From([&] {
            calls.push_back("queued by first");
            hub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("third"); }));
        }));
    }));
    hub.SubscribeUpdate(Action::From([&] { calls.push_back("update"); }));
    EXPECT_TRUE(calls.empty());
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "first", "queued by first", "third"}));
}

TEST_F(FrameEventProviderTest, SubscriberErrorEndsTheFrameAndEverythingRunsAgainNextFrame) {
    std::vector<std::string> logged;
    // Keeps exception entries only, so that other log output in the same frame cannot upset the
    // comparison below.
    auto listen = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& text) {
        if (level == Engine::LogLevel::Exception) {
            logged.push_back(text);
        }
    });
    int frames = 0;
    hub.SubscribeUpdate(Action::From([&] {
        // Throws in the first frame only, which lets the second frame show that the subscriber is
        // still on the list and harmless.
        if (++frames == 1) {
            throw std::runtime_error("boom");
        }
    }));
    hub.SubscribeUpdate(Action::From([&] { calls.push_back("second"); }));
    hub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("queued"); }));

    world.Frame();
    // The throw cuts off both the later subscriber and the drain. The queued action is kept, not
    // lost: it runs in the second frame, after "second".
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(logged, (std::vector<std::string>{"boom"}));
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "queued"}));
}

// The parameters are references and the coroutine keeps them as such across its waits, so the hub,
// the handle and the list must outlive the routine. `self` is first read in step 2, by which time
// the caller has stored the handle.
Engine::Routine StopsItself(FrameEventProvider& hub, Engine::RoutineHandle& self,
                            std::vector<std::string>& calls) {
    calls.push_back("step 1");
    co_await Engine::NextFrame{};
    calls.push_back("step 2");
    hub.StopRoutine(self);
    co_await Engine::NextFrame{};
    calls.push_back("step 3");  // never: the stop lands in the drain of the frame before
    co_await Engine::NextFrame{};
    calls.push_back("step 4");
}

TEST_F(FrameEventProviderTest, StopRoutineLandsInTheNextFramesDrainNotAtOnce) {
    Engine::RoutineHandle handle;
    // The routine runs up to its first wait inside StartRoutine, so "step 1" is recorded before
    // `handle` is assigned. Reading the handle in that first step would still find the empty one.
    handle = hub.StartRoutine(StopsItself(hub, handle, calls));
    world.Frame();  // step 2 runs and asks for the stop
    EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "step 2"}));
    // Routines resume after the drain, so a stop asked for in step 2 has missed this frame's drain
    // and waits in the queue.
    EXPECT_TRUE(handle.IsRunning());
    world.Frame();  // the drain (in Update) stops it before routines resume
    EXPECT_TRUE(handle.IsDone());
    world.RunFrames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"step 1", "step 2"}));
}

TEST_F(FrameEventProviderTest, StopRoutineOfAnEndedRoutineDoesNothing) {
    // The body has no wait, so it ends inside StartRoutine and the handle is done on return. The
    // stop is still queued, and the frame below must drain it without an error.
    auto handle = hub.StartRoutine([]() -> Engine::Routine { co_return; }());
    EXPECT_TRUE(handle.IsDone());
    hub.StopRoutine(handle);
    world.Frame();
}

TEST_F(FrameEventProviderTest, CallAfterSecondsWaitsGameTime) {
    // The delay lies between two frame times on purpose: 0.2 is still below 0.25, and 0.3 is the
    // first time past it.
    hub.CallAfterSeconds(0.25, Action::From([&] { calls.push_back("called"); }));
    world.RunFrames(2);  // t = 0.2
    EXPECT_TRUE(calls.empty());
    world.Frame();  // t = 0.3
    EXPECT_EQ(calls, (std::vector<std::string>{"called"}));
}

TEST_F(FrameEventProviderTest, PauseSubscribersHearPauseAndResume) {
    std::vector<bool> heard;
    // Kept in a variable so that RemovePaused gets the same action that AddPaused did; the third
    // pause change must then go unheard.
    FrameEventProvider::PauseAction onPause =
        FrameEventProvider::PauseAction::From([&](bool paused) { heard.push_back(paused); });
    hub.AddPaused(onPause);
    world.SetPaused(true);
    world.SetPaused(false);
    hub.RemovePaused(onPause);
    world.SetPaused(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(FrameEventProviderTest, ActionsFromOtherThreadsRunInTheNextFrame) {
    auto dispatcher = hub.GetDispatcher();
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                // Posts through both routes, the dispatcher and the hub itself, so both must
                // accept calls from several threads at once.
                dispatcher.ExecuteOnNextUpdate(Action::From([&] { ++ran; }));
                hub.ExecuteOnNextUpdate(Action::From([&] { ++ran; }));
            }
        });
    }
    // Joining before the frame makes the count exact: 4 threads times 100 rounds times 2 actions
    // gives 800 queued actions.
    for (auto& t : threads) {
        t.join();
    }
    // Still zero, so posting only queues and does not run the action on the posting thread.
    EXPECT_EQ(ran, 0);
    world.Frame();
    EXPECT_EQ(ran, 800);
}

TEST_F(FrameEventProviderTest, DestroyingTheHubDropsTheQueueAndStopsItsRoutines) {
    auto dispatcher = hub.GetDispatcher();
    hub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("queued"); }));
    // The list is passed as a parameter, not captured. The lambda object dies at the end of this
    // statement, while the parameters live on in the coroutine; a capture would dangle at the
    // first resume.
    auto handle = hub.StartRoutine([](std::vector<std::string>& c) -> Engine::Routine {
        for (;;) {
            co_await Engine::NextFrame{};
            c.push_back("tick");
        }
    }(calls));
    object.Destroy();
    EXPECT_TRUE(handle.IsDone());
    // The dispatcher was taken before the hub was destroyed and may still be called afterwards;
    // what it is given is then dropped.
    dispatcher.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("late"); }));
    world.RunFrames(2);
    EXPECT_TRUE(calls.empty());
}

// A component that notes its Update, to place the hub's work in the frame.
class Noting : public Engine::Component {
public:
    explicit Noting(std::vector<std::string>& calls) : _calls(calls) {}

protected:
    void Update() override { _calls.push_back("component update"); }
    void LateUpdate() override { _calls.push_back("component late update"); }

private:
    std::vector<std::string>& _calls;
};

TEST_F(FrameEventProviderTest, HubRunsInTheWorldsUpdatePhaseAfterComponentsBeforeRoutines) {
    // The component's object is made after the hub's: its Update still comes first.
    world.CreateObject("later").AddComponent<Noting>(calls);
    hub.SubscribeUpdate(Action::From([&] { calls.push_back("subscriber"); }));
    hub.StartRoutine([](std::vector<std::string>& c) -> Engine::Routine {
        co_await Engine::NextFrame{};
        c.push_back("routine");
    }(calls));
    hub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("queued"); }));
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"component update", "subscriber", "queued",
                                               "routine", "component late update"}));
}

// An inactive hub still accepts queued actions but neither drains them nor calls subscribers.
// Pause changes are not saved up: the pause made while inactive is lost, and only the resume after
// reactivation is heard.
TEST_F(FrameEventProviderTest, InactiveHubCallsNobodyAndKeepsItsQueueForWhenItIsBack) {
    Counter counter;
    hub.SubscribeUpdate(Action::Bind(&counter, &Counter::Tick));
    std::vector<bool> heard;
    hub.AddPaused(FrameEventProvider::PauseAction::From([&](bool p) { heard.push_back(p); }));
    object.SetActive(false);
    hub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("queued"); }));
    world.RunFrames(2);
    world.SetPaused(true);
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(heard.empty());

    object.SetActive(true);
    world.SetPaused(false);
    world.Frame();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"queued"}));
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

// Guards against state shared between hubs, such as a global queue: stepping one world must leave
// the other's subscribers and queue untouched until that world has its own frame.
TEST_F(FrameEventProviderTest, TwoHubsInTwoWorldsNeverRunEachOthersWork) {
    Engine::World other{std::make_unique<Engine::FixedStepClock>(0.1)};
    auto& otherHub = other.CreateObject("UpdateProvider").AddComponent<FrameEventProvider>();
    hub.SubscribeUpdate(Action::From([&] { calls.push_back("mine"); }));
    otherHub.SubscribeUpdate(Action::From([&] { calls.push_back("other"); }));
    otherHub.ExecuteOnNextUpdate(Action::From([&] { calls.push_back("other queued"); }));
    world.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"mine"}));
    calls.clear();
    other.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "other queued"}));
}

}  // namespace
