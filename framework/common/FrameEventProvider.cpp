#include "framework/common/FrameEventProvider.h"

namespace Vesk::Common {

void FrameEventProvider::SubscribeUpdate(Action update) {
    if (!_onUpdate.Contains(update)) {
        _onUpdate.Add(std::move(update));
    }
}

void FrameEventProvider::UnSubscribeUpdate(const Action& update) {
    _onUpdate.RemoveLast(update);
}

Engine::RoutineHandle FrameEventProvider::StartRoutine(Engine::Routine routine) {
    return Component::StartRoutine(std::move(routine));
}

void FrameEventProvider::StopRoutine(const Engine::RoutineHandle& handle) {
    ExecuteOnNextUpdate(Action::From([this, handle] { GetWorld().Routines().Stop(handle); }));
}

void FrameEventProvider::AddPaused(PauseAction action) {
    _onPaused.Add(std::move(action));
}

void FrameEventProvider::RemovePaused(const PauseAction& action) {
    _onPaused.RemoveLast(action);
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

void FrameEventProvider::OnEnable() {
    auto& world = GetWorld();
    _frameHook = world.AddFrameHook(Engine::FramePhase::Update, [this] { RunFrame(); });
    _pauseHook = world.PauseChanged().Subscribe([this](bool paused) { _onPaused.Invoke(paused); });
}

void FrameEventProvider::OnDisable() {
    _frameHook.Reset();
    _pauseHook.Reset();
}

void FrameEventProvider::RunFrame() {
    // The list as it stood when the frame began: changes made by subscribers take
    // effect from the next frame. An error escaping a subscriber ends this frame's
    // processing; the world logs it and everything runs again next frame.
    _onUpdate.Invoke();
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

void FrameEventProvider::OnDestroy() {
    // The queue goes first, so that nothing queued runs once routines are stopping.
    _actionsToExecute->Close();
    StopAllRoutines();
}

}  // namespace Vesk::Common
