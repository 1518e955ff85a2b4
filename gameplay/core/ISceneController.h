#pragma once

namespace Stories::Gameplay::Core {

// The running scene as other parts of the game reach it. Held by the service
// container; its operations come with the script runner.
class ISceneController {
public:
    virtual ~ISceneController() = default;
};

}  // namespace Stories::Gameplay::Core
