#pragma once

#include "framework/common/Delegate.h"
#include "platform/core/Routine.h"

namespace Vesk::Common {

// Frame subscriptions: `update` is called once per frame.
class IUpdateProvider {
public:
    virtual ~IUpdateProvider() = default;
    virtual void SubscribeUpdate(Action update) = 0;
    virtual void UnSubscribeUpdate(const Action& update) = 0;
};

// Hosting of stepped routines.
class IRoutineProvider {
public:
    virtual ~IRoutineProvider() = default;
    virtual Engine::RoutineHandle StartRoutine(Engine::Routine routine) = 0;
    virtual void StopRoutine(const Engine::RoutineHandle& handle) = 0;
};

// Marks the environment object that scenarios and start-up tasks receive (the
// service container is one). Polymorphic so that an environment can be offered
// to anything that accepts one of the interfaces it implements.
class IEnvironmental {
public:
    virtual ~IEnvironmental() = default;
};

// Accepts any environment that is an IEnvironmental, whatever its dynamic type;
// the typed IDataSettable<T> below implements it by a checked cast.
class IEnvironmentSettable {
public:
    virtual ~IEnvironmentSettable() = default;
    // True when the environment was of an accepted type and was taken.
    virtual bool TrySetEnvironmentData(IEnvironmental& environment) = 0;
};

// Receives data of type T. An IDataSettable<ILogicServices> accepts any
// environment object that is an ILogicServices.
template <class T>
class IDataSettable : public virtual IEnvironmentSettable {
public:
    virtual void SetData(T& data) = 0;

    bool TrySetEnvironmentData(IEnvironmental& environment) override {
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* data = dynamic_cast<T*>(&environment)) {
                SetData(*data);
                return true;
            }
        }
        return false;
    }
};

// Something that can be bound to a target of type T (a bubble window to its
// speaker's portrait).
template <class T>
class IBindable {
public:
    virtual ~IBindable() = default;
    virtual void BindTo(T& target) = 0;
};

// Provides data of type T.
template <class T>
class IDataProvider {
public:
    virtual ~IDataProvider() = default;
    virtual T& Data() = 0;
};

class IProgressProvider {
public:
    virtual ~IProgressProvider() = default;
    // 0 to 1.
    virtual float GetProgress() = 0;
};

}  // namespace Vesk::Common
