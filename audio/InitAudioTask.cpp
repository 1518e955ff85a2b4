/*
 * Builds the audio controller in the update provider's world and hands it to the services, which
 * CreateServicesTask must have supplied before the start.
 */
#include "audio/InitAudioTask.h"

#include <stdexcept>

#include "audio/AudioController.h"

namespace Stories::Audio {

void InitAudioTask::DoStart() {
    auto& services = Startup::Need(_services, "InitAudioTask");
    auto* hub = dynamic_cast<Engine::Component*>(&services.UpdateProvider());
    if (!hub) {
        throw std::logic_error("InitAudioTask: the update provider is in no world");
    }
    auto device = _device;
    // The constructor's device stays when the device task has no provider.
    if (_deviceTask && _deviceTask->DeviceProvider()) {
        device = _deviceTask->DeviceProvider();
    }
    AudioController& controller = InitAudio(hub->GetWorld(), services.Resources(), device);
    services.SetAudioController(controller);
    Done();
}

}  // namespace Stories::Audio
