#include "audio/InitAudioTask.h"

#include <stdexcept>

#include "audio/AudioController.h"

namespace Stories::Audio {

void InitAudioTask::DoStart() {
    if (!_services) {
        throw std::logic_error("InitAudioTask: no service container (CreateServicesTask)");
    }
    auto* hub = dynamic_cast<Engine::Component*>(&_services->UpdateProvider());
    if (!hub) {
        throw std::logic_error("InitAudioTask: the update provider is in no world");
    }
    auto device = _device;
    if (_deviceTask && _deviceTask->DeviceProvider()) {
        device = _deviceTask->DeviceProvider();
    }
    AudioController& controller = InitAudio(hub->GetWorld(), _services->Resources(), device);
    _services->SetAudioController(controller);
    Done();
}

}  // namespace Stories::Audio
