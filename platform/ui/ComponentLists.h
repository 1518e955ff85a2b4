#pragma once

// The components of one world that drawing, raycasts and input look up by kind,
// kept as they are enabled and disabled, and the world's screen size. A service
// of the world (World::Service), so that two worlds never see each other's.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Geometry.h"

namespace Engine {

class Canvas;
class Camera;
class EventSystem;
class SpriteRenderer;
class Collider2D;

class ComponentLists {
public:
    static ComponentLists& Of(World& world) { return world.Service<ComponentLists>(); }
    // Null while the world has none (nothing of the visual layer was made yet).
    static const ComponentLists* Find(const World& world) {
        return world.FindService<ComponentLists>();
    }

    template <class T>
    std::vector<T*>& List();
    template <class T>
    const std::vector<T*>& List() const {
        return const_cast<ComponentLists*>(this)->List<T>();
    }
    template <class T>
    void Add(T* component) {
        List<T>().push_back(component);
        Changed();
    }
    template <class T>
    void Remove(T* component) {
        auto& list = List<T>();
        if (std::find(list.begin(), list.end(), component) != list.end()) {
            std::erase(list, component);
            Changed();
        }
    }
    // Removes `component` from the lists of `world` if it has them (destructors).
    template <class T>
    static void Forget(World& world, T* component) {
        if (auto* lists = world.FindService<ComponentLists>()) {
            lists->Remove(component);
        }
    }

    // Bumps on every change of a list and of what orders drawing (sorting orders,
    // depths, render modes): walks that keep their order compare it.
    std::uint64_t Version() const { return _version; }
    void Changed() { ++_version; }

    std::optional<Vector2> screen;  // pixels, as the display reports them

private:
    std::vector<Canvas*> _canvases;
    std::vector<Camera*> _cameras;
    std::vector<EventSystem*> _eventSystems;
    std::vector<SpriteRenderer*> _sprites;
    std::vector<Collider2D*> _colliders;
    std::uint64_t _version = 0;
};

template <>
inline std::vector<Canvas*>& ComponentLists::List<Canvas>() {
    return _canvases;
}
template <>
inline std::vector<Camera*>& ComponentLists::List<Camera>() {
    return _cameras;
}
template <>
inline std::vector<EventSystem*>& ComponentLists::List<EventSystem>() {
    return _eventSystems;
}
template <>
inline std::vector<SpriteRenderer*>& ComponentLists::List<SpriteRenderer>() {
    return _sprites;
}
template <>
inline std::vector<Collider2D*>& ComponentLists::List<Collider2D>() {
    return _colliders;
}

// Touches the order of drawing in `world` when it has lists (a setter of a
// sorting order, a depth, a render mode).
inline void DrawingOrderChanged(World& world) {
    if (auto* lists = world.FindService<ComponentLists>()) {
        lists->Changed();
    }
}

}  // namespace Engine
