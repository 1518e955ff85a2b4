/*
 * Runs an ordered list of start-up tasks on a queue component and passes the outcome on to its own
 * subscribers. The constructor builds the queue on a scene object and listens to it, Start fills
 * and launches it, and either the finished or the error event tears it down. An instance therefore
 * serves one run: once the queue is gone, Start does nothing and progress reads 1.
 */
#include "framework/initialize/Initializer.h"

#include <stdexcept>
#include <string>

namespace Vesk::Initialize {

QueueInitializer::QueueInitializer(Engine::World& world) {
    auto& object = world.CreateObject("Initializer");
    world.DontDestroyOnLoad(object);
    auto& queue = object.AddComponent<InitQueue>();
    queue.Init();
    _queue = Engine::Object::HandleTo(queue);
    _finishedSubscription = queue.Finished().Subscribe([this] { OnFinished(); });
    _errorSubscription = queue.Error().Subscribe(
        [this](IInitTask& task, Failure failure) { OnError(task, failure); });
}

QueueInitializer::~QueueInitializer() {
    Dispose();
}

Engine::Subscription QueueInitializer::AddDone(
    std::function<void(Common::IEnvironmental*)> onDone) {
    return _done.Subscribe(std::move(onDone));
}

Engine::Subscription QueueInitializer::AddError(std::function<void(IInitTask&, Failure)> onError) {
    return _error.Subscribe(std::move(onError));
}

void QueueInitializer::Start(IInitDependencies& dependencies) {
    auto* queue = _queue.Get();
    if (!queue) {
        return;
    }
    auto& order = dependencies.Order();
    while (!order.empty()) {
        auto task = std::move(order.front());
        order.pop_front();
        if (auto* provider =
                dynamic_cast<Common::IDataProvider<Common::IEnvironmental>*>(task.get())) {
            // The raw pointer comes from a cast of the task, so the task is held next to it before
            // being moved into the queue. If several tasks provide an environment, the last one in
            // the order wins.
            _environmentProvider = provider;
            _environmentTask = task;
        }
        queue->Add(std::move(task));
    }
    // Contexts are handed over before the queue starts, because the first task's DoStart may
    // already need them.
    for (auto& [contextable, contexts] : dependencies.Dependencies()) {
        for (auto& context : contexts) {
            contextable->SetContext(*context);
        }
    }
    queue->StartQueue();
}

float QueueInitializer::GetProgress() {
    auto* queue = _queue.Get();
    return queue ? queue->GetCurrentProgress() : 1.0f;
}

void QueueInitializer::OnFinished() {
    ClearQueue();
    Common::IEnvironmental* environment =
        _environmentProvider ? &_environmentProvider->Data() : nullptr;
    _done.Invoke(environment);
}

void QueueInitializer::OnError(IInitTask& task, Failure failure) {
    // Clearing the queue may drop the last reference to the failed task, which the subscribers
    // below still receive by reference.
    auto keep = task.weak_from_this().lock();
    ClearQueue();
    _error.Invoke(task, failure);
}

void QueueInitializer::ClearQueue() {
    auto* queue = _queue.Get();
    if (!queue) {
        return;
    }
    _finishedSubscription.Reset();
    _errorSubscription.Reset();
    queue->Clear();
    queue->Finished().Clear();
    queue->Error().Clear();
    queue->GetGameObject().Destroy();
    _queue.Reset();
}

void QueueInitializer::Dispose() {
    // The subscribers go first, so nothing raised while the queue is torn down can reach them.
    _done.Clear();
    _error.Clear();
    ClearQueue();
}

std::unique_ptr<IInitializer<IInitTask>> InitializerCreator::Create(InitType type,
                                                                    Engine::World& world) {
    switch (type) {
        case InitType::Queue:
            return std::make_unique<QueueInitializer>(world);
        case InitType::Graph:
            throw std::logic_error("Not implemented yet");
    }
    throw std::invalid_argument("Unhandled type " + std::to_string(static_cast<int>(type)));
}

}  // namespace Vesk::Initialize
