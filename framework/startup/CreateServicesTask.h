#pragma once

#include "framework/initialize/InitTask.h"
#include "framework/startup/Services.h"

namespace Stories::Startup {

// The first start-up task: hands the service container to the tasks that fill
// it. The container itself is made by whoever runs start-up, before the world it
// serves, so that it outlives every routine of that world.
class CreateServicesTask final : public Vesk::Initialize::InitTask {
public:
    explicit CreateServicesTask(Stories::Startup::Services& services) : _services(&services) {}

    int Weight() override { return 1; }
    Stories::Startup::Services& Services() { return *_services; }

protected:
    void DoStart() override { Done(); }

private:
    Stories::Startup::Services* _services;
};

}  // namespace Stories::Startup
