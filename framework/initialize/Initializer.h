#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/initialize/InitQueue.h"
#include "framework/initialize/InitTask.h"
#include "platform/core/World.h"

namespace Vesk::Initialize {

// The running order of the tasks and which tasks each task needs.
class IInitDependencies {
public:
    using DependencyList =
        std::vector<std::pair<std::shared_ptr<IContextable<>>, std::vector<InitTaskPtr>>>;
    virtual ~IInitDependencies() = default;
    virtual std::deque<InitTaskPtr>& Order() = 0;
    // In order: a task, then the tasks that are its contexts.
    virtual DependencyList& Dependencies() = 0;
};

// A plain set of dependencies.
class InitDependencies final : public IInitDependencies {
public:
    std::deque<InitTaskPtr>& Order() override { return _order; }
    DependencyList& Dependencies() override { return _dependencies; }

private:
    std::deque<InitTaskPtr> _order;
    DependencyList _dependencies;
};

template <class T>
class IInitializer : public Common::IProgressProvider {
public:
    [[nodiscard]] virtual Engine::Subscription AddDone(
        std::function<void(Common::IEnvironmental*)> onDone) = 0;
    [[nodiscard]] virtual Engine::Subscription AddError(
        std::function<void(T& task, Failure failure)> onError) = 0;
    virtual void Start(IInitDependencies& dependencies) = 0;
    virtual void Dispose() = 0;
};

enum class InitType { Queue = 0, Graph = 1 };

// Runs the tasks strictly in order on an InitQueue that lives on a scene object
// named "Initializer", kept across scene changes.
class QueueInitializer final : public IInitializer<IInitTask> {
public:
    explicit QueueInitializer(Engine::World& world);
    QueueInitializer(const QueueInitializer&) = delete;
    QueueInitializer& operator=(const QueueInitializer&) = delete;
    ~QueueInitializer() override;

    Engine::Subscription AddDone(std::function<void(Common::IEnvironmental*)> onDone) override;
    Engine::Subscription AddError(std::function<void(IInitTask&, Failure)> onError) override;
    void Start(IInitDependencies& dependencies) override;
    // 1 once the queue is gone (finished, failed or disposed).
    float GetProgress() override;
    // No Done or Error is raised after this; the running task is disposed.
    void Dispose() override;

private:
    void OnFinished();
    void OnError(IInitTask& task, Failure failure);
    void ClearQueue();

    Engine::Handle<InitQueue> _queue;
    Common::IDataProvider<Common::IEnvironmental>* _environmentProvider = nullptr;
    InitTaskPtr _environmentTask;  // keeps the provider alive
    Engine::Subscription _finishedSubscription;
    Engine::Subscription _errorSubscription;
    Engine::Event<Common::IEnvironmental*> _done;
    Engine::Event<IInitTask&, Failure> _error;
};

struct InitializerCreator {
    // Queue gives a QueueInitializer; Graph fails with "Not implemented yet"; any
    // other value with "Unhandled type {0}".
    static std::unique_ptr<IInitializer<IInitTask>> Create(InitType type, Engine::World& world);
};

}  // namespace Vesk::Initialize
