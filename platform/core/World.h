#pragma once

// The engine core: scene objects with components, scenes, and the frame driver.
//
// Ownership: the world owns its scenes, a scene owns its root objects, an object
// owns its children and components. Everything else refers to objects through
// Handle<T>, which knows when its target is gone. Destroy() takes effect at once
// (callbacks run, handles report the object gone, it leaves its parent), while the
// memory is released at the end of the frame, so that code still running inside a
// destroyed component (a routine step, a callback) never runs on freed memory.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace Engine {

class World;
class Scene;
class GameObject;
class Preferences;

// Raycast and rendering layers by number.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int Active = 8;
}  // namespace Layers

class Component;

namespace detail {
// A component class is cast to many kinds by the layout, the drawing, the events
// and the views, frame after frame, and a dynamic_cast to an interface walks the
// class's bases comparing type names each time. Where the kind sits inside an
// object depends on its class alone, so each class remembers it per kind asked:
// 0 not yet known, kNoCast not of that kind, else the offset plus one. Slots are
// atomic so that worlds on other threads may share them (all store the same value).
inline constexpr std::size_t kCastSlots = 256;
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
std::size_t NewCastTarget();
template <class T>
std::size_t CastTargetOf() {
    static const std::size_t id = NewCastTarget();
    return id;
}
template <class C>
struct ClassCasts {
    static inline std::atomic<std::ptrdiff_t> slots[kCastSlots] = {};
};
}  // namespace detail

// dynamic_cast<T*>(component), remembered per component class: what every lookup
// of a component by kind goes through.
template <class T>
T* ComponentCast(const Component* component);

// Base of every behaviour attached to a scene object. Override the callbacks you need.
class Component : public Object, public RoutineHost {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *_owner; }
    World& GetWorld() const;
    const std::string& Name() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Routines hosted by this component end when its object is deactivated, or
    // when either is destroyed. Disabling the component alone leaves them running.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    Handle<Component> GetHandle() { return MakeHandle<Component>(this); }

protected:
    Component() = default;

    virtual void Awake() {}       // once, when first active
    virtual void OnEnable() {}    // becomes active and enabled
    virtual void OnDisable() {}   // stops being active and enabled
    virtual void Start() {}       // once, before the first Update
    virtual void Update() {}      // every frame while active and enabled
    virtual void LateUpdate() {}  // every frame, after routines resumed
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnDestroy() {}  // once, when destroyed (if it was ever awake)

private:
    friend class GameObject;
    friend class World;
    template <class T>
    friend T* ComponentCast(const Component* component);

    GameObject* _owner = nullptr;
    // The casts of this component's class (set when it is added to an object).
    std::atomic<std::ptrdiff_t>* _casts = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _live = false;  // OnEnable has run without a matching OnDisable
    std::size_t _liveSlot = static_cast<std::size_t>(-1);  // index in the world's live list
    bool _destroyed = false;
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    World& GetWorld() const { return *_world; }
    Scene* GetScene() const;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    // Sets the layer of this object and of its whole subtree.
    void SetLayerRecursively(int layer);
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Hierarchy, in sibling order (drawing order for the UI).
    GameObject* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    GameObject& Child(std::size_t index) const { return *_children.at(index); }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Moves this object under `parent` (null: a root of its current scene), last.
    void SetParent(GameObject* parent);
    bool IsChildOf(const GameObject& ancestor) const;
    // A direct child by name, or a path of names "a/b/c" below this object.
    GameObject* Find(std::string_view path) const;
    // Depth-first, this object first; inactive objects are searched too.
    GameObject* FindInChildren(std::string_view name);

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    // This object first, then its children depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    void DestroyComponent(Component& component);
    // Makes room for this many children and components in all, before a copy of a
    // template adds them.
    void Reserve(std::size_t children, std::size_t components);

    void Destroy();
    Handle<GameObject> GetHandle() { return MakeHandle<GameObject>(this); }

    // Used by code that walks trees (layout, drawing, raycasts); bumps on every
    // change of children, activity or sibling order below this object.
    std::uint64_t StructureVersion() const { return _structureVersion; }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    GameObject(World& world, std::string name);

    Component& Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectComponents(std::vector<T*>& found, bool includeInactive) const;
    void UpdateActiveInHierarchy(bool parentActive);
    void SetSceneOfSubtree(Scene* scene);
    void MarkSubtreeDestroying();
    void DestroyImpl();
    void Touch();
    std::unique_ptr<GameObject> DetachFromParent();

    World* _world;
    Scene* _scene = nullptr;  // the scene of the root above this object
    std::string _name;
    std::string _tag;
    int _layer = Layers::Default;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::uint64_t _structureVersion = 0;
    // What GetComponent<T> found here, by T (null for none): the layout, the
    // drawing and the views ask an object for the same few kinds every frame, and
    // a dynamic_cast over its components each time is most of what that costs.
    // Forgotten whenever the components change (one added, one destroyed).
    struct FoundComponent {
        const void* kind;
        void* component;
    };
    mutable std::vector<FoundComponent> _found;
    void ForgetFound() const { _found.clear(); }
};

