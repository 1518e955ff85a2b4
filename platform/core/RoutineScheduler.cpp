/*
 * Runs coroutines one step at a time and decides from the wait a step leaves in its promise when
 * the next may run. Start and the phase methods call Resume, which files a suspended routine in
 * the queue matching its wait; a frame calls BeginFrame, then RunUpdatePhase, then
 * RunEndOfFramePhase. Routines that end or are stopped go through Finish, which puts those waiting
 * for them into the ready queue, and DrainReady resumes these. Queue entries of finished routines
 * are not searched for and removed at once; they are skipped when met.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/core/Log.h"

namespace Engine {

namespace detail {

struct RoutineState {
    // Innermost nested routine last; all are owned here.
    std::vector<Routine::Handle> stack;
    std::vector<std::shared_ptr<RoutineState>> waiters;
    RoutineHost* host = nullptr;
    std::size_t hostIndex = 0;
    bool done = false;
    // True while a frame of this routine is on the call stack and so must not be destroyed.
    bool executing = false;
    bool stopRequested = false;
    bool inTimedQueue = false;
};

}  // namespace detail

bool RoutineHandle::IsDone() const { return !_state || _state->done; }

RoutineHost::~RoutineHost() {
    if (_scheduler) {
        auto* scheduler = _scheduler;
        // The host is going away: nothing may refer to it after this point.
        for (auto& state : _hosted) {
            // With host null, Detach leaves the dying host alone, even for a routine that finishes
            // later because it is executing now.
            state->host = nullptr;
        }
        auto hosted = std::move(_hosted);
        for (auto& state : hosted) {
            scheduler->Stop(RoutineHandle(state));
        }
    }
}

Routine CallAfter(double seconds, std::function<void()> action) {
    co_await WaitSeconds{seconds};
    if (action) {
        action();
    }
}

RoutineScheduler::RoutineScheduler() { _orphans._scheduler = this; }

RoutineScheduler::~RoutineScheduler() {
    StopAll(_orphans);
    // Keeps the destructor of _orphans from calling back into this scheduler.
    _orphans._scheduler = nullptr;
    _nextFrame.clear();
    _nextFrameDue.clear();
    _endOfFrame.clear();
    _loads.clear();
    _timed.clear();
    _ready.clear();
}

void RoutineScheduler::Attach(const std::shared_ptr<detail::RoutineState>& state,
                              RoutineHost* host) {
    if (!host) {
        host = &_orphans;
    }
    host->_scheduler = this;
    state->host = host;
    state->hostIndex = host->_hosted.size();
    host->_hosted.push_back(state);
}

void RoutineScheduler::Detach(detail::RoutineState& state) {
    auto* host = state.host;
    if (!host) {
        return;
    }
    auto& hosted = host->_hosted;
    std::size_t index = state.hostIndex;
    if (index < hosted.size() && hosted[index].get() == &state) {
        // The last entry fills the gap: removing A from A, B, C gives C, B, and C's index becomes
        // 0. The caller must hold its own reference to the state, since the list's one is dropped
        // here.
        if (index + 1 != hosted.size()) {
            hosted[index] = std::move(hosted.back());
            hosted[index]->hostIndex = index;
        }
        hosted.pop_back();
    }
    state.host = nullptr;
}

RoutineHandle RoutineScheduler::Start(Routine routine, RoutineHost* host) {
    auto state = std::make_shared<detail::RoutineState>();
    auto top = routine.Release();
    if (!top) {
        state->done = true;
        return RoutineHandle(state);
    }
    state->stack.push_back(top);
    Attach(state, host);
    ++_running;
    Resume(state, true);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    // A copy, as destroying the frames may destroy the handle passed in.
    auto state = handle._state;
    if (!state || state->done) {
        return;
    }
    if (state->executing) {
        state->stopRequested = true;
        return;
    }
    Finish(state);
    DrainReady();
}

void RoutineScheduler::StopAll(RoutineHost& host) {
    auto hosted = host._hosted;  // Stop changes the host's list
    // These are finished before anything waiting is resumed, so a routine of this host that waits
    // for another one does not get a last step.
    for (auto& state : hosted) {
        if (state->executing) {
            state->stopRequested = true;
        } else if (!state->done) {
            Finish(state);
        }
    }
    DrainReady();
}

void RoutineScheduler::DestroyFrames(detail::RoutineState& state) {
    // Innermost first, as a call stack unwinds. Locals of a frame may run code
    // (dropping subscriptions, stopping other routines); the state is already done.
    auto stack = std::move(state.stack);
    state.stack.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        it->destroy();
    }
}

void RoutineScheduler::Finish(const std::shared_ptr<detail::RoutineState>& state) {
    if (state->done) {
        return;
    }
    // Set first: code run by DestroyFrames may call Stop on this routine again and must find it
    // done.
    state->done = true;
    --_running;
    if (state->inTimedQueue) {
        ++_staleTimed;
    }
    Detach(*state);
    DestroyFrames(*state);
    for (auto& waiter : state->waiters) {
        _ready.push_back(std::move(waiter));
    }
    state->waiters.clear();
}

void RoutineScheduler::DrainReady() {
    if (_depth > 0) {
        return;  // the outermost Resume drains
    }
    ++_depth;
    while (!_ready.empty()) {
        auto state = std::move(_ready.front());
        _ready.pop_front();
        // Back to 0 for the call, so that Resume counts as the outermost and drains what its own
        // step made ready.
        --_depth;
        Resume(state, false);
        ++_depth;
    }
    --_depth;
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineState>& state,
                              bool firstStep) {
    // Queues may hold finished routines, and a running step may reach its own routine again;
    // neither may be resumed.
    if (state->done || state->executing) {
        return;
    }
    state->executing = true;
    ++_depth;
    std::exception_ptr error;
    for (;;) {
        auto handle = state->stack.back();
        handle.resume();
        // Checked before the wait is read, so a stopped routine enters no queue.
        if (state->stopRequested) {
            break;
        }
        auto& promise = handle.promise();
        if (handle.done()) {
            // The error lives in the promise, so it is taken out before the frame is destroyed.
            auto escaped = promise.error;
            handle.destroy();
            state->stack.pop_back();
            if (state->stack.empty()) {
                error = escaped;
                break;
            }
            state->stack.back().promise().childError = escaped;
            continue;  // the parent's next step runs at once
        }

        bool suspended = std::visit(
            [&](auto& wait) -> bool {
                using W = std::decay_t<decltype(wait)>;
                if constexpr (std::is_same_v<W, NextFrame>) {
                    _nextFrame.push_back(state);
                    return true;
                } else if constexpr (std::is_same_v<W, WaitSeconds>) {
                    state->inTimedQueue = true;
                    // At time 10, a wait of 0.5 is due at 10.5; a negative wait counts as 0. The
                    // frame number keeps the routine from resuming in the frame it asked in.
                    _timed.push_back(Timed{_time + std::max(0.0, wait.seconds), _sequence++,
                                           _frame, state});
                    std::push_heap(_timed.begin(), _timed.end(), std::greater<>{});
                    return true;
                } else if constexpr (std::is_same_v<W, EndOfFrame>) {
                    _endOfFrame.push_back(state);
                    return true;
                } else if constexpr (std::is_same_v<W, RoutineHandle>) {
                    auto target = wait._state;
                    // Cleared so that the suspended frame does not keep the other routine's state
                    // alive.
                    wait = RoutineHandle{};
                    if (!target || target->done) {
                        return false;
                    }
                    if (target == state) {
                        promise.childError = std::make_exception_ptr(
                            std::logic_error("A routine cannot wait for itself"));
                        return false;
                    }
                    target->waiters.push_back(state);
                    return true;
                } else if constexpr (std::is_same_v<W, std::shared_ptr<Routine>>) {
                    auto child = wait ? wait->Release() : Routine::Handle{};
                    wait = nullptr;
                    if (child) {
                        state->stack.push_back(child);
                    }
                    return false;  // run the child's first step (or the parent's next) now
                } else {
                    static_assert(std::is_same_v<W, AsyncOperationPtr>);
                    if (!wait || wait->IsDone()) {
                        wait = nullptr;
                        return false;
                    }
                    _loads.push_back(state);
                    return true;
                }
            },
            promise.wait);
        if (suspended) {
            break;
        }
    }
    state->executing = false;
    --_depth;
    if (state->stopRequested || state->stack.empty()) {
        Finish(state);
    }
    // Waiters run before the error is passed on, so a throw does not strand them in the ready
    // queue.
    DrainReady();
    if (error) {
        // An error in the first step reaches the caller of Start; later steps have no such caller,
        // so theirs is logged.
        if (firstStep) {
            std::rethrow_exception(error);
        }
        Log::Exception(error);
    }
}

void RoutineScheduler::BeginFrame(double gameTime, std::uint64_t frame) {
    _time = gameTime;
    _frame = frame;
    // A routine that asks for the next frame during this one (from an Update, say)
    // must not resume in this frame's routine phase.
    if (_nextFrameDue.empty()) {
        _nextFrameDue.swap(_nextFrame);
    } else {
        // Entries are left here when the last frame had no update phase; they keep their place in
        // front.
        _nextFrameDue.insert(_nextFrameDue.end(), _nextFrame.begin(), _nextFrame.end());
        _nextFrame.clear();
    }
}

void RoutineScheduler::RunUpdatePhase() {
    auto next = std::move(_nextFrameDue);
    _nextFrameDue.clear();
    for (auto& state : next) {
        Resume(state, false);
    }

    while (!_timed.empty()) {
        const Timed& top = _timed.front();
        // A zero wait asked in frame 7 is due at once, but 7 >= 7 holds it back until frame 8.
        if (top.due > _time || top.frame >= _frame) {
            break;
        }
        std::pop_heap(_timed.begin(), _timed.end(), std::greater<>{});
        // The entry leaves the heap before Resume, which may push a new one.
        auto state = std::move(_timed.back().state);
        _timed.pop_back();
        if (state->done) {
            --_staleTimed;
            continue;
        }
        state->inTimedQueue = false;
        Resume(state, false);
    }
    // With 200 entries, 101 stale ones trigger the clean-up and 100 do not; up to 64 are left
    // alone.
    if (_staleTimed > 64 && _staleTimed * 2 > _timed.size()) {
        std::erase_if(_timed, [](const Timed& t) { return t.state->done; });
        std::make_heap(_timed.begin(), _timed.end(), std::greater<>{});
        _staleTimed = 0;
    }

    if (!_loads.empty()) {
        auto loads = std::move(_loads);
        _loads.clear();
        for (auto& state : loads) {
            if (state->done) {
                continue;
            }
            auto& wait = state->stack.back().promise().wait;
            auto* op = std::get_if<AsyncOperationPtr>(&wait);
            if (op && *op && !(*op)->IsDone()) {
                _loads.push_back(state);
                continue;
            }
            if (op) {
                *op = nullptr;
            }
            Resume(state, false);
        }
    }
}

void RoutineScheduler::RunEndOfFramePhase() {
    // Moved out, so a routine that asks for the end of the frame again waits for the next call.
    auto waiting = std::move(_endOfFrame);
    _endOfFrame.clear();
    for (auto& state : waiting) {
        Resume(state, false);
    }
}

}  // namespace Engine
