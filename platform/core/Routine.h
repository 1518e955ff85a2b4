#pragma once

// Stepped routines: C++20 coroutines run step by step by a RoutineScheduler.
//
//   Engine::Routine Blink(Engine::Image& image) {
//       for (;;) {
//           image.SetAlpha(0);
//           co_await Engine::WaitSeconds{0.5};
//           image.SetAlpha(1);
//           co_await Engine::NextFrame{};
//       }
//   }
//
// Each co_await ends a step with one wait:
//   NextFrame{}            the next step runs in the next frame;
//   WaitSeconds{s}         ... once s seconds of game time have passed (at least one frame);
//   EndOfFrame{}           ... at the end of the current frame, after drawing;
//   RoutineHandle          ... once that routine has ended or was stopped;
//   Routine (nested)       the child runs at once from its first step as part of this
//                          routine; the next step runs once it has ended. An error
//                          escaping the child is raised again at the co_await;
//   AsyncOperationPtr      ... once the operation is done.
// Returning from the coroutine ends the routine.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    double seconds = 0;
};

// An asynchronous load (a scene, an asset). The loader calls Complete() on the
// main thread; routines waiting for it resume in the next frame's routine phase.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return _done; }
    float Progress() const { return _done ? 1.0f : _progress; }
    void SetProgress(float progress) { _progress = progress; }
    void Complete() {
        if (_done) {
            return;
        }
        _done = true;
        auto callbacks = std::move(_completed);
        for (auto& callback : callbacks) {
            callback();
        }
    }
    // Runs at once when the operation is already done.
    void OnCompleted(std::function<void()> callback) {
        if (_done) {
            callback();
        } else {
            _completed.push_back(std::move(callback));
        }
    }

private:
    bool _done = false;
    float _progress = 0;
    std::vector<std::function<void()>> _completed;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

class Routine;
class RoutineScheduler;
class RoutineHost;

namespace detail {
struct RoutineState;
}

// A handle to a started routine. Copyable; tells whether the routine still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsDone() const;
    bool IsRunning() const { return !IsDone(); }
    explicit operator bool() const { return static_cast<bool>(_state); }
    bool operator==(const RoutineHandle& other) const { return _state == other._state; }

private:
    friend class RoutineScheduler;
    friend class RoutineHost;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::RoutineState> _state;
};

// An owning, move-only coroutine. It does nothing until a scheduler starts it.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    using Wait = std::variant<NextFrame, WaitSeconds, EndOfFrame, RoutineHandle,
                              std::shared_ptr<Routine>, AsyncOperationPtr>;

    struct Awaiter {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const {
            if (auto error = std::exchange(promise->childError, nullptr)) {
                std::rethrow_exception(error);
            }
        }
    };

    struct promise_type {
        Wait wait;
        std::exception_ptr error;       // escaped this coroutine
        std::exception_ptr childError;  // escaped a nested routine; raised at the co_await

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Awaiter await_transform(NextFrame w) { return Set(w); }
        Awaiter await_transform(WaitSeconds w) { return Set(w); }
        Awaiter await_transform(EndOfFrame w) { return Set(w); }
        Awaiter await_transform(RoutineHandle w) { return Set(std::move(w)); }
        Awaiter await_transform(Routine&& nested) {
            return Set(std::make_shared<Routine>(std::move(nested)));
        }
        Awaiter await_transform(AsyncOperationPtr w) { return Set(std::move(w)); }

    private:
        template <class W>
        Awaiter Set(W&& w) {
            wait = std::forward<W>(w);
            return Awaiter{this};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(_handle); }

    // Gives up ownership of the coroutine frame (to the scheduler).
    Handle Release() { return std::exchange(_handle, nullptr); }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = nullptr;
        }
    }
    Handle _handle;
};

// A routine that waits `seconds` of game time, then invokes `action`.
Routine CallAfter(double seconds, std::function<void()> action);

}  // namespace Engine