namespace detail {
// One address per component kind asked for: the key of GameObject::_found.
template <class T>
inline constexpr char kComponentKind = 0;
}  // namespace detail

// A named set of root objects.
class Scene {
public:
    const std::string& Name() const { return _name; }
    bool IsLoaded() const { return _loaded; }
    std::vector<GameObject*> RootObjects() const;
    std::size_t RootCount() const { return _roots.size(); }
    GameObject* Find(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;
    explicit Scene(std::string name) : _name(std::move(name)) {}
    std::string _name;
    bool _loaded = true;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

enum class LoadSceneMode { Single, Additive };

enum class FramePhase {
    BeforeUpdate,     // after input was applied, before components update (event systems)
    Update,           // after every component's Update(), before routines resume (the hub)
    AfterLateUpdate,  // animation and layout
    Render,           // drawing
};

// One engine instance: scenes, the frame driver, time, input and routines.
class World {
public:
    // The first scene ("Main" unless named) is created and active at once.
    explicit World(std::unique_ptr<Clock> clock = nullptr, std::string firstScene = "Main");
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Scene objects. A new object is a root of the active scene, or the last
    // child of `parent`.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // The same, inactive from the start when `active` is false (as SetActive(false)
    // at once would leave it, with one change told instead of two): what copies
    // of a template make their objects with.
    GameObject& CreateObject(std::string name, GameObject* parent, bool active);
    // The first active root object of any loaded scene with this name, or a path "a/b".
    GameObject* Find(std::string_view path) const;
    // Keeps a root object (and its subtree) across single scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // Scenes. A builder fills a scene when it is loaded by name.
    using SceneBuilder = std::function<void(World&, Scene&)>;
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Single: every loaded scene is unloaded first (objects kept across loads
    // stay). Fails with std::invalid_argument for a scene nobody registered.
    Scene& LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads during the next frame; the operation completes once the scene is in.
    AsyncOperationPtr LoadSceneAsync(const std::string& name,
                                     LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects. Returns false when no such scene is loaded.
    bool UnloadScene(std::string_view name);
    AsyncOperationPtr UnloadSceneAsync(const std::string& name);
    Scene& ActiveScene() const { return *_active; }
    bool SetActiveScene(std::string_view name);
    Scene* GetScene(std::string_view name) const;
    std::vector<Scene*> LoadedScenes() const;
    // The scene of the objects kept across scene loads.
    Scene& KeptObjects() const { return *_keep; }
    // The first component of a kind on an active object of any loaded scene or of
    // the kept objects, in load order, each tree depth-first.
    template <class T>
    T* FindObjectOfType() const;
    Event<Scene&>& SceneLoaded() { return _sceneLoaded; }
    Event<const std::string&>& SceneUnloaded() { return _sceneUnloaded; }
    // An object was activated or deactivated, moved among its siblings or under
    // another parent, or its list of children changed (the object given): what
    // lays out only the part of the tree that changed listens here.
    Event<GameObject&>& StructureChanged() { return _structureChanged; }

    // The frame driver: one call runs one frame.
    //   1. time advances; input fed since the last frame is applied;
    //   2. BeforeUpdate hooks; Start() of new components; Update() of all; Update hooks;
    //   3. routines waiting for the next frame, due seconds and finished loads resume;
    //   4. LateUpdate(); AfterLateUpdate hooks; Render hooks;
    //   5. routines waiting for the end of the frame resume; destroyed objects are freed.
    void Frame();
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds);
    bool InFrame() const { return _inFrame; }

    [[nodiscard]] Subscription AddFrameHook(FramePhase phase, std::function<void()> hook);

    // Application lifecycle, from the backend. Pausing tells every live component
    // (OnApplicationPause), then the PauseChanged subscribers.
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool Paused() const { return _paused; }
    Event<bool>& PauseChanged() { return _pauseChanged; }
    // Asks the application to end; the main loop reads it.
    void Quit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    Event<>& Quitting() { return _quitting; }
    // The backend calls this once, before it tears the world down. After the
    // Quitting subscribers, the preferences are saved.
    void NotifyQuitting();

    // This world's key-value preferences: opened on first use from the file set by
    // SetPreferencesFile, else "prefs.json" in the persistent data folder of that
    // moment; saved when the world quits. Two worlds never share the object.
    Preferences& PlayerPrefs();
    // Saves the open preferences (if any) and opens `file` on next use.
    void SetPreferencesFile(std::filesystem::path file);

    const Time& GetTime() const { return _time; }
    void SetTimeScale(double scale) { _time.timeScale = scale; }
    Clock& GetClock() { return *_clock; }
    InputState& Input() { return _input; }
    const InputState& Input() const { return _input; }
    RoutineScheduler& Routines() { return _routines; }

    // Frees destroyed objects now (the frame driver does it at the end of each frame).
    void CollectDestroyed();

    std::size_t LiveComponentCount() const;
    // Bumps on every change of the tree (an object made, destroyed, moved,
    // activated or put in another sibling order) and of the live components (one
    // enabled, disabled, added or destroyed): walks that keep lists compare it.
    std::uint64_t StructureVersion() const { return _structureVersion; }

    // Per-world state of the layers above the core (registries of kinds, caches,
    // lists of components): one instance of each type, made on first use (from
    // the world when T(World&) exists, else by default) or installed, and
    // destroyed with the world after its last object, newest first.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;
    // Replaces the instance of T (the old one is destroyed).
    template <class T>
    T& InstallService(std::unique_ptr<T> service);

private:
    friend class GameObject;
    friend class Component;

    Scene& NewScene(std::string name);
    void DestroyScene(Scene& scene);
    void Register(Component& component);
    void Unregister(Component& component);
    void Bury(std::unique_ptr<GameObject> object);
    void Bury(std::unique_ptr<Component> component);
    void CompactLive();
    template <class F>
    void ForEachLive(F&& f);

    using ServicePtr = std::unique_ptr<void, void (*)(void*)>;
    void* FindServiceSlot(std::type_index type) const;
    void* PutServiceSlot(std::type_index type, ServicePtr service);
    std::vector<std::pair<std::type_index, ServicePtr>> _services;  // freed in ~World
    std::uint64_t _structureVersion = 0;

    // Declared first: destroyed last, after every component that hosts routines.
    RoutineScheduler _routines;
    std::unique_ptr<Clock> _clock;
    Time _time;
    InputState _input;
    std::vector<std::unique_ptr<Scene>> _scenes;  // loaded, in load order
    std::unique_ptr<Scene> _keep;                 // objects kept across scene loads
    Scene* _active = nullptr;
    std::vector<std::pair<std::string, SceneBuilder>> _builders;
    std::vector<Component*> _live;  // active and enabled components; null when gone
    std::size_t _liveHoles = 0;
    std::vector<Component*> _unstarted;
    std::vector<std::unique_ptr<GameObject>> _graveyard;
    // What an activation walks: the components and children of each object on
    // the way down, taken before its callbacks run (they may add, move or destroy
    // some), one buffer for the whole walk instead of lists made per object.
    std::vector<void*> _activationWalk;
    // Activations under way: nothing destroyed is freed meanwhile, so the
    // pointers they hold stay valid.
    int _activations = 0;
    // One walk's stretch of the buffer, counted as under way: given back however
    // the walk ends (a callback may throw through it).
    struct WalkScope {
        explicit WalkScope(World& w) : world(w), base(w._activationWalk.size()) {
            ++world._activations;
        }
        ~WalkScope() {
            world._activationWalk.resize(base);
            --world._activations;
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        World& world;
        const std::size_t base;
    };
    std::vector<std::unique_ptr<Component>> _componentGraveyard;
    std::vector<std::unique_ptr<Scene>> _sceneGraveyard;  // unloaded, freed with their objects
    Event<> _hooks[4];
    Event<Scene&> _sceneLoaded;
    Event<GameObject&> _structureChanged;
    Event<const std::string&> _sceneUnloaded;
    Event<> _quitting;
    Event<bool> _pauseChanged;
    std::filesystem::path _preferencesFile;
    std::unique_ptr<Preferences> _preferences;
    std::vector<std::function<void()>> _deferredLoads;
    bool _inFrame = false;
    bool _paused = false;
    bool _quitRequested = false;
    bool _quitNotified = false;
};

// ---- templates ------------------------------------------------------------

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
    auto component = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T& ref = *component;
    static_cast<Component&>(ref)._casts = detail::ClassCasts<T>::slots;
    Attach(std::move(component));
    return ref;
}

template <class T>
T* ComponentCast(const Component* component) {
    using Kind = std::remove_cv_t<T>;
    if (!component) {
        return nullptr;
    }
    auto* mutableComponent = const_cast<Component*>(component);
    std::size_t target = detail::CastTargetOf<Kind>();
    if (!component->_casts || target >= detail::kCastSlots) {
        return dynamic_cast<Kind*>(mutableComponent);
    }
    auto& slot = component->_casts[target];
    std::ptrdiff_t known = slot.load(std::memory_order_relaxed);
    if (known == 0) {
        Kind* cast = dynamic_cast<Kind*>(mutableComponent);
        slot.store(
            cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(mutableComponent) + 1
                 : detail::kNoCast,
            std::memory_order_relaxed);
        return cast;
    }
    if (known == detail::kNoCast) {
        return nullptr;
    }
    return reinterpret_cast<Kind*>(reinterpret_cast<char*>(mutableComponent) + (known - 1));
}

template <class T>
T* GameObject::GetComponent() const {
    const void* kind = &detail::kComponentKind<std::remove_cv_t<T>>;
    for (const auto& found : _found) {
        if (found.kind == kind) {
            return static_cast<T*>(found.component);
        }
    }
    T* first = nullptr;
    for (const auto& c : _components) {
        if (!c->_destroyed) {
            if (auto* t = ComponentCast<T>(c.get())) {
                first = t;
                break;
            }
        }
    }
    if (_found.empty()) {
        _found.reserve(4);  // the kinds an object is asked for are few
    }
    _found.push_back({kind, const_cast<std::remove_cv_t<T>*>(first)});
    return first;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return nullptr;
    }
    if (auto* t = GetComponent<T>()) {
        return t;
    }
    for (const auto& child : _children) {
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void GameObject::CollectComponents(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) {
        return;
    }
    for (const auto& c : _components) {
        if (!c->_destroyed) {
            if (auto* t = ComponentCast<T>(c.get())) {
                found.push_back(t);
            }
        }
    }
    for (const auto& child : _children) {
        child->CollectComponents(found, includeInactive);
    }
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectComponents(found, includeInactive);
    return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (auto* t = o->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* World::FindService() const {
    return static_cast<T*>(FindServiceSlot(typeid(T)));
}

template <class T>
T& World::InstallService(std::unique_ptr<T> service) {
    T* raw = service.release();
    return *static_cast<T*>(
        PutServiceSlot(typeid(T), ServicePtr(raw, [](void* p) { delete static_cast<T*>(p); })));
}

template <class T>
T& World::Service() {
    if (T* found = FindService<T>()) {
        return *found;
    }
    if constexpr (std::is_constructible_v<T, World&>) {
        return InstallService(std::make_unique<T>(*this));
    } else {
        return InstallService(std::make_unique<T>());
    }
}

template <class T>
T* World::FindObjectOfType() const {
    auto search = [](const Scene& scene) -> T* {
        for (auto* root : scene.RootObjects()) {
            if (auto* found = root->template GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    };
    for (const auto& scene : _scenes) {
        if (auto* found = search(*scene)) {
            return found;
        }
    }
    return search(*_keep);
}

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

}  // namespace Engine
