#pragma once

namespace Stories::Cameras {

// The UI camera and the current scene camera, held by the service container. Its
// operations come with the device services.
class ICameraService {
public:
    virtual ~ICameraService() = default;
};

}  // namespace Stories::Cameras
