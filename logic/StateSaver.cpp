#include "logic/StateSaver.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "framework/common/PlayHooks.h"
#include "logic/GameState.h"
#include "logic/SaveFile.h"
#include "platform/core/Log.h"

namespace Stories::Logic {

// One thread that writes save files in the order they were posted. Only the
// newest text waits: an older one still waiting is dropped, since the file
// would move past it at once.
class StateSaver::Writer {
public:
    Writer() : _thread([this] { Run(); }) {}

    // Finishes the write under way and the one waiting, then stops.
    ~Writer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }

    void Post(std::string text, std::filesystem::path file) {
        {
            std::lock_guard lock(_mutex);
            _next = Job{++_posted, std::move(text), std::move(file)};
        }
        _wake.notify_all();
    }

    // Blocks until every posted text is written or failed.
    void WaitIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _written == _posted; });
    }

    // The failure of the last write done, if it failed; cleared by taking it or
    // by a later write that succeeds.
    std::exception_ptr TakeFailure() {
        std::lock_guard lock(_mutex);
        return std::exchange(_failure, nullptr);
    }

private:
    struct Job {
        std::uint64_t number;
        std::string text;
        std::filesystem::path file;
    };

    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _next || _stopping; });
            if (!_next) {
                return;
            }
            Job job = std::move(*_next);
            _next.reset();
            lock.unlock();
            std::exception_ptr failure;
            try {
                WriteStateText(job.text, job.file);
                Play::Hooks::Get().SaveWritten();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            _failure = failure;
            _written = job.number;
            _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::optional<Job> _next;
    std::uint64_t _posted = 0;
    std::uint64_t _written = 0;
    std::exception_ptr _failure;
    bool _stopping = false;
    std::thread _thread;  // last: starts once the members it uses are made
};

StateSaver::StateSaver(IProvider<GameState>& provider, const Configuration::Config& config,
                       std::filesystem::path folder)
    : _provider(provider), _config(config), _folder(std::move(folder)) {}

StateSaver::~StateSaver() {
    if (!_writer) {
        return;
    }
    _writer->WaitIdle();
    if (auto failure = _writer->TakeFailure()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("The last save was not written: ") + e.what());
        }
    }
}

std::filesystem::path StateSaver::File() const {
    return StateFilePath(_config, _folder);
}

bool StateSaver::TrySave(bool force) {
    ThrowFailure();
    if (!force && !_writeAgain) {
        ++_commandCounter;
        if (_commandCounter < _config.MaxBatchCommands) {
            return false;
        }
    }
    Save();
    _commandCounter = 0;
    _writeAgain = false;
    return true;
}

bool StateSaver::SavePending() {
    // A write that failed since the last call is tried again now, with the
    // state as it is; only the outcome of that write is reported.
    if (_writer) {
        _writer->WaitIdle();
        if (_writer->TakeFailure()) {
            _writeAgain = true;
        }
    }
    if (_commandCounter == 0 && !_writeAgain) {
        return false;
    }
    TrySave(true);
    Wait();
    ThrowFailure();
    return true;
}

void StateSaver::Wait() {
    if (_writer) {
        _writer->WaitIdle();
    }
}

void StateSaver::ThrowFailure() {
    if (!_writer) {
        return;
    }
    if (auto failure = _writer->TakeFailure()) {
        _writeAgain = true;
        std::rethrow_exception(failure);
    }
}

void StateSaver::Save() {
    // The text is taken here, so the writer never reads the state while the
    // game changes it.
    std::string text = _provider.Data().StaticState().Serialize();
    if (!_writer) {
        _writer = std::make_unique<Writer>();
    }
    _writer->Post(std::move(text), File());
}

}  // namespace Stories::Logic
