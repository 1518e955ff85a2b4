/*
 * Checks how the executor registers, runs, awaits, stops and forgets scenarios, with a
 * frame-driven world in place of the game. Execute hands the environment to a scenario that
 * accepts it, then starts a wrapper routine, which starts the scenario's own routine and
 * afterwards removes the registration and calls the callback. The small scenarios write their
 * steps to a journal shared through the services, and the tests compare it after each frame they
 * advance. Most expectations therefore depend on the exact number of frames waited.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"

namespace {

using Vesk::Common::Action;
using Vesk::Common::FrameEventProvider;
using Vesk::Common::IRoutineProvider;
using Vesk::Execution::ExecuteCreator;
using Vesk::Execution::IExecutor;
using Vesk::Execution::Scenario;
using Vesk::Execution::ScenarioPtr;

// The environment: services seen through an interface, as the game's container is.
class ILogicServices {
public:
    virtual ~ILogicServices() = default;
    virtual IExecutor& Executor() = 0;
    virtual std::vector<std::string>& Journal() = 0;
};

// The executor is created for this concrete type, while the scenarios ask for the ILogicServices
// interface, so handing over the environment involves a conversion. The executor pointer is empty
// until the fixture fills it, and Executor() dereferences it without a check.
class Services final : public Vesk::Common::IEnvironmental, public ILogicServices {
public:
    IExecutor& Executor() override { return *executor; }
    std::vector<std::string>& Journal() override { return journal; }
    std::unique_ptr<IExecutor> executor;
    std::vector<std::string> journal;
};

// Logs its steps; waits `frames` frames between its first and last step.
class StepScenario : public Scenario<ILogicServices> {
public:
    StepScenario(std::string name, int frames) : _name(std::move(name)), _frames(frames) {}
    // Must come before Run, which uses the stored pointer; the env entry in the journal makes that
    // order visible.
    void SetEnvironment(ILogicServices& services) override {
        _services = &services;
        services.Journal().push_back(_name + " env");
    }
    Engine::Routine Run(IRoutineProvider&) override {
        _services->Journal().push_back(_name + " begin");
        // With 0 frames the coroutine does not suspend here, so begin and end are both written
        // during the Execute call that starts it.
        for (int i = 0; i < _frames; ++i) {
            co_await Engine::NextFrame{};
        }
        _services->Journal().push_back(_name + " end");
    }

private:
    std::string _name;
    int _frames;
    ILogicServices* _services = nullptr;
};

// Runs two sub-scenarios one after the other through ExecuteAsync.
class OuterScenario : public Scenario<ILogicServices> {
public:
    void SetEnvironment(ILogicServices& services) override { _services = &services; }
    Engine::Routine Run(IRoutineProvider&) override {
        auto& journal = _services->Journal();
        journal.push_back("outer begin");
        // Kept in a member so that the same instance can be looked up in the executor after it has
        // ended.
        inner = std::make_shared<StepScenario>("inner1", 2);
        co_await _services->Executor().ExecuteAsync(inner);
        journal.push_back(std::string("outer after inner1, registered=") +
                          (static_cast<Vesk::Execution::Executor<Services>&>(_services->Executor())
                                   .IsRunning(*inner)
                               ? "yes"
                               : "no"));
        // Waits no frames, so the outer scenario also has to carry on properly when the inner one
        // is finished by the time it is awaited.
        co_await _services->Executor().ExecuteAsync(std::make_shared<StepScenario>("inner2", 0));
        journal.push_back("outer end");
    }
    ScenarioPtr inner;

private:
    ILogicServices* _services = nullptr;
};

// Restarts itself the way the scene-loading flow does: Stop, Execute, return.
class RestartingScenario : public Scenario<ILogicServices>,
                           public std::enable_shared_from_this<RestartingScenario> {
public:
    void SetEnvironment(ILogicServices& services) override { _services = &services; }
    Engine::Routine Run(IRoutineProvider&) override {
        ++runs;
        _services->Journal().push_back("run " + std::to_string(runs));
        // The counter belongs to the object, not to the coroutine, so the second run sees 2 and
        // skips the restart; otherwise the scenario would restart forever.
        if (runs == 1) {
            co_await Engine::NextFrame{};
            // Holds a reference of its own, so the object stays alive when Stop drops its
            // registration in the middle of this coroutine.
            auto self = shared_from_this();
            // Stop has to come first, since executing an instance that is still registered throws.
            // Execute then runs the second run's first steps, up to its first wait, before this
            // first run returns.
            _services->Executor().Stop(self);
            _services->Executor().Execute(self);
            co_return;
        }
        co_await Engine::NextFrame{};
        co_await Engine::NextFrame{};
        _services->Journal().push_back("second run ends");
    }
    int runs = 0;

private:
    ILogicServices* _services = nullptr;
};

class ExecutorTest : public ::testing::Test {
protected:
    ExecutorTest() { services.executor = ExecuteCreator::Create<Services>(hub, services); }
    // The cast is valid because the constructor created the executor for Services; it opens up
    // IsRunning and RunningCount, which the tests call on the concrete type.
    Vesk::Execution::Executor<Services>& Impl() {
        return static_cast<Vesk::Execution::Executor<Services>&>(*services.executor);
    }

    // Declared before the services so that it is destroyed after them: the hub is a component
    // inside this world, and the executor may still stop routines through it while being
    // destroyed.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    FrameEventProvider& hub =
        world.CreateObject("UpdateProvider").AddComponent<FrameEventProvider>();
    Services services;
    std::vector<std::string>& journal = services.journal;
};

TEST_F(ExecutorTest, ExecuteRunsFirstStepsBeforeReturningAndScenariosRunSideBySide) {
    auto a = std::make_shared<StepScenario>("a", 1);
    auto b = std::make_shared<StepScenario>("b", 2);
    int callbacks = 0;
    services.executor->Execute(a, Action::From([&] {
                                   journal.push_back("a done");
                                   ++callbacks;
                               }));
    // No frame has passed yet, so these entries were written inside Execute itself.
    EXPECT_EQ(journal, (std::vector<std::string>{"a env", "a begin"}));
    services.executor->Execute(b);
    EXPECT_EQ(journal, (std::vector<std::string>{"a env", "a begin", "b env", "b begin"}));
    EXPECT_EQ(Impl().RunningCount(), 2u);

    // This frame ends a's single wait. The end of the scenario, its removal and its callback all
    // fall into the same frame, while b still has one wait to go.
    world.Frame();
    EXPECT_EQ(journal.back(), "a done");
    EXPECT_FALSE(Impl().IsRunning(*a));
    EXPECT_TRUE(Impl().IsRunning(*b));
    world.Frame();
    EXPECT_EQ(journal.back(), "b end");
    EXPECT_EQ(Impl().RunningCount(), 0u);
    EXPECT_EQ(callbacks, 1);
}

// Here the wrapper finishes inside Execute, before the call returns. If the registration were
// written after that, the finished scenario would stay in the map and the second Execute would
// fail as a duplicate.
TEST_F(ExecutorTest, AScenarioThatEndsInItsFirstStepIsNotLeftRegistered) {
    int called = 0;
    auto quick = std::make_shared<StepScenario>("quick", 0);
    services.executor->Execute(quick, Action::From([&] { ++called; }));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(Impl().RunningCount(), 0u);
    // ...and can run again at once.
    services.executor->Execute(quick, Action::From([&] { ++called; }));
    EXPECT_EQ(called, 2);
}

TEST_F(ExecutorTest, ExecuteAsyncResumesTheOuterScenarioOnlyAfterTheInnerEndedAndWasRemoved) {
    auto outer = std::make_shared<OuterScenario>();
    bool outerDone = false;
    services.executor->Execute(outer, Action::From([&] { outerDone = true; }));
    // The outer scenario starts inner1 during its own first step, so one Execute call already
    // reaches the inner scenario's first wait.
    EXPECT_EQ(journal, (std::vector<std::string>{"outer begin", "inner1 env", "inner1 begin"}));
    world.Frame();
    EXPECT_EQ(journal.size(), 3u);  // inner1 waits two frames
    world.Frame();
    // One frame carries the whole rest: inner1 ends and is unregistered, the outer scenario
    // resumes, inner2 runs through without waiting, and the outer scenario ends.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"outer begin", "inner1 env", "inner1 begin", "inner1 end",
                                        "outer after inner1, registered=no", "inner2 env",
                                        "inner2 begin", "inner2 end", "outer end"}));
    EXPECT_TRUE(outerDone);
    EXPECT_EQ(Impl().RunningCount(), 0u);
}

TEST_F(ExecutorTest, NullScenarioFailsAndNothingIsRegistered) {
    // Written as try and catch because the message is checked too, not just the exception's type.
    try {
        services.executor->Execute(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Scenario is null");
    }
    EXPECT_EQ(Impl().RunningCount(), 0u);
}

TEST_F(ExecutorTest, ExecutingARegisteredInstanceAgainFailsWithADuplicateKeyError) {
    auto a = std::make_shared<StepScenario>("a", 3);
    services.executor->Execute(a);
    // The failed call must leave the first registration alone, hence the count of 1 afterwards.
    EXPECT_THROW(services.executor->Execute(a), std::invalid_argument);
    EXPECT_EQ(Impl().RunningCount(), 1u);
}

TEST_F(ExecutorTest, StopOfAnUnregisteredScenarioDoesNothingAndStopThenExecuteRegistersAgain) {
    auto a = std::make_shared<StepScenario>("a", 3);
    // Not registered yet, so this must pass without an error.
    services.executor->Stop(a);
    services.executor->Execute(a);
    services.executor->Stop(a);
    EXPECT_FALSE(Impl().IsRunning(*a));
    services.executor->Execute(a);
    EXPECT_TRUE(Impl().IsRunning(*a));
    // The scenario waits three frames, so four are enough for the second run to end and be
    // removed.
    world.RunFrames(4);
    EXPECT_FALSE(Impl().IsRunning(*a));
}

TEST_F(ExecutorTest, AScenarioThatRestartsItselfStaysRegisteredForItsSecondRun) {
    auto scenario = std::make_shared<RestartingScenario>();
    int callbacks = 0;
    services.executor->Execute(scenario, Action::From([&] { ++callbacks; }));
    world.Frame();  // first run restarts and ends
    EXPECT_EQ(scenario->runs, 2);
    // The ending of the stopped first run must not remove the entry that the second run has just
    // made under the same instance.
    EXPECT_TRUE(Impl().IsRunning(*scenario));
    world.RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"run 1", "run 2", "second run ends"}));
    EXPECT_FALSE(Impl().IsRunning(*scenario));
    EXPECT_EQ(callbacks, 0);  // the first run was stopped; the second had no callback
}

TEST_F(ExecutorTest, StopAllEmptiesTheMapAndStopsEveryWrapperInTheNextDrain) {
    services.executor->StopAll();  // empty: nothing happens
    int callbacks = 0;
    auto a = std::make_shared<StepScenario>("a", 5);
    auto b = std::make_shared<StepScenario>("b", 5);
    services.executor->Execute(a, Action::From([&] { ++callbacks; }));
    services.executor->Execute(b, Action::From([&] { ++callbacks; }));
    services.executor->StopAll();
    EXPECT_EQ(Impl().RunningCount(), 0u);
    // More than the five frames each scenario waits, so both reach their end; the final journal
    // entry shows that their routines went on without the wrappers.
    world.RunFrames(8);
    // The scenarios' own routines are not stopped, but the wrappers are: no callbacks.
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(journal.back(), "b end");
}

// A scenario of another kind is not given the environment.
class PlainScenario : public Vesk::Execution::IScenario {
public:
    Engine::Routine Run(IRoutineProvider&) override {
        ran = true;
        co_return;
    }
    bool ran = false;
};

class IntScenario : public Scenario<int> {
public:
    void SetEnvironment(int& value) override { seen = value; }
    Engine::Routine Run(IRoutineProvider&) override { co_return; }
    // Stays at -1 as long as SetEnvironment is not called, which tells a skipped environment from
    // a delivered one.
    int seen = -1;
};

TEST_F(ExecutorTest, EnvironmentGoesOnlyToScenariosThatAcceptItsType) {
    auto plain = std::make_shared<PlainScenario>();
    services.executor->Execute(plain);
    EXPECT_TRUE(plain->ran);

    auto wrongType = std::make_shared<IntScenario>();
    services.executor->Execute(wrongType);
    EXPECT_EQ(wrongType->seen, -1);

    int environment = 42;
    // A second executor on the same hub, this time with an int as environment, so the scenario
    // type refused above is now given its value.
    auto intExecutor = ExecuteCreator::Create<int>(hub, environment);
    auto right = std::make_shared<IntScenario>();
    intExecutor->Execute(right);
    EXPECT_EQ(right->seen, 42);
}

// A hub stand-in that notes the order of the stops it is asked for and hands
// routine hosting on to a real hub.
class RecordingProvider final : public Vesk::Common::IUpdateProvider, public IRoutineProvider {
public:
    explicit RecordingProvider(FrameEventProvider& hub) : _hub(hub) {}
    void SubscribeUpdate(Action update) override { _hub.SubscribeUpdate(std::move(update)); }
    void UnSubscribeUpdate(const Action& update) override { _hub.UnSubscribeUpdate(update); }
    Engine::RoutineHandle StartRoutine(Engine::Routine routine) override {
        // The handle is noted after the hub's start returns. When a routine starts another one in
        // its first step, the inner handle is therefore recorded before the outer one.
        started.push_back(_hub.StartRoutine(std::move(routine)));
        return started.back();
    }
    void StopRoutine(const Engine::RoutineHandle& handle) override {
        // Noted before it is passed on, so the list follows the order of the requests.
        stopped.push_back(handle);
        _hub.StopRoutine(handle);
    }
    std::vector<Engine::RoutineHandle> started;
    std::vector<Engine::RoutineHandle> stopped;

private:
    FrameEventProvider& _hub;
};

TEST_F(ExecutorTest, StopAllStopsTheWrappersInRegistrationOrder) {
    // Must be declared before the executor that refers to it, so that it is destroyed later: the
    // executor calls StopAll on its way out.
    RecordingProvider provider(hub);
    auto executor = ExecuteCreator::Create<Services>(provider, services);
    std::vector<std::shared_ptr<StepScenario>> scenarios;
    std::vector<Engine::RoutineHandle> wrappers;
    // With 40 entries, an order taken from hashes or addresses would hardly match the registration
    // order by chance.
    for (int i = 0; i < 40; ++i) {
        // Not `"s" + std::to_string(i)`: g++ 12 at -O3 reports a false -Wrestrict
        // overlap inside that operator+ (its inlined insert at position 0).
        scenarios.push_back(
            std::make_shared<StepScenario>(std::string("s").append(std::to_string(i)), 3));
        executor->Execute(scenarios.back());
        // The wrapper's first step starts the scenario's routine, so the wrapper's
        // start returns last.
        wrappers.push_back(provider.started.back());
    }
    executor->StopAll();
    // Equal lists prove two things: the order is that of registration, and the scenarios' own
    // routines, also present in the started list, were not asked to stop.
    EXPECT_EQ(provider.stopped, wrappers);
}

TEST_F(ExecutorTest, AnExecutorWhoseHubIsGoneStopsNothingAndRefusesNewScenarios) {
    auto a = std::make_shared<StepScenario>("a", 5);
    services.executor->Execute(a);
    // Takes the hub away while a is still registered, so the executor is left with an entry whose
    // host no longer exists.
    hub.GetGameObject().Destroy();
    world.Frame();  // the hub's memory is released
    // Stopping must pass quietly here, whereas starting below has to fail, since nothing is left
    // to host a routine.
    services.executor->Stop(a);
    // std::invalid_argument, thrown for a null or duplicate scenario, is itself a std::logic_error
    // and would also match. A new, non-null scenario rules both cases out.
    EXPECT_THROW(services.executor->Execute(std::make_shared<StepScenario>("b", 1)),
                 std::logic_error);
    services.executor.reset();  // StopAll on the way out reaches no freed hub
}

}  // namespace
