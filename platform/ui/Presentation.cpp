/*
 * Builds what a screen needs before it shows anything: two cameras that split the layers between
 * them, a root canvas tied to the second, and pointer input. The UIRoot it returns later tells
 * ShowTemplate where to parent templates.
 */
#include "platform/ui/Presentation.h"

namespace Engine {

UIRoot CreateUIRoot(World& world, Color background) {
    UIRoot root;
    GameObject& sceneCam = world.CreateObject("SceneCamera");
    RectTransform::Of(sceneCam).SetSizeDelta({0, 0});
    root.sceneCamera = &sceneCam.AddComponent<Camera>();
    root.sceneCamera->SetDepth(0);
    root.sceneCamera->SetBackground(background);
    // The exact complement of the UI camera's mask, so no layer is drawn by both cameras.
    root.sceneCamera->SetCullingMask(~LayerBit(Layers::UI));

    GameObject& uiCam = world.CreateObject("UICamera");
    RectTransform::Of(uiCam).SetSizeDelta({0, 0});
    uiCam.SetLayer(Layers::UI);
    root.uiCamera = &uiCam.AddComponent<Camera>();
    root.uiCamera->SetDepth(1);
    // Clearing here would wipe the scene already drawn at depth 0.
    root.uiCamera->SetClears(false);
    root.uiCamera->SetCullingMask(LayerBit(Layers::UI));

    GameObject& canvasObject = world.CreateObject("UIRoot");
    canvasObject.SetLayer(Layers::UI);
    // Called only for its effect: it adds a RectTransform if the object has none.
    RectTransform::Of(canvasObject);
    root.canvas = &canvasObject.AddComponent<Canvas>();
    root.canvas->SetCamera(root.uiCamera);
    root.object = &canvasObject;
    return root;
}

EventSystem& CreateEventSystem(World& world, bool touch) {
    GameObject& o = world.CreateObject("EventSystem");
    auto& system = o.AddComponent<EventSystem>();
    if (touch) {
        o.AddComponent<TouchInputModule>();
    } else {
        o.AddComponent<MouseInputModule>();
    }
    return system;
}

GameObject& ShowTemplate(World& world, const Template& source, const UIRoot& root) {
    bool ownCanvas = false;
    // Only the template's root is checked; a canvas deeper down still goes under the UI root.
    for (const auto& c : source.Root().components) {
        ownCanvas = ownCanvas || c.type == "Canvas";
    }
    return Instantiate(world, source, ownCanvas ? nullptr : root.object);
}

}  // namespace Engine
