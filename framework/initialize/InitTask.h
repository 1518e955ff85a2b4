#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <typeinfo>

#include "framework/common/Interfaces.h"
#include "platform/core/Event.h"

namespace Vesk::Initialize {

using Failure = std::exception_ptr;

// One start-up step. Disposing drops its error subscribers.
class IInitTask : public std::enable_shared_from_this<IInitTask> {
public:
    virtual ~IInitTask() = default;
    [[nodiscard]] virtual Engine::Subscription AddError(std::function<void(Failure)> onError) = 0;
    // The task's routine: runs DoStart, then ends (invoking `callback`) once the task
    // reports full progress.
    virtual Engine::Routine Start(Common::Action callback) = 0;
    virtual int Weight() = 0;
    virtual float Progress() = 0;
    virtual void Dispose() = 0;
};

using InitTaskPtr = std::shared_ptr<IInitTask>;

// Takes the tasks it depends on. A task that needs others derives from
// Contexts<A, B, ...> and implements SetContext(A&), SetContext(B&), ...
template <class T = void>
class IContextable;

template <>
class IContextable<void> {
public:
    virtual ~IContextable() = default;
    // Passes the task on to the typed SetContext that matches its type.
    virtual void SetContext(IInitTask& context) = 0;
};

template <class T>
class IContextable {
public:
    virtual ~IContextable() = default;
    virtual void SetContext(T& context) = 0;
};

template <class... Ts>
class Contexts : public IContextable<void>, public IContextable<Ts>... {
public:
    using IContextable<Ts>::SetContext...;

    void SetContext(IInitTask& context) override {
        bool matched = (TrySet<Ts>(context) || ...);
        if (!matched) {
            throw std::invalid_argument(std::string("Unexpected context ") +
                                        typeid(context).name());
        }
    }

private:
    template <class T>
    bool TrySet(IInitTask& context) {
        if (auto* typed = dynamic_cast<T*>(&context)) {
            static_cast<IContextable<T>&>(*this).SetContext(*typed);
            return true;
        }
        return false;
    }
};

// Base of every start-up task.
class InitTask : public IInitTask {
public:
    Engine::Subscription AddError(std::function<void(Failure)> onError) override;
    Engine::Routine Start(Common::Action callback) override;
    void Dispose() override;
    int Weight() override = 0;
    float Progress() override { return _progress; }

    bool IsDone() { return Progress() >= 1; }

protected:
    // Marks the task complete; its routine then ends.
    virtual void Done() { _progress = 1; }
    virtual void DoStart() = 0;
    void SetProgress(float progress) { _progress = progress; }
    // Reports a failure that arose outside DoStart (in the completion of a load
    // the task started), so that start-up stops with it instead of waiting.
    void Fail(Failure failure) { _error.Invoke(std::move(failure)); }

private:
    Engine::Event<Failure> _error;
    float _progress = 0;
};

}  // namespace Vesk::Initialize
