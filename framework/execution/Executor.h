#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"

#include "framework/execution/Scenario.h"

namespace Vesk::Execution {

// One registered scenario.
struct ScenarioExecutionData {
    ScenarioPtr Scenario;
    Engine::RoutineHandle ExecutionOperation;  // the wrapper routine
    Common::Action Callback;
    std::uint64_t Execution = 0;  // tells this run's wrapper from a later run's
};

// Hands the environment to a scenario that accepts it.
template <class T>
class ExecuteInitializer {
public:
    explicit ExecuteInitializer(T& data) : _data(&data) {}

    void Init(IScenario& scenario) const {
        if (auto* exact = dynamic_cast<Common::IDataSettable<T>*>(&scenario)) {
            exact->SetData(*_data);
            return;
        }
        if constexpr (std::is_base_of_v<Common::IEnvironmental, T>) {
            // A scenario that accepts one of the interfaces the environment implements.
            if (auto* settable = dynamic_cast<Common::IEnvironmentSettable*>(&scenario)) {
                settable->TrySetEnvironmentData(*_data);
            }
        }
    }

private:
    T* _data;
};

// Runs every scenario inside a wrapper routine started on the provider, so that
// scenarios, their wrappers and the routines they start all run on the world's one
// routine scheduler, hosted by the hub.
template <class T>
class Executor final : public IExecutor {
public:
    Executor(Common::IUpdateProvider& provider, T& data)
        : _provider(&provider),
          _routines(dynamic_cast<Common::IRoutineProvider*>(&provider)),
          _initializer(data) {
        if (!_routines) {
            throw std::invalid_argument("The executor's update provider must also host routines");
        }
        // A hub that is a scene object may go before the executor (a scene change,
        // the world shutting down): its routines are stopped then, and the executor
        // must no longer reach it.
        if (auto* object = dynamic_cast<Engine::Object*>(&provider)) {
            _providerAlive = Engine::Object::HandleTo(*object);
            _providerIsObject = true;
        }
    }
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    ~Executor() override { StopAll(); }

    void Execute(ScenarioPtr scenario, Common::Action callback = {}) override {
        Register(std::move(scenario), std::move(callback));
    }

    Engine::Routine ExecuteAsync(ScenarioPtr scenario) override {
        return RunAsync(this, std::move(scenario));
    }

    void Stop(const ScenarioPtr& scenario) override {
        auto it = _currentScenaries.find(scenario.get());
        if (it == _currentScenaries.end()) {
            return;
        }
        auto wrapper = it->second.ExecutionOperation;
        _currentScenaries.erase(it);
        StopWrapper(wrapper);
    }

    // In registration order, so that the wrappers stop in the order they began.
    void StopAll() override {
        std::vector<const ScenarioExecutionData*> entries;
        entries.reserve(_currentScenaries.size());
        for (const auto& [key, entry] : _currentScenaries) {
            entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](auto* a, auto* b) { return a->Execution < b->Execution; });
        std::vector<Engine::RoutineHandle> wrappers;
        wrappers.reserve(entries.size());
        for (const auto* entry : entries) {
            wrappers.push_back(entry->ExecutionOperation);
        }
        _currentScenaries.clear();
        for (const auto& wrapper : wrappers) {
            StopWrapper(wrapper);
        }
    }

    bool IsRunning(const IScenario& scenario) const {
        return _currentScenaries.count(&scenario) > 0;
    }
    std::size_t RunningCount() const { return _currentScenaries.size(); }

private:
    bool ProviderAlive() const { return !_providerIsObject || _providerAlive.IsAlive(); }

    void StopWrapper(const Engine::RoutineHandle& wrapper) {
        if (ProviderAlive()) {
            _routines->StopRoutine(wrapper);
        }
    }

    // Registers the scenario, then starts its wrapper (whose first step runs at
    // once). The entry goes in before the wrapper starts, so that a scenario that
    // ends in its very first step is unregistered again and not left behind.
    Engine::RoutineHandle Register(ScenarioPtr scenario, Common::Action callback) {
        if (!scenario) {
            throw std::invalid_argument("Scenario is null");
        }
        IScenario* key = scenario.get();
        if (_currentScenaries.count(key)) {
            throw std::invalid_argument(
                "An item with the same key has already been added: the scenario is running");
        }
        if (!ProviderAlive()) {
            throw std::logic_error("The executor's update provider is gone");
        }
        std::uint64_t execution = ++_executions;
        _currentScenaries.emplace(key, ScenarioExecutionData{scenario, {}, callback, execution});
        Engine::RoutineHandle wrapper;
        try {
            wrapper =
                _routines->StartRoutine(Wrapper(this, scenario, std::move(callback), execution));
        } catch (...) {
            Forget(key, execution);
            throw;
        }
        auto it = _currentScenaries.find(key);
        if (it != _currentScenaries.end() && it->second.Execution == execution) {
            it->second.ExecutionOperation = wrapper;
        }
        return wrapper;
    }

    void Forget(IScenario* key, std::uint64_t execution) {
        auto it = _currentScenaries.find(key);
        if (it != _currentScenaries.end() && it->second.Execution == execution) {
            _currentScenaries.erase(it);
        }
    }

    bool IsCurrent(IScenario* key, std::uint64_t execution) const {
        auto it = _currentScenaries.find(key);
        return it != _currentScenaries.end() && it->second.Execution == execution;
    }

    // Static coroutines with the executor passed in: the frame never refers to a
    // member's own `this` capture in a way that outlives a step.
    static Engine::Routine Wrapper(Executor* self, ScenarioPtr scenario, Common::Action callback,
                                   std::uint64_t execution) {
        self->_initializer.Init(*scenario);
        auto run = self->_routines->StartRoutine(scenario->Run(*self->_routines));
        co_await run;
        // A scenario stopped (or stopped and run again) while its routine was
        // ending is no longer this wrapper's: its callback and entry are left alone.
        if (!self->IsCurrent(scenario.get(), execution)) {
            co_return;
        }
        if (callback) {
            callback();
        }
        self->Forget(scenario.get(), execution);
    }

    static Engine::Routine RunAsync(Executor* self, ScenarioPtr scenario) {
        auto wrapper = self->Register(std::move(scenario), {});
        co_await wrapper;
    }

    Common::IUpdateProvider* _provider;
    Common::IRoutineProvider* _routines;
    Engine::Handle<Engine::Object> _providerAlive;
    bool _providerIsObject = false;
    ExecuteInitializer<T> _initializer;
    std::unordered_map<const IScenario*, ScenarioExecutionData> _currentScenaries;
    std::uint64_t _executions = 0;
};

// The one way the system builds an executor.
struct ExecuteCreator {
    template <class T>
    static std::unique_ptr<IExecutor> Create(Common::IUpdateProvider& updater, T& data) {
        return std::make_unique<Executor<T>>(updater, data);
    }
};

}  // namespace Vesk::Execution
