/*
 * Keeps a tree of game objects and their components, grouped in scenes, and drives it frame by
 * frame. Activation changes flow down the tree and put components on a flat live list, which
 * Frame() walks for updates between hooks and routine phases. Destroying runs the callbacks at
 * once but moves the memory to graveyards, emptied by CollectDestroyed(), so code still running in
 * a destroyed object keeps valid pointers. Component callbacks go through Guarded(), so an error
 * in one does not keep the next from running.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Preferences.h"

namespace Engine {

namespace {

// Runs one engine callback of game code; an error is logged and the frame goes on.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

// Splits a path at its first slash: "a/b/c" returns "a" and leaves "b/c" in `rest`. Without a
// slash the whole path is returned and `rest` is empty, which tells the callers that this is the
// last segment. Both results are views into `path` and live no longer than its text.
std::string_view FirstSegment(std::string_view path, std::string_view& rest) {
    auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}

// The first object along `path` that is active in the hierarchy. Inactive objects
// are passed over, so that an active one of the same name further on is found.
GameObject* FindActive(const std::vector<std::unique_ptr<GameObject>>& objects,
                       std::string_view path) {
    std::string_view rest;
    std::string_view first = FirstSegment(path, rest);
    for (const auto& o : objects) {
        if (o->Name() == first && o->ActiveInHierarchy()) {
            if (rest.empty()) {
                return o.get();
            }
            // A failed search below this object does not end the loop: a later sibling of the same
            // name may hold the rest of the path.
            if (auto* found = FindActive(o->Children(), rest)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

// ---- Component ------------------------------------------------------------

std::size_t detail::NewCastTarget() {
    static std::atomic<std::size_t> next{0};
    // Relaxed order is enough, because callers need distinct numbers and no ordering of other
    // memory. The first call returns 0.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Takes the component off the world's lists, so that no pointer to freed memory stays there. The
// world is reached through the owner, which must therefore outlive its components; one that was
// never attached has no owner and is on no list.
Component::~Component() {
    if (_owner) {
        _owner->_world->Unregister(*this);
    }
}

World& Component::GetWorld() const {
    return _owner->GetWorld();
}
const std::string& Component::Name() const {
    return _owner->Name();
}

bool Component::IsActiveAndEnabled() const {
    return !_destroyed && _enabled && _owner->ActiveInHierarchy();
}

// On an inactive object this changes just the flag, and the next activation acts on it. Disabling
// leaves the component's routines running, unlike deactivating the object, which stops them.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || _destroyed) {
        return;
    }
    _enabled = enabled;
    auto& world = GetWorld();
    if (enabled && _owner->ActiveInHierarchy() && !_live) {
        // Set before the callback, so that an OnEnable that disables its own component finds it
        // live and gets a matching OnDisable.
        _live = true;
        world.Register(*this);
        Guarded([&] { OnEnable(); });
    } else if (!enabled && _live) {
        _live = false;
        world.Unregister(*this);
        Guarded([&] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The component's own enabled flag is not asked: a disabled component on an active object may
    // start routines.
    if (_destroyed || !_owner->ActiveInHierarchy()) {
        throw std::logic_error("Routine cannot be started on '" + Name() +
                               "': the object is inactive or destroyed");
    }
    return GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(*this);
}

// ---- GameObject -----------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : _world(&world), _name(std::move(name)) {}

GameObject::~GameObject() {
    // Children and components go with the object; by now their callbacks have run.
    _children.clear();
    // Component destructors go through their owner to the world, so the lists are emptied here,
    // while this object is still whole.
    _components.clear();
    ForgetFound();
}

Scene* GameObject::GetScene() const {
    return _scene;
}

// Raises the version of this object, its ancestors and the world, so a cached result can be
// checked against the version of the subtree it came from. A change to a grandchild raises three
// object versions: its own, its parent's and the root's. Siblings keep theirs.
void GameObject::Touch() {
    ++_world->_structureVersion;
    for (GameObject* o = this; o; o = o->_parent) {
        ++o->_structureVersion;
    }
    if (!_world->_structureChanged.Empty()) {
        _world->_structureChanged.Invoke(*this);
    }
}

void GameObject::SetLayerRecursively(int layer) {
    _layer = layer;
    for (auto& child : _children) {
        child->SetLayerRecursively(layer);
    }
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active || _destroying) {
        return;
    }
    _activeSelf = active;
    // A root has no parent to ask and counts as having an active one once it belongs to a scene.
    bool parentActive = _parent ? _parent->_activeInHierarchy : (_scene != nullptr);
    UpdateActiveInHierarchy(parentActive);
    Touch();
}

// Brings this object, and then its subtree, in line with the parent's state. It stops where the
// effective state stays the same: turning on a parent does not reach the objects below a child
// that is switched off itself.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool active = parentActive && _activeSelf && !_destroying;
    if (active == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = active;
    // Callbacks may add, move or destroy components and children: walk what was
    // there before them. Nothing destroyed is freed while an activation runs, so
    // the pointers stay valid; what was destroyed or moved meanwhile is passed over.
    World& world = *_world;
    // The walk vector is shared by nested activations, each using the part from its own `base` on.
    // Elements are reached by index because a callback may start another walk, which can grow the
    // vector and move its storage.
    auto& walk = world._activationWalk;
    World::WalkScope scope(world);
    const std::size_t base = scope.base;
    for (auto& c : _components) {
        walk.push_back(c.get());
    }
    std::size_t end = walk.size();
    for (std::size_t i = base; i < end; ++i) {
        auto* c = static_cast<Component*>(walk[i]);
        // A callback may have switched the object back, and that nested call has then dealt with
        // the components itself. If the first of three components calls SetActive(false) in Awake,
        // the other two are not woken here.
        if (c->_destroyed || _activeInHierarchy != active) {
            continue;
        }
        if (active) {
            if (!c->_awake) {
                c->_awake = true;
                Guarded([&] { c->Awake(); });
            }
            // Checked after Awake, which may have disabled or destroyed the component, deactivated
            // the object, or already made the component live through SetEnabled.
            if (c->_enabled && !c->_live && !c->_destroyed && _activeInHierarchy) {
                c->_live = true;
                world.Register(*c);
                Guarded([&] { c->OnEnable(); });
            }
        } else if (c->_live) {
            c->_live = false;
            world.Unregister(*c);
            // Routines end before OnDisable runs.
            world.Routines().StopAll(*c);
            Guarded([&] { c->OnDisable(); });
        } else {
            // A disabled component is not live but may still have routines, which end with the
            // deactivation as well.
            world.Routines().StopAll(*c);
        }
    }
    // Drops the component pointers, so that the same part of the vector can hold the children.
    walk.resize(base);
    for (auto& child : _children) {
        walk.push_back(child.get());
    }
    end = walk.size();
    for (std::size_t i = base; i < end; ++i) {
        auto* child = static_cast<GameObject*>(walk[i]);
        if (child->_parent == this && !child->IsDestroyed()) {
            // Passes on the current state rather than `active`, since a callback may have changed
            // it during the walk.
            child->UpdateActiveInHierarchy(_activeInHierarchy);
        }
    }
}

// Takes ownership and, on an active object, runs Awake and OnEnable before returning. On an
// inactive object both wait for UpdateActiveInHierarchy(). The owner is set first because the
// callbacks reach the world and the object through it.
Component& GameObject::Attach(std::unique_ptr<Component> component) {
    if (_destroying) {
        throw std::logic_error("Cannot add a component to the destroyed object '" + _name + "'");
    }
    Component& c = *component;
    c._owner = this;
    _components.push_back(std::move(component));
    ForgetFound();
    // Taken before Awake so that it shows afterwards whether Awake destroyed the component.
    auto handle = c.GetHandle();
    if (_activeInHierarchy) {
        c._awake = true;
        Guarded([&] { c.Awake(); });
        if (handle && c._enabled && !c._live && _activeInHierarchy) {
            c._live = true;
            _world->Register(c);
            Guarded([&] { c.OnEnable(); });
        }
    }
    return c;
}

std::size_t GameObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return i;
        }
    }
    return 0;
}

// The index is the final position, counted with the object already taken out: in A, B, C, moving A
// to 1 leaves B, C and inserts A between them, giving B, A, C. An index past the end means the
// last place.
void GameObject::SetSiblingIndex(std::size_t index) {
    if (_destroying) {
        return;  // no longer among its siblings
    }
    auto& list = _parent ? _parent->_children : _scene->_roots;
    std::size_t current = SiblingIndex();
    index = std::min(index, list.size() - 1);
    if (current == index) {
        return;
    }
    auto self = std::move(list[current]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(current));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    Touch();
}

void GameObject::SetAsLastSibling() {
    if (_destroying) {
        return;
    }
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    SetSiblingIndex(list.size() - 1);
}

// Looks through the ancestors at any depth; an object is not a child of itself.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = _parent; o; o = o->_parent) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

// Hands the ownership of this object to the caller, or null when it is not in the list. `_parent`
// and `_scene` keep their old values, so a caller that puts the object elsewhere must set them.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) {
        return nullptr;
    }
    auto self = std::move(*it);
    list.erase(it);
    if (_parent) {
        _parent->Touch();
    }
    return self;
}

// The checks come before the detaching, so a refused move leaves the tree as it was. The object
// becomes the last child of its new parent; with a null parent it becomes the last root of the
// scene it is already in.
void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent || _destroying) {
        return;
    }
    if (parent == this || (parent && parent->IsChildOf(*this))) {
        throw std::invalid_argument("Cannot move '" + _name + "' under its own child");
    }
    if (parent && parent->_destroying) {
        // It would be freed with that subtree without ever being destroyed.
        throw std::logic_error("Cannot move '" + _name + "' under the destroyed object '" +
                               parent->_name + "'");
    }
    auto self = DetachFromParent();
    Scene* scene = parent ? parent->_scene : _scene;
    _parent = parent;
    SetSceneOfSubtree(scene);
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        scene->_roots.push_back(std::move(self));
    }
    Touch();
    // Comes last because it runs callbacks, which should find the object in its new place. Moving
    // from an active parent to an inactive one disables the live components here.
    UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
}

void GameObject::SetSceneOfSubtree(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) {
        child->SetSceneOfSubtree(scene);
    }
}

// Marks the whole subtree before any OnDestroy runs. From then on Attach() and CreateObject()
// throw for these objects and SetParent() neither moves them nor puts anything under them, so the
// child lists stay fixed while DestroyImpl() walks them.
void GameObject::MarkSubtreeDestroying() {
    _destroying = true;
    for (auto& child : _children) {
        child->MarkSubtreeDestroying();
    }
}

void GameObject::Reserve(std::size_t children, std::size_t components) {
    _children.reserve(children);
    _components.reserve(components);
}

// Follows a path downwards from the children; this object's own name is not part of it. Inactive
// objects are found too, unlike with World::Find().
GameObject* GameObject::Find(std::string_view path) const {
    std::string_view rest;
    std::string_view first = FirstSegment(path, rest);
    for (const auto& child : _children) {
        if (child->_name == first && !child->_destroying) {
            if (rest.empty()) {
                return child.get();
            }
            if (auto* found = child->Find(rest)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Searches depth first, starting with this object: a match deep under the first child comes before
// the second child itself. The name is compared whole, so a slash in it has no special meaning.
GameObject* GameObject::FindInChildren(std::string_view name) {
    if (_name == name) {
        return this;
    }
    for (auto& child : _children) {
        if (auto* found = child->FindInChildren(name)) {
            return found;
        }
    }
    return nullptr;
}

// Runs the end of one component in a fixed order: OnDisable if it was live, its routines stopped,
// OnDestroy if it was ever awake, then its handles ended. A component of another object, or one
// already destroyed, is left alone.
void GameObject::DestroyComponent(Component& component) {
    if (component._destroyed || component._owner != this) {
        return;
    }
    if (component._live) {
        component._live = false;
        _world->Unregister(component);
        Guarded([&] { component.OnDisable(); });
    }
    // Set before OnDestroy, so that a callback destroying the same component again returns at the
    // top.
    component._destroyed = true;
    ForgetFound();
    _world->Routines().StopAll(component);
    if (component._awake) {
        Guarded([&] { component.OnDestroy(); });
    }
    component.MarkDestroyed();
    // Looked up after the callbacks, as they may have added or removed components and shifted the
    // positions.
    auto it = std::find_if(_components.begin(), _components.end(),
                           [&](auto& p) { return p.get() == &component; });
    if (it != _components.end()) {
        auto owned = std::move(*it);
        _components.erase(it);
        ForgetFound();
        _world->Bury(std::move(owned));
    }
}

// Ends this object's components first and then goes down to the children. OnDisable is not called
// here, because Destroy() has already deactivated the subtree. A component that never woke gets no
// OnDestroy.
void GameObject::DestroyImpl() {
    // OnDestroy may destroy a sibling component, which leaves the list at once;
    // the component itself stays in memory until the end of the frame.
    World& world = *_world;
    auto& walk = world._activationWalk;
    World::WalkScope scope(world);
    const std::size_t base = scope.base;
    for (auto& c : _components) {
        walk.push_back(c.get());
    }
    std::size_t end = walk.size();
    for (std::size_t i = base; i < end; ++i) {
        auto* c = static_cast<Component*>(walk[i]);
        if (c->_destroyed) {
            continue;
        }
        c->_destroyed = true;
        ForgetFound();
        _world->Routines().StopAll(*c);
        if (c->_awake) {
            Guarded([&] { c->OnDestroy(); });
        }
        c->MarkDestroyed();
    }
    for (auto& child : _children) {
        child->_destroying = true;
        child->DestroyImpl();
    }
    MarkDestroyed();
}

// Ends the object and its subtree during the call, but frees nothing yet. The object leaves its
// parent's list last, and the graveyard then owns it with everything below it.
void GameObject::Destroy() {
    if (_destroying) {
        return;
    }
    // Disable callbacks first, for the whole subtree, as a deactivation would.
    UpdateActiveInHierarchy(false);
    MarkSubtreeDestroying();
    DestroyImpl();
    if (auto self = DetachFromParent()) {
        _world->Bury(std::move(self));
    }
}

// ---- Scene ----------------------------------------------------------------

std::vector<GameObject*> Scene::RootObjects() const {
    // The list is a copy, so DestroyScene() can go through it while Destroy() takes the roots out
    // of `_roots`.
    std::vector<GameObject*> roots;
    roots.reserve(_roots.size());
    for (auto& r : _roots) {
        roots.push_back(r.get());
    }
    return roots;
}

GameObject* Scene::Find(std::string_view path) const {
    std::string_view rest;
    std::string_view first = FirstSegment(path, rest);
    for (auto& root : _roots) {
        if (root->Name() == first) {
            if (rest.empty()) {
                return root.get();
            }
            if (auto* found = root->Find(rest)) {
                return found;
            }
        }
    }
    return nullptr;
}

// ---- World ----------------------------------------------------------------

World::World(std::unique_ptr<Clock> clock, std::string firstScene)
    : _clock(clock ? std::move(clock) : std::make_unique<FixedStepClock>()) {
    // This scene is kept apart from `_scenes`, so loading, unloading and looking up scenes by name
    // pass it by. World::Find() searches it last.
    _keep.reset(new Scene("DontDestroyOnLoad"));
    _active = &NewScene(std::move(firstScene));
}

World::~World() {
    // The quit listeners run while objects and services still exist.
    NotifyQuitting();
    // The callbacks of objects going may load scenes (and so change the list of
    // scenes): take the list out each time, until no scene and no kept object is left.
    for (;;) {
        if (!_scenes.empty()) {
            auto scenes = std::move(_scenes);
            _scenes.clear();
            for (auto& scene : scenes) {
                // The scenes are buried after this loop, since their destroyed objects may ask for
                // them until they are freed.
                DestroyScene(*scene);
            }
            for (auto& scene : scenes) {
                _sceneGraveyard.push_back(std::move(scene));
            }
        } else if (_keep->RootCount() > 0) {
            DestroyScene(*_keep);
        } else {
            break;
        }
    }
    CollectDestroyed();
    // What the objects' last callbacks changed in the preferences is kept too.
    if (_preferences && _preferences->Dirty()) {
        Guarded([&] { _preferences->Save(); });
    }
    // Newest first: a service may use older ones while it goes.
    while (!_services.empty()) {
        // Taken off the list before it is destroyed, so its destructor can look up the older
        // services without finding itself half gone.
        auto last = std::move(_services.back().second);
        _services.pop_back();
        last.reset();
    }
}

void* World::FindServiceSlot(std::type_index type) const {
    for (const auto& [t, service] : _services) {
        if (t == type) {
            return service.get();
        }
    }
    return nullptr;
}

// Returns the raw pointer, read before ownership moves into the slot. Replacing a service keeps
// its position, and with it its turn when the world destroys services from the back.
void* World::PutServiceSlot(std::type_index type, ServicePtr service) {
    void* raw = service.get();
    for (auto& [t, slot] : _services) {
        if (t == type) {
            // The new service is in place before the old one is destroyed, so a lookup from the
            // old one's destructor finds the new one.
            auto old = std::exchange(slot, std::move(service));
            old.reset();
            return raw;
        }
    }
    _services.emplace_back(type, std::move(service));
    return raw;
}

Scene& World::NewScene(std::string name) {
    // Scenes are held by pointer, so references to them stay valid when the list grows.
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    return *_scenes.back();
}

// Destroys the objects but leaves the scene itself to the caller, who still has to bury it.
void World::DestroyScene(Scene& scene) {
    scene._loaded = false;
    auto roots = scene.RootObjects();
    for (auto* root : roots) {
        root->Destroy();
    }
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    return CreateObject(std::move(name), parent, true);
}

// The active flags are set directly, without an activation: a new object has no components or
// children to call. Without a parent it becomes a root of the active scene.
GameObject& World::CreateObject(std::string name, GameObject* parent, bool active) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    if (parent) {
        if (parent->_destroying) {
            throw std::logic_error("Cannot create '" + ref._name +
                                   "' under the destroyed object '" + parent->_name + "'");
        }
        ref._parent = parent;
        ref._scene = parent->_scene;
        ref._activeSelf = active;
        parent->_children.push_back(std::move(object));
        parent->Touch();
        // An object created active under an inactive parent keeps its own flag and becomes active
        // together with the parent.
        ref._activeInHierarchy = active && parent->_activeInHierarchy;
    } else {
        ref._scene = _active;
        ref._activeSelf = active;
        ref._activeInHierarchy = active;
        _active->_roots.push_back(std::move(object));
        ++_structureVersion;
    }
    return ref;
}

// Searches the scenes in the order they were added, then the kept objects, and finds just objects
// active in the hierarchy.
GameObject* World::Find(std::string_view path) const {
    for (auto& scene : _scenes) {
        if (auto* found = FindActive(scene->_roots, path)) {
            return found;
        }
    }
    return FindActive(_keep->_roots, path);
}

// Moves the root above `object` with everything below it, because a child cannot be in another
// scene than its parent. The active state does not change and no callbacks run.
void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->_parent) {
        root = root->_parent;
    }
    if (root->_scene == _keep.get() || root->_destroying) {
        return;
    }
    auto self = root->DetachFromParent();
    root->SetSceneOfSubtree(_keep.get());
    _keep->_roots.push_back(std::move(self));
    ++_structureVersion;
}

// A name registered again replaces the builder; scenes already loaded from the old one stay as
// they are.
void World::RegisterScene(std::string name, SceneBuilder builder) {
    for (auto& [n, b] : _builders) {
        if (n == name) {
            b = std::move(builder);
            return;
        }
    }
    _builders.emplace_back(std::move(name), std::move(builder));
}

bool World::HasScene(std::string_view name) const {
    return std::any_of(_builders.begin(), _builders.end(),
                       [&](auto& entry) { return entry.first == name; });
}

Scene& World::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto it = std::find_if(_builders.begin(), _builders.end(),
                           [&](auto& entry) { return entry.first == name; });
    if (it == _builders.end()) {
        throw std::invalid_argument("Scene '" + name + "' cannot be loaded: no such scene");
    }
    // Registering scenes can replace this entry or move the list's storage, so the builder runs
    // from a copy.
    auto builder = it->second;  // the builder may register scenes
    Scene* previous = _active;
    // Added before the old scenes go, so that their callbacks have a scene to create objects in.
    Scene& scene = NewScene(name);
    if (mode == LoadSceneMode::Single) {
        std::vector<std::unique_ptr<Scene>> old;
        for (auto& loaded : _scenes) {
            // Compared by address, because a reload has an old and a new scene of the same name.
            if (loaded.get() != &scene) {
                old.push_back(std::move(loaded));
            }
        }
        std::erase(_scenes, nullptr);
        // Objects made while the old ones are destroyed belong to the new scene.
        _active = &scene;
        for (auto& unloaded : old) {
            DestroyScene(*unloaded);
        }
        // Listeners are told once the objects of all the old scenes have been destroyed, not
        // between two scenes.
        for (auto& unloaded : old) {
            _sceneUnloaded.Invoke(unloaded->Name());
        }
        // This load may come from code of the old scenes that is still running (an
        // Update, a routine step): they are freed with their objects at the end of
        // the frame.
        for (auto& unloaded : old) {
            _sceneGraveyard.push_back(std::move(unloaded));
        }
    }
    _active = &scene;  // objects the builder creates belong to the new scene
    try {
        builder(*this, scene);
    } catch (...) {
        if (mode == LoadSceneMode::Additive) {
            _active = previous;  // a failed additive load must not take over new objects
        }
        // The new scene stays loaded with what the builder had made so far, and the loaded event
        // is not raised. After a single load it is also the active scene.
        throw;
    }
    if (mode == LoadSceneMode::Additive) {
        // With A active, an additive load of B puts the builder's objects in B, and later ones go
        // to A again.
        _active = previous;
    }
    _sceneLoaded.Invoke(scene);
    return scene;
}

// An unknown name throws here, at the caller, while the load itself waits for the start of a later
// frame. The operation completes even when the load fails, so whoever waits for it is not left
// hanging.
AsyncOperationPtr World::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        throw std::invalid_argument("Scene '" + name + "' cannot be loaded: no such scene");
    }
    auto op = std::make_shared<AsyncOperation>();
    _deferredLoads.push_back([this, name, mode, op] {
        Guarded([&] { LoadScene(name, mode); });
        op->Complete();
    });
    return op;
}

// Unloads the first scene of that name and returns false when there is none. The world keeps at
// least one scene: unloading the last one creates an empty one in its place.
bool World::UnloadScene(std::string_view name) {
    auto it =
        std::find_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s->Name() == name; });
    if (it == _scenes.end()) {
        return false;
    }
    std::unique_ptr<Scene> scene = std::move(*it);
    _scenes.erase(it);
    // Replaced before the objects are destroyed, so that what their callbacks create does not land
    // in the scene that is going.
    if (_active == scene.get()) {
        if (_scenes.empty()) {
            _active = &NewScene("Untitled");
        } else {
            _active = _scenes.front().get();
        }
    }
    DestroyScene(*scene);
    std::string unloaded = scene->Name();
    _sceneGraveyard.push_back(std::move(scene));  // freed at the end of the frame
    _sceneUnloaded.Invoke(unloaded);
    return true;
}

// Does not check the name: if no such scene is loaded when the request runs, nothing is unloaded
// and the operation still completes.
AsyncOperationPtr World::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    _deferredLoads.push_back([this, name, op] {
        UnloadScene(name);
        op->Complete();
    });
    return op;
}

bool World::SetActiveScene(std::string_view name) {
    for (auto& scene : _scenes) {
        if (scene->Name() == name) {
            _active = scene.get();
            return true;
        }
    }
    return false;
}

Scene* World::GetScene(std::string_view name) const {
    for (auto& scene : _scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> scenes;
    for (auto& s : _scenes) {
        scenes.push_back(s.get());
    }
    return scenes;
}

// Appends the component, so updates run in the order of registration. One that was disabled before
// its Start is queued for it again.
void World::Register(Component& component) {
    ++_structureVersion;
    component._liveSlot = _live.size();
    _live.push_back(&component);
    if (!component._started) {
        _unstarted.push_back(&component);
    }
}

// Empties the slot instead of erasing it, since ForEachLive() may be walking the list. Removing B
// from A, B, C leaves A, null, C with one hole, so LiveComponentCount() gives 3 - 1 = 2.
void World::Unregister(Component& component) {
    ++_structureVersion;
    std::size_t slot = component._liveSlot;
    if (slot < _live.size() && _live[slot] == &component) {
        _live[slot] = nullptr;
        ++_liveHoles;
    }
    // The largest value of the type, which fails the range check above, so unregistering twice
    // does not count a second hole.
    component._liveSlot = static_cast<std::size_t>(-1);
    if (!component._started) {
        std::replace(_unstarted.begin(), _unstarted.end(), &component,
                     static_cast<Component*>(nullptr));
    }
}

// Closes the holes and renumbers the slots: A, null, C becomes A, C, and C's slot goes from 2 to
// 1. It moves elements, so it must not run inside ForEachLive().
void World::CompactLive() {
    if (_liveHoles > 0) {
        std::erase(_live, nullptr);
        for (std::size_t i = 0; i < _live.size(); ++i) {
            _live[i]->_liveSlot = i;
        }
        _liveHoles = 0;
    }
}

std::size_t World::LiveComponentCount() const {
    return _live.size() - _liveHoles;
}

template <class F>
void World::ForEachLive(F&& f) {
    // Taken once, so components registered during the walk wait for the next one. The element is
    // read by index each time because registering may move the list's storage.
    std::size_t count = _live.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _live[i];
        if (c && c->_live) {
            Guarded([&] { f(*c); });
        }
    }
}

void World::Bury(std::unique_ptr<GameObject> object) {
    _graveyard.push_back(std::move(object));
}
void World::Bury(std::unique_ptr<Component> component) {
    _componentGraveyard.push_back(std::move(component));
}

void World::CollectDestroyed() {
    if (_activations > 0) {
        return;  // an activation walks objects that may be among them; the frame's end frees them
    }
    // Freeing may run destructors that destroy more; loop until quiet. Scenes go
    // last: their objects may ask for their scene until they are freed.
    while (!_graveyard.empty() || !_componentGraveyard.empty() || !_sceneGraveyard.empty()) {
        // The batches are moved out first, so that destructors can bury more without touching a
        // list that is being cleared.
        auto objects = std::move(_graveyard);
        auto components = std::move(_componentGraveyard);
        auto scenes = std::move(_sceneGraveyard);
        _graveyard.clear();
        _componentGraveyard.clear();
        _sceneGraveyard.clear();
        // Components go before objects, because a component's destructor still reads its owner,
        // which may be in the same round.
        components.clear();
        objects.clear();
        scenes.clear();
    }
}

Subscription World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    // Each hook on its own: one that fails does not keep the others of its phase from running.
    return _hooks[static_cast<int>(phase)].Subscribe(
        [hook = std::move(hook)] { Guarded([&] { hook(); }); });
}

void World::Frame() {
    _inFrame = true;
    double delta = _clock->NextFrameDelta();
    ++_time.frameCount;
    _time.unscaledDeltaTime = delta;
    _time.unscaledTime += delta;
    // The scale affects game time alone: a delta of 0.02 at scale 0.5 adds 0.01 to `time` and 0.02
    // to `unscaledTime`.
    _time.deltaTime = delta * _time.timeScale;
    _time.time += _time.deltaTime;
    _input.BeginFrame();
    // Before the loads: routines their builders start wait from this frame.
    _routines.BeginFrame(_time.time, _time.frameCount);

    if (!_deferredLoads.empty()) {
        // Moved out before running, so loads requested by these loads wait for the next frame.
        auto loads = std::move(_deferredLoads);
        _deferredLoads.clear();
        for (auto& load : loads) {
            load();
        }
    }

    Guarded([&] { _hooks[static_cast<int>(FramePhase::BeforeUpdate)].Invoke(); });

    if (!_unstarted.empty()) {
        auto unstarted = std::move(_unstarted);
        _unstarted.clear();
        for (Component* c : unstarted) {
            // Unregister() cannot clear entries of the list moved out, so each is checked here.
            // The pointers are still valid, as destroyed components are freed at the end of the
            // frame. The `_started` check covers a component that was disabled and enabled
            // meanwhile and so was queued twice.
            if (c && c->_live && !c->_started) {
                c->_started = true;
                Guarded([&] { c->Start(); });
            }
        }
    }
    ForEachLive([](Component& c) {
        // A component created during the Start calls above is already live but not started; its
        // Start and first Update come in the next frame.
        if (c._started) {
            c.Update();
        }
    });
    Guarded([&] { _hooks[static_cast<int>(FramePhase::Update)].Invoke(); });
    _routines.RunUpdatePhase();
    ForEachLive([](Component& c) {
        if (c._started) {
            c.LateUpdate();
        }
    });
    Guarded([&] { _hooks[static_cast<int>(FramePhase::AfterLateUpdate)].Invoke(); });
    Guarded([&] { _hooks[static_cast<int>(FramePhase::Render)].Invoke(); });
    _routines.RunEndOfFramePhase();
    CollectDestroyed();
    // Comes after the freeing, since destructors unregister too and may leave holes.
    CompactLive();
    _inFrame = false;
}

// Runs whole frames until the time is reached, so it may go past it: with steps of 0.25,
// RunFor(0.6) runs three frames and advances 0.75. Zero or negative seconds run none.
void World::RunFor(double seconds) {
    double end = _time.time + seconds;
    // With a time scale (or a frame step) of 0 the loop would never end.
    auto standsStill = [] {
        throw std::logic_error("RunFor cannot run: game time does not advance");
    };
    if (_time.time < end && _time.timeScale <= 0) {
        standsStill();
    }
    while (_time.time < end) {
        Frame();
        // Checked after each frame as well, because game code may set the time scale to 0 on the
        // way and the clock may return no time.
        if (_time.deltaTime <= 0) {
            standsStill();
        }
    }
}

// Tells the live components first and the listeners after them, on each call, even when the value
// is unchanged.
void World::SetPaused(bool paused) {
    _paused = paused;
    ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
    Guarded([&] { _pauseChanged.Invoke(paused); });
}

void World::SetFocused(bool focused) {
    ForEachLive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void World::NotifyQuitting() {
    if (_quitNotified) {
        return;
    }
    // Set before the listeners run, so that one of them asking to quit again does not start a
    // second round.
    _quitNotified = true;
    Guarded([&] { _quitting.Invoke(); });
    // Saved after the listeners, so what they change on quitting is written too.
    if (_preferences) {
        Guarded([&] { _preferences->Save(); });
    }
}

// Opens the preferences on first use, so a world that never asks for them does not create them and
// has none to save.
Preferences& World::PlayerPrefs() {
    if (!_preferences) {
        if (_preferencesFile.empty()) {
            _preferencesFile = PersistentDataPath() / "prefs.json";
        }
        _preferences = std::make_unique<Preferences>(_preferencesFile);
    }
    return *_preferences;
}

void World::SetPreferencesFile(std::filesystem::path file) {
    if (_preferences) {
        // The old preferences are saved to their own file and destroyed on leaving this block, so
        // references from earlier PlayerPrefs() calls end here. The next call opens the new file.
        auto open = std::move(_preferences);
        Guarded([&] { open->Save(); });
    }
    _preferencesFile = std::move(file);
}

}  // namespace Engine
