#pragma once

namespace Engine {
class Camera;
}

namespace Stories::Cameras {

// The UI camera and the current scene camera, held by the service container.
class ICameraService {
public:
    virtual ~ICameraService() = default;
    // The camera the windows are drawn by: the first camera of the start-up scene
    // (null: none).
    virtual Engine::Camera* UICamera() const = 0;
    // The camera of the stage scene that plays now (null: none). Set by the scene
    // initializer when it initializes a loaded stage scene.
    virtual void SetSceneCamera(Engine::Camera* camera) = 0;
    virtual Engine::Camera* SceneCamera() const = 0;
};

}  // namespace Stories::Cameras
