#include "framework/initialize/InitTask.h"

namespace Vesk::Initialize {

Engine::Subscription InitTask::AddError(std::function<void(Failure)> onError) {
    return _error.Subscribe(std::move(onError));
}

void InitTask::Dispose() {
    _error.Clear();
}

Engine::Routine InitTask::Start(Common::Action callback) {
    // Keeps the task alive while its routine runs, even if the queue forgets it.
    auto self = weak_from_this().lock();
    try {
        DoStart();
    } catch (...) {
        _error.Invoke(std::current_exception());
    }
    for (;;) {
        if (Progress() >= 1) {
            if (callback) {
                callback();
            }
            co_return;
        }
        co_await Engine::EndOfFrame{};
    }
}

}  // namespace Vesk::Initialize
