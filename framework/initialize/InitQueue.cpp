#include "framework/initialize/InitQueue.h"

namespace Vesk::Initialize {

void InitQueue::Init() {
    _queue.clear();
    _tasks.clear();
    _sum = 0;
}

void InitQueue::Add(InitTaskPtr task) {
    _queue.push_back(std::move(task));
}

void InitQueue::StartQueue() {
    CalculateWeight();
    TryDequeue();
}

void InitQueue::CalculateWeight() {
    _tasks.assign(_queue.begin(), _queue.end());
    for (auto& task : _tasks) {
        _sum += task->Weight();
    }
}

float InitQueue::GetCurrentProgress() {
    if (_sum == 0) {
        return _queue.empty() && !_currentTask ? 1.0f : 0.0f;
    }
    double progress = 0;
    for (auto& task : _tasks) {
        progress += static_cast<double>(task->Progress()) * task->Weight() / _sum;
    }
    return static_cast<float>(progress);
}

void InitQueue::TryDequeue() {
    if (!_queue.empty()) {
        _currentTask = std::move(_queue.front());
        _queue.pop_front();
        auto task = _currentTask;
        _currentTaskError = task->AddError([this](Failure failure) { OnTaskError(failure); });
        IInitTask* started = task.get();
        StartRoutine(task->Start(Common::Action::From([this, started] {
            // A task that failed (or was cleared away) no longer finishes anything.
            if (_currentTask.get() == started) {
                OnTaskFinished();
            }
        })));
        return;
    }
    // A handler may destroy this queue's object; its memory stays valid until the
    // end of the frame, and nothing here starts anything on it any more.
    _finished.Invoke();
    if (_currentTask) {
        _currentTask->Dispose();
        _currentTask.reset();
    }
    _finished.Clear();
    _error.Clear();
}

void InitQueue::OnTaskFinished() {
    auto task = std::move(_currentTask);
    _currentTaskError.Reset();
    _taskFinished.Invoke(*task);
    task->Dispose();
    TryDequeue();
}

void InitQueue::OnTaskError(Failure failure) {
    auto task = std::move(_currentTask);
    _currentTaskError.Reset();
    task->Dispose();
    _error.Invoke(*task, failure);
}

void InitQueue::Clear() {
    _queue.clear();
    _currentTaskError.Reset();
    if (_currentTask) {
        _currentTask->Dispose();
        _currentTask.reset();
    }
}

}  // namespace Vesk::Initialize
