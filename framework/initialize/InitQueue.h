#pragma once

#include <deque>
#include <vector>

#include "framework/initialize/InitTask.h"
#include "platform/core/World.h"

namespace Vesk::Initialize {

// Runs tasks one after another and hosts their routines.
class InitQueue final : public Engine::Component {
public:
    void Init();
    void Add(InitTaskPtr task);
    // Counts the weights, then starts the first task.
    void StartQueue();
    // Finished tasks count with their whole weight, the running one with its part.
    float GetCurrentProgress();
    void Clear();

    IInitTask* CurrentTask() const { return _currentTask.get(); }

    Engine::Event<>& Finished() { return _finished; }
    Engine::Event<IInitTask&>& TaskFinished() { return _taskFinished; }
    Engine::Event<IInitTask&, Failure>& Error() { return _error; }

private:
    void CalculateWeight();
    void TryDequeue();
    void OnTaskFinished();
    void OnTaskError(Failure failure);

    std::deque<InitTaskPtr> _queue;
    std::vector<InitTaskPtr> _tasks;
    int _sum = 0;
    InitTaskPtr _currentTask;
    Engine::Subscription _currentTaskError;
    Engine::Event<> _finished;
    Engine::Event<IInitTask&> _taskFinished;
    Engine::Event<IInitTask&, Failure> _error;
};

}  // namespace Vesk::Initialize
