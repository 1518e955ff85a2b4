#pragma once

#include <memory>

#include "framework/common/Interfaces.h"

namespace Vesk::Execution {

// A scenario: a stepped routine that receives an environment and may report
// completion to whoever ran it.
class IScenario {
public:
    virtual ~IScenario() = default;
    // The scenario's routine; `routines` is where it may start routines of its own.
    virtual Engine::Routine Run(Common::IRoutineProvider& routines) = 0;
};

using ScenarioPtr = std::shared_ptr<IScenario>;

// Base of every scenario: keeps what it needs of the environment in
// SetEnvironment, then runs.
template <class T>
class Scenario : public IScenario, public Common::IDataSettable<T> {
public:
    void SetData(T& data) override { SetEnvironment(data); }
    virtual void SetEnvironment(T& environment) = 0;
    Engine::Routine Run(Common::IRoutineProvider& routines) override = 0;
};

// Runs scenarios side by side.
class IExecutor {
public:
    virtual ~IExecutor() = default;
    // Runs the scenario now; `callback`, if any, is invoked when its routine ends.
    virtual void Execute(ScenarioPtr scenario, Common::Action callback = {}) = 0;
    // A routine to co_await from a step of one's own: the step after the co_await
    // runs once the scenario has ended.
    virtual Engine::Routine ExecuteAsync(ScenarioPtr scenario) = 0;
    // Unregisters a running scenario and cancels its wrapper in the next frame.
    virtual void Stop(const ScenarioPtr& scenario) = 0;
    virtual void StopAll() = 0;
};

}  // namespace Vesk::Execution
