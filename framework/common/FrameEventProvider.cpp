#include "framework/common/FrameEventProvider.h"

#include <algorithm>

namespace Vesk::Common {

void FrameEventProvider::SubscribeUpdate(Action update) {
    if (std::find(_onUpdate->begin(), _onUpdate->end(), update) != _onUpdate->end()) {
        return;
    }
    auto list = std::make_shared<UpdateList>(*_onUpdate);
    list->push_back(std::move(update));
    _onUpdate = std::move(list);
}

void FrameEventProvider::UnSubscribeUpdate(const Action& update) {
    auto it = std::find(_onUpdate->rbegin(), _onUpdate->rend(), update);
    if (it == _onUpdate->rend()) {
        return;
    }
    auto list = std::make_shared<UpdateList>(*_onUpdate);
    list->erase(list->begin() + (std::distance(it, _onUpdate->rend()) - 1));
    _onUpdate = std::move(list);
}

Engine::RoutineHandle FrameEventProvider::StartRoutine(Engine::Routine routine) {
    return Component::StartRoutine(std::move(routine));
}

void FrameEventProvider::StopRoutine(const Engine::RoutineHandle& handle) {
    ExecuteOnNextUpdate(Action::From([this, handle] { GetWorld().Routines().Stop(handle); }));
}

void FrameEventProvider::AddPaused(PauseAction action) {
    auto list = std::make_shared<PauseList>(*_onPaused);
    list->push_back(std::move(action));
    _onPaused = std::move(list);
}

void FrameEventProvider::RemovePaused(const PauseAction& action) {
    auto it = std::find(_onPaused->rbegin(), _onPaused->rend(), action);
    if (it == _onPaused->rend()) {
        return;
    }
    auto list = std::make_shared<PauseList>(*_onPaused);
    list->erase(list->begin() + (std::distance(it, _onPaused->rend()) - 1));
    _onPaused = std::move(list);
}

void FrameEventProvider::ExecuteOnNextUpdate(Action action) {
    _actionsToExecute->Push(std::move(action));
}

void FrameEventProvider::Dispatcher::ExecuteOnNextUpdate(Action action) const {
    if (auto queue = _queue.lock()) {
        queue->Push(std::move(action));
    }
}

FrameEventProvider::Dispatcher FrameEventProvider::GetDispatcher() const {
    Dispatcher dispatcher;
    dispatcher._queue = _actionsToExecute;
    return dispatcher;
}

Engine::RoutineHandle FrameEventProvider::CallAfterSeconds(double seconds, Action action) {
    return StartRoutine(Engine::CallAfter(seconds, [action] {
        if (action) {
            action();
        }
    }));
}

void FrameEventProvider::Update() {
    // The list as it stood when the frame began: changes made by subscribers take
    // effect from the next frame. An error escaping a subscriber ends this frame's
    // processing; the engine logs it and everything runs again next frame.
    auto subscribers = _onUpdate;
    for (const auto& update : *subscribers) {
        update();
    }
    Drain();
}

void FrameEventProvider::Drain() {
    auto& queue = _actionsToExecute;
    Action action;
    while (queue->TryPop(action)) {
        auto run = std::move(action);
        action = Action();
        run();
    }
}

void FrameEventProvider::OnApplicationPause(bool paused) {
    auto subscribers = _onPaused;
    for (const auto& action : *subscribers) {
        action(paused);
    }
}

void FrameEventProvider::OnDestroy() {
    // The queue goes first, so that nothing queued runs once routines are stopping.
    _actionsToExecute->Close();
    StopAllRoutines();
}

}  // namespace Vesk::Common
