#pragma once

// What most start-up tasks share: the service container handed to them by the
// first task (CreateServicesTask), and the check that the task table gave it.

#include <string_view>

#include "framework/initialize/InitTask.h"
#include "framework/startup/CreateServicesTask.h"

namespace Engine {
class World;
}

namespace Stories::Startup {

// The container a task was given as its context. A task table that gave none
// is a fault of the table, not of the player's data: std::logic_error
// "<task> needs the service container as its context".
Services& Need(Services* services, std::string_view task);

// A start-up task that reads the service container (and the tasks `More`, whose
// SetContext the task implements), and the world it makes its objects in when
// it was given one. Weight 1 unless the task says otherwise.
template <class... More>
class ServicesTaskOf : public Vesk::Initialize::InitTask,
                       public Vesk::Initialize::Contexts<CreateServicesTask, More...> {
public:
    int Weight() override { return 1; }
    void SetContext(CreateServicesTask& context) override { _services = &context.Services(); }
    using Vesk::Initialize::Contexts<CreateServicesTask, More...>::SetContext;

protected:
    // `name` is the task's own, for the message of a missing context.
    explicit ServicesTaskOf(std::string_view name) : _name(name) {}
    ServicesTaskOf(std::string_view name, Engine::World& world) : _name(name), _world(&world) {}

    // The container; throws (see Need) when the task table gave none.
    Services& Container() const { return Need(_services, _name); }
    // The world given at construction.
    Engine::World& World() const { return *_world; }
    // The same, null when the task was made without one.
    Engine::World* GivenWorld() const { return _world; }
    std::string_view Name() const { return _name; }

private:
    std::string_view _name;
    Engine::World* _world = nullptr;
    Services* _services = nullptr;
};

// A start-up task that reads nothing but the service container.
using ServicesTask = ServicesTaskOf<>;

}  // namespace Stories::Startup
