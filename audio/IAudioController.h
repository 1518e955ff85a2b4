#pragma once

namespace Stories::Audio {

// The one door to music and sound. Held by the service container; its operations
// come with the audio systems.
class IAudioController {
public:
    virtual ~IAudioController() = default;
};

}  // namespace Stories::Audio
