#pragma once

// Making objects from templates and clearing them away again.

#include "platform/core/World.h"
#include "platform/ui/Template.h"

namespace Stories::Resources {

class SceneObjects {
public:
    // A copy of `source` under `parent` (a root of the active scene when null),
    // at local position zero, unrotated, and at local scale one when
    // `resetLocalScale`.
    static Engine::GameObject& Instantiate(Engine::World& world, const Engine::Template& source,
                                           Engine::GameObject* parent, bool resetLocalScale);
    // As above, typed: the copy's component T (null when it has none).
    template <class T>
    static T* Instantiate(Engine::World& world, const Engine::Template& source,
                          Engine::GameObject* parent, bool resetLocalScale) {
        return Instantiate(world, source, parent, resetLocalScale).GetComponent<T>();
    }
    // Detaches and destroys every child of `parent`, last child first.
    static void DestroyChildren(Engine::GameObject& parent);
};

}  // namespace Stories::Resources
