#pragma once

namespace Stories::Startup {
class IViewServices;
}

namespace Stories::Resources {

// What the scene initializer needs of a stage scene's game scene component (the
// component that shows the story's characters on the stage): the view services,
// given once the scene is loaded and before it is handed to the story playback.
// The component derives from Engine::Component and from this.
class IGameScene {
public:
    virtual ~IGameScene() = default;
    virtual void SetViewServices(Startup::IViewServices& services) = 0;
};

}  // namespace Stories::Resources
