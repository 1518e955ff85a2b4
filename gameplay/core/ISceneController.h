#pragma once

namespace Stories::Gameplay::Core {

// The running scene as other parts of the game reach it. Held by the service
// container; its other operations come with the script runner.
class ISceneController {
public:
    virtual ~ISceneController() = default;
    // True while a link of the current node waits for the end of the node's
    // stage animation.
    virtual bool CheckCurentAnimationEnd() = 0;
};

}  // namespace Stories::Gameplay::Core
