/*
 * Checks how the initialization queue runs its tasks: their order, weighted progress, the done and
 * error events, and what remains after a failure or a disposal. Tasks write their starts and their
 * destruction to a shared journal, and they finish either inside their start or when the test
 * calls Finish, which stands for a load that ends later. The fixture creates the initializer and
 * subscribes to both events before a test fills the dependencies and calls Start. From then on a
 * run of synchronous tasks completes within that call, while asynchronous ones need frames to move
 * the queue along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/initialize/Initializer.h"

namespace {

using namespace Vesk::Initialize;
using Vesk::Common::IDataProvider;
using Vesk::Common::IEnvironmental;

struct Environment final : IEnvironmental {
    std::vector<std::string> built;
};

// Completes inside DoStart, or later when Finish() is called (an asynchronous load).
class StepTask : public InitTask {
public:
    StepTask(std::string name, int weight, std::vector<std::string>& journal, bool async = false)
        : _name(std::move(name)), _weight(weight), _journal(&journal), _async(async) {}
    // The destructor writes to the journal too, so the journal must outlive every task, including
    // those the queue still holds when the world is torn down.
    ~StepTask() override { _journal->push_back(_name + " destroyed"); }

    int Weight() override { return _weight; }
    void Finish() { Done(); }
    // Counts the calls and then passes on to the base, so that the test can check disposal without
    // replacing what the base does.
    void Dispose() override {
        ++disposed;
        InitTask::Dispose();
    }
    int disposed = 0;

protected:
    // A synchronous task reports Done before DoStart returns, so the queue must cope with a task
    // that ends while it is still being started.
    void DoStart() override {
        _journal->push_back(_name + " start");
        if (!_async) {
            Done();
        }
    }

private:
    std::string _name;
    int _weight;
    std::vector<std::string>* _journal;
    bool _async;
};

// Throws from its start without ever calling Done, so the exception is the queue's only sign of
// how the task ended. It keeps its own journal pointer because the one in the base is private.
class FailingTask final : public StepTask {
public:
    FailingTask(std::string name, int weight, std::vector<std::string>& journal)
        : StepTask(std::move(name), weight, journal), journal_(&journal) {}

protected:
    void DoStart() override {
        journal_->push_back("failing start");
        throw std::runtime_error("cannot read the configuration");
    }

private:
    std::vector<std::string>* journal_;
};

// Builds the environment from what an earlier task made.
class ServicesTask final : public StepTask,
                           public IDataProvider<IEnvironmental>,
                           public Contexts<StepTask> {
public:
    using StepTask::StepTask;
    // Counts how often the queue hands over a dependency; the task given is not used or kept.
    void SetContext(StepTask&) override { ++contexts; }
    IEnvironmental& Data() override { return environment; }
    Environment environment;
    int contexts = 0;
};

class InitQueueTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // outlives the world, whose queue may hold tasks
    Engine::World world{std::make_unique<Engine::FixedStepClock>(0.1)};
    // Creating the initializer already puts the "Initializer" object in the world, which is why
    // tests can look up its queue before Start.
    std::unique_ptr<IInitializer<IInitTask>> initializer =
        InitializerCreator::Create(InitType::Queue, world);
    InitDependencies dependencies;
    int done = 0;
    int errors = 0;
    IEnvironmental* environment = nullptr;
    std::string errorText;
    IInitTask* failedTask = nullptr;
    // Both subscriptions are kept as members so that they last for the whole test.
    Engine::Subscription onDone = initializer->AddDone([this](IEnvironmental* e) {
        ++done;
        environment = e;
    });
    Engine::Subscription onError = initializer->AddError([this](IInitTask& task, Failure failure) {
        ++errors;
        failedTask = &task;
        // The failure arrives as a stored exception, and its message can be read only by throwing
        // it again and catching it.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            errorText = e.what();
        }
    });

    // Appends the journal as the last constructor argument, so `async` keeps its default of false.
    // Tests that need asynchronous tasks build them by hand and set Order themselves.
    template <class T, class... A>
    std::shared_ptr<T> Add(A&&... args) {
        auto task = std::make_shared<T>(std::forward<A>(args)..., journal);
        dependencies.Order().push_back(task);
        return task;
    }
};

// The weights add up to 8, so the steps are 1/8 = 0.125, then (1 + 5)/8 = 0.75, then 8/8 = 1. A
// task that is running but unfinished adds nothing.
TEST_F(InitQueueTest, WeightedProgressCountsFinishedTasksWhole) {
    auto a = std::make_shared<StepTask>("a", 1, journal, true);
    auto b = std::make_shared<StepTask>("b", 5, journal, true);
    auto c = std::make_shared<StepTask>("c", 2, journal, true);
    dependencies.Order() = {a, b, c};

    initializer->Start(dependencies);
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 0.0f);
    a->Finish();
    world.Frame();
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 0.125f);
    b->Finish();
    world.Frame();
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 0.75f);
    c->Finish();
    world.Frame();
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(InitQueueTest, SynchronousTasksRunWithinOneCallAndDoneCarriesTheEnvironment) {
    auto config = Add<StepTask>("config", 1);
    auto services = Add<ServicesTask>("services", 1);
    // Names `config` as what `services` depends on, which is what leads to the single SetContext
    // call checked below.
    dependencies.Dependencies().push_back({services, {config}});

    initializer->Start(dependencies);
    EXPECT_EQ(services->contexts, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(errors, 0);
    // The address must be that of the task's own member: the done event passes on the environment
    // the task provides, not a copy.
    EXPECT_EQ(environment, &services->environment);
    EXPECT_EQ(journal, (std::vector<std::string>{"config start", "services start"}));
    EXPECT_EQ(config->disposed, 1);
    // The "Initializer" object is gone once the queue is done.
    world.Frame();
    EXPECT_EQ(world.Find("Initializer"), nullptr);
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 1.0f);
}

TEST_F(InitQueueTest, AFailingTaskRaisesOneErrorAndNoLaterTaskStarts) {
    auto first = Add<StepTask>("first", 1);
    auto failing = Add<FailingTask>("failing", 1);
    auto never = Add<StepTask>("never", 1);

    initializer->Start(dependencies);
    world.RunFrames(3);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failedTask, failing.get());
    EXPECT_EQ(errorText, "cannot read the configuration");
    EXPECT_EQ(journal, (std::vector<std::string>{"first start", "failing start"}));
    // Asks for at least one disposal, not exactly one, so the queue is free to dispose a failed
    // task again while it cleans up.
    EXPECT_GE(failing->disposed, 1);
    EXPECT_FLOAT_EQ(initializer->GetProgress(), 1.0f);  // the queue is gone
}

TEST_F(InitQueueTest, AFailingTaskLeavesTheProgressWhereItWas) {
    auto first = std::make_shared<StepTask>("first", 1, journal, true);
    auto failing = std::make_shared<FailingTask>("failing", 3, journal);
    dependencies.Order() = {first, failing};
    // Lies outside the range of progress, so it would show up below if the error handler did not
    // run.
    float progressAtError = -1;
    // Fetched before Start, since the object goes away when the queue ends. Progress is read
    // inside the error handler for the same reason: afterwards the initializer reports 1.
    auto* queue = world.Find("Initializer")->GetComponent<InitQueue>();
    auto listen = queue->Error().Subscribe(
        [&](IInitTask&, Failure) { progressAtError = queue->GetCurrentProgress(); });
    initializer->Start(dependencies);
    first->Finish();
    world.Frame();
    // Only the first task counts: 1 of a total weight of 1 + 3. The failed task's 3 is not added.
    EXPECT_FLOAT_EQ(progressAtError, 0.25f);
    EXPECT_EQ(errors, 1);
}

TEST_F(InitQueueTest, DisposingWhileATaskWaitsForALoadRaisesNothing) {
    auto loading = std::make_shared<StepTask>("loading", 1, journal, true);
    auto next = std::make_shared<StepTask>("next", 1, journal);
    dependencies.Order() = {loading, next};
    initializer->Start(dependencies);
    world.Frame();
    initializer->Dispose();
    EXPECT_EQ(loading->disposed, 1);
    // A late Done on a disposed task must not wake the queue: `next` stays unstarted, and neither
    // event is raised.
    loading->Finish();  // the load completes after all
    world.RunFrames(3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"loading start"}));
}

TEST_F(InitQueueTest, TaskFinishedReportsEachTaskInOrder) {
    auto a = Add<StepTask>("a", 1);
    auto b = Add<StepTask>("b", 1);
    std::vector<IInitTask*> finished;
    auto* queue = world.Find("Initializer")->GetComponent<InitQueue>();
    // Compares addresses, so the event must pass the very tasks that were added, in the order they
    // were added.
    auto sub = queue->TaskFinished().Subscribe([&](IInitTask& t) { finished.push_back(&t); });
    initializer->Start(dependencies);
    EXPECT_EQ(finished, (std::vector<IInitTask*>{a.get(), b.get()}));
}

// Separates two refusals: Graph is a declared kind that has no implementation, while 7 is no
// declared kind and is named by its number in the message.
TEST(InitializerCreatorTest, OnlyTheQueueKindExists) {
    Engine::World world;
    EXPECT_NE(InitializerCreator::Create(InitType::Queue, world), nullptr);
    try {
        InitializerCreator::Create(InitType::Graph, world);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Not implemented yet");
    }
    try {
        InitializerCreator::Create(static_cast<InitType>(7), world);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unhandled type 7");
    }
}

}  // namespace
