#pragma once

#include "device/ICameraService.h"
#include "platform/core/Handle.h"
#include "platform/ui/Canvas.h"

namespace Stories::Cameras {

// The UI camera (given at creation) and the camera of the stage that plays now.
// Both are scene objects: held by handle, so a camera whose stage was unloaded
// reads as none.
class CameraService final : public ICameraService {
public:
    explicit CameraService(Engine::Camera* uiCamera) {
        if (uiCamera != nullptr) {
            _uiCamera = Engine::Object::HandleTo(*uiCamera);
        }
    }

    Engine::Camera* UICamera() const override { return _uiCamera.Get(); }
    void SetSceneCamera(Engine::Camera* camera) override {
        _sceneCamera = camera != nullptr ? Engine::Object::HandleTo(*camera)
                                         : Engine::Handle<Engine::Camera>();
    }
    Engine::Camera* SceneCamera() const override { return _sceneCamera.Get(); }

private:
    Engine::Handle<Engine::Camera> _uiCamera;
    Engine::Handle<Engine::Camera> _sceneCamera;
};

}  // namespace Stories::Cameras
