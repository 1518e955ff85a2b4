#include "resources/SceneObjects.h"

#include "platform/ui/RectTransform.h"

namespace Stories::Resources {

Engine::GameObject& SceneObjects::Instantiate(Engine::World& world, const Engine::Template& source,
                                              Engine::GameObject* parent, bool resetLocalScale) {
    Engine::GameObject& copy = Engine::Instantiate(world, source, parent);
    // The stage and the UI are flat: a rectangle has a position and a scale, and
    // no rotation to reset.
    Engine::RectTransform& rect = Engine::RectTransform::Of(copy);
    rect.SetLocalPosition({0, 0});
    if (resetLocalScale) {
        rect.SetLocalScale({1, 1});
    }
    return copy;
}

void SceneObjects::DestroyChildren(Engine::GameObject& parent) {
    while (!parent.Children().empty()) {
        Engine::GameObject& last = *parent.Children().back();
        last.Destroy();  // detaches it from `parent` at once
    }
}

}  // namespace Stories::Resources
