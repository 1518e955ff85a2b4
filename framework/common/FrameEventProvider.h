#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/common/DelegateList.h"
#include "framework/common/Interfaces.h"
#include "platform/core/World.h"

namespace Vesk::Common {

// A first-in-first-out queue of actions, safe for concurrent use.
struct ActionQueue {
    std::mutex mutex;
    std::deque<Action> actions;
    bool closed = false;

    void Push(Action action) {
        std::lock_guard lock(mutex);
        if (!closed) {
            actions.push_back(std::move(action));
        }
    }
    void Close() {
        std::lock_guard lock(mutex);
        closed = true;
        actions.clear();
    }
    bool TryPop(Action& out) {
        std::lock_guard lock(mutex);
        if (closed || actions.empty()) {
            return false;
        }
        out = std::move(actions.front());
        actions.pop_front();
        return true;
    }
};

// The per-frame hub: calls its subscribers once per frame, hosts stepped
// routines, and runs actions handed to it (from any thread) in the next frame.
//
// A thin adapter over the world's runtime: while its object is active it holds
// one hook in the world's Update frame phase (after every component's Update(),
// before routines resume), in which it calls its subscribers and then drains its
// queue; its routines are hosted on the world's routine scheduler with the hub as
// their host; its pause subscribers hear the world's PauseChanged event.
class FrameEventProvider : public Engine::Component,
                           public IUpdateProvider,
                           public IRoutineProvider {
public:
    using PauseAction = Delegate<bool>;

    // Adds `update` unless the same action is already subscribed.
    void SubscribeUpdate(Action update) override;
    // Removes the last matching subscription; nothing when there is none.
    void UnSubscribeUpdate(const Action& update) override;

    // Starts the routine on this hub; its first step runs before this returns.
    Engine::RoutineHandle StartRoutine(Engine::Routine routine) override;
    // Stops the routine during the next frame's queue drain, not at once, so that a
    // routine may ask for its own stop from one of its steps.
    void StopRoutine(const Engine::RoutineHandle& handle) override;

    void AddPaused(PauseAction action);
    void RemovePaused(const PauseAction& action);

    // Runs `action` in the next frame's drain. Safe from any thread; ignored once
    // the hub is destroyed.
    void ExecuteOnNextUpdate(Action action);
    // Invokes `action` after `seconds` of game time.
    Engine::RoutineHandle CallAfterSeconds(double seconds, Action action);

    std::size_t SubscriberCount() const { return _onUpdate.Count(); }

    // A thread-safe way to reach the queue that stays valid after the hub is gone
    // (calls then do nothing).
    class Dispatcher {
    public:
        void ExecuteOnNextUpdate(Action action) const;

    private:
        friend class FrameEventProvider;
        std::weak_ptr<ActionQueue> _queue;
    };
    Dispatcher GetDispatcher() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The hub's part of the world's Update phase.
    void RunFrame();
    void Drain();

    // Immutable lists, replaced as a whole on every change.
    DelegateList<> _onUpdate;
    DelegateList<bool> _onPaused;
    Engine::Subscription _frameHook;
    Engine::Subscription _pauseHook;
    // Created with the hub and never replaced, so other threads can reach it
    // safely; closed (dropping what is queued) when the hub is destroyed.
    std::shared_ptr<ActionQueue> _actionsToExecute = std::make_shared<ActionQueue>();
};

}  // namespace Vesk::Common
