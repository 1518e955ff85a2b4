#pragma once

#include <memory>

#include "device/IDeviceProvider.h"
#include "framework/initialize/InitTask.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/StartupTasks.h"

namespace Stories::Audio {

// Start-up: reads "Audio/manifest" through the container's resource service,
// takes the audio controller of the loaded scenes or makes one from the template
// "Audio/AudioController" in the hub's world, initialises it with the resource
// service, the library and the device, and puts it into the container. A
// missing or malformed manifest, or a missing template, fails the task.
//
// The device comes from the InitDeviceProviderTask context when there is one
// (start-up), else from the constructor.
class InitAudioTask final : public Vesk::Initialize::InitTask,
                            public Vesk::Initialize::Contexts<Startup::CreateServicesTask,
                                                              Startup::InitDeviceProviderTask> {
public:
    explicit InitAudioTask(std::shared_ptr<Device::IDeviceProvider> device = nullptr)
        : _device(std::move(device)) {}

    int Weight() override { return 2; }
    void SetContext(Startup::CreateServicesTask& context) override {
        _services = &context.Services();
    }
    void SetContext(Startup::InitDeviceProviderTask& context) override { _deviceTask = &context; }
    using Contexts<Startup::CreateServicesTask, Startup::InitDeviceProviderTask>::SetContext;

protected:
    void DoStart() override;

private:
    std::shared_ptr<Device::IDeviceProvider> _device;
    Startup::InitDeviceProviderTask* _deviceTask = nullptr;
    Startup::Services* _services = nullptr;
};

}  // namespace Stories::Audio
