#pragma once

#include "framework/initialize/InitTask.h"
#include "framework/startup/CreateServicesTask.h"

namespace Stories::Startup {

// The statistics the game reports its play events to, put into the container.
class InitStatisticsTask final : public Vesk::Initialize::InitTask,
                                 public Vesk::Initialize::Contexts<CreateServicesTask> {
public:
    int Weight() override { return 5; }
    void SetContext(CreateServicesTask& context) override { _services = &context.Services(); }
    using Contexts<CreateServicesTask>::SetContext;

protected:
    void DoStart() override;

private:
    Services* _services = nullptr;
};

}  // namespace Stories::Startup
