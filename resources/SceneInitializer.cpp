/*
 * Carries a scene load through chained callbacks. ClearAllScenes unloads what is not kept, one
 * scene at a time; StartLoad then subscribes to the resource request, and a routine polls the
 * engine's load operation each frame. This route and the shortcut for a scene that is still loaded
 * both end in Activate and InitializeOrFail, which turns a missing game scene into a failed
 * result. The steps share the list of records, which gains an entry only after its scene has
 * loaded. Clearing and unloading can finish late, so their callbacks check the alive flag first.
 */
#include "resources/SceneInitializer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

namespace Stories::Resources {

SceneInitializer::SceneInitializer(IResourceService& resources,
                                   Vesk::Common::IRoutineProvider& routines, Engine::World& world)
    : _resources(&resources), _routines(&routines), _world(&world) {}

// The flag is cleared before the routine is stopped, so a callback that runs meanwhile already
// sees false. The routine has to be stopped because it holds a plain pointer to this object.
SceneInitializer::~SceneInitializer() {
    *_alive = false;
    if (_watcher.IsRunning()) {
        _routines->StopRoutine(_watcher);
    }
}

std::vector<std::string> SceneInitializer::RecordedScenes() const {
    std::vector<std::string> ids;
    for (const auto& r : _scenes) {
        ids.push_back(r.id);
    }
    return ids;
}

// The pointer leads into _scenes, so it holds only until a record is added or erased.
SceneInitializer::Recorded* SceneInitializer::Find(const std::string& id) {
    for (auto& r : _scenes) {
        if (r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

bool SceneInitializer::IsLoaded(const std::string& scene) const {
    Engine::Scene* found = _world->GetScene(scene);
    return found && found->IsLoaded();
}

IGameScene* SceneInitializer::GetActiveScene() {
    for (Engine::GameObject* root : _world->ActiveScene().RootObjects()) {
        if (auto* scene = root->GetComponent<IGameScene>()) {
            return scene;
        }
    }
    Engine::Log::Error("GameScene not found!");
    return nullptr;
}

void SceneInitializer::LoadScene(const Logic::Data::StoryId&,
                                 const Logic::Settings::ISceneData& sceneData,
                                 std::function<void(SceneResult)> callback, bool keep) {
    std::string id = sceneData.Id().Value();
    if (Recorded* recorded = Find(id); recorded && IsLoaded(recorded->scene)) {
        // Copied because the callback may load or unload scenes, which can move or remove the
        // record.
        std::string scene = recorded->scene;
        Activate(scene);
        InitializeOrFail(scene, callback);
        return;
    }
    std::string resource = sceneData.Resource();
    std::weak_ptr<bool> alive = _alive;
    ClearAllScenes(false, [this, alive, id, resource, keep, callback] {
        if (alive.lock() && *alive.lock()) {
            StartLoad(id, resource, keep, callback);
        }
    });
}

void SceneInitializer::StartLoad(std::string id, std::string resource, bool keep,
                                 std::function<void(SceneResult)> callback) {
    _request = _resources->LoadSceneData(resource);
    Engine::Log::Debug(resource);
    // Shared by both subscriptions below so that they do not both answer: whichever acts first
    // sets it, and the other then does nothing.
    auto started = std::make_shared<bool>(false);
    auto request = _request;
    _requestAsset = request->Asset().Subscribe(
        [this, started, id, resource, keep,
         callback](const std::shared_ptr<Vesk::ResourceSystem::ISceneData>& data) {
            if (!data || *started) {
                return;  // not there yet
            }
            *started = true;
            Engine::AsyncOperationPtr operation =
                data->Load(*_world, Engine::LoadSceneMode::Additive);
            if (!operation) {
                callback(SceneResult::CreateFailed());
                return;
            }
            // There is one handle, so a running routine is stopped before the handle is
            // overwritten; the destructor could not reach it afterwards.
            if (_watcher.IsRunning()) {
                _routines->StopRoutine(_watcher);
            }
            // The lambda captures nothing and takes its values as parameters because it is a
            // coroutine: parameters are copied into the coroutine's frame, while captures would
            // die with the temporary lambda at the first suspension.
            _watcher = _routines->StartRoutine(
                [](SceneInitializer* self, Engine::AsyncOperationPtr op, std::string id,
                   std::string resource, bool keep,
                   std::function<void(SceneResult)> callback) -> Engine::Routine {
                    while (!op->IsDone()) {
                        co_await Engine::NextFrame{};
                    }
                    if (!self->IsLoaded(resource)) {
                        Engine::Log::Error("The stage scene " + resource + " did not load");
                        callback(SceneResult::CreateFailed());
                        co_return;
                    }
                    // Recording waits until the load is confirmed, so a failed load leaves no
                    // record. Updating a known id keeps ids unique, and Activate needs the record
                    // in place to switch on the new scene's roots.
                    if (Recorded* recorded = self->Find(id)) {
                        recorded->scene = resource;
                        recorded->keep = keep;
                    } else {
                        self->_scenes.push_back({id, resource, keep});
                    }
                    self->Activate(resource);
                    self->InitializeOrFail(resource, callback);
                }(this, operation, id, resource, keep, callback));
        });
    // A request that ends without a scene (a container that could not be had)
    // would otherwise leave the caller waiting for ever: it fails instead.
    _requestDone = request->IsDone().Subscribe([started, request, callback](bool done) {
        // A finished request that does have a value is left to the asset subscription, which
        // answers for it.
        if (done && !*started && !request->Asset().Value()) {
            *started = true;
            callback(SceneResult::CreateFailed());
        }
    });
}

// Kept scenes stay loaded but hidden: with "A" and "B" recorded, activating "B" switches A's roots
// off and B's on. Scenes in the world without a record are not touched.
void SceneInitializer::Activate(const std::string& scene) {
    _world->SetActiveScene(scene);
    for (const auto& recorded : _scenes) {
        Engine::Scene* loaded = _world->GetScene(recorded.scene);
        if (!loaded) {
            continue;
        }
        for (Engine::GameObject* root : loaded->RootObjects()) {
            root->SetActive(recorded.scene == scene);
        }
    }
}

// Takes the first game scene found on a root and the first camera found on or below one. The
// services are handed over before the callback, so its receiver gets a scene that already has
// them. A missing scene ends in the same exception as a missing game scene.
void SceneInitializer::Initialize(const std::string& sceneName,
                                  const std::function<void(SceneResult)>& callback) {
    Engine::Scene* scene = _world->GetScene(sceneName);
    IGameScene* gameScene = nullptr;
    Engine::Camera* camera = nullptr;
    if (scene) {
        for (Engine::GameObject* root : scene->RootObjects()) {
            if (!gameScene) {
                gameScene = root->GetComponent<IGameScene>();
            }
            if (!camera) {
                camera = root->GetComponentInChildren<Engine::Camera>(true);
            }
        }
    }
    if (!gameScene) {
        throw std::runtime_error("Can't find GameScene in scene " + sceneName);
    }
    if (_viewServices) {
        gameScene->SetViewServices(*_viewServices);
        if (camera) {
            _viewServices->Cameras().SetSceneCamera(camera);
        }
    }
    callback(SceneResult::CreateLoaded(*gameScene));
}

void SceneInitializer::InitializeOrFail(const std::string& scene,
                                        const std::function<void(SceneResult)>& callback) {
    // A stage without its game scene must not leave the caller waiting for a
    // result that never comes.
    bool answered = false;
    // Holds references to locals, which works because Initialize calls it before returning. The
    // flag is set ahead of the callback so that an exception thrown by the callback is not
    // answered with a second result.
    auto once = [&answered, &callback](SceneResult result) {
        answered = true;
        callback(std::move(result));
    };
    try {
        Initialize(scene, once);
    } catch (const std::exception& e) {
        if (answered) {
            throw;  // the caller's own error, raised from its callback
        }
        Engine::Log::Error(e.what());
        callback(SceneResult::CreateFailed());
    }
}

// False means that nothing was unloaded and the callback will not run. True means that it has run
// already, when the world gave no operation, or runs on completion if this object still exists.
// The record goes before the unload ends.
bool SceneInitializer::TryUnloadScene(const Logic::Data::SceneId& sceneId,
                                      std::function<void(SceneResult)> callback) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(),
                           [&](const Recorded& r) { return r.id == sceneId.Value(); });
    if (it == _scenes.end() || !IsLoaded(it->scene)) {
        return false;
    }
    std::string scene = it->scene;
    _scenes.erase(it);
    Engine::AsyncOperationPtr operation = _world->UnloadSceneAsync(scene);
    if (!operation) {
        callback(SceneResult::CreateUndefined());
        return true;
    }
    std::weak_ptr<bool> alive = _alive;
    operation->OnCompleted([alive, callback] {
        if (auto a = alive.lock(); a && *a) {
            callback(SceneResult::CreateUndefined());
        }
    });
    return true;
}

// Each pass removes one record, then the unload's callback calls this method again until none
// qualifies. With "A" kept and "B" and "C" not, clearing without kept scenes unloads B, then C,
// then calls back. An empty list calls back at once, since all_of is true for it.
void SceneInitializer::ClearAllScenes(bool includeKept, std::function<void()> callback) {
    for (;;) {
        if (includeKept && _scenes.empty()) {
            callback();
            return;
        }
        if (!includeKept &&
            std::all_of(_scenes.begin(), _scenes.end(), [](const Recorded& r) { return r.keep; })) {
            callback();
            return;
        }
        _resources->ReleaseSceneContainers();
        // Always finds a record, because the checks above have returned when none qualifies.
        auto it = std::find_if(_scenes.begin(), _scenes.end(),
                               [&](const Recorded& r) { return includeKept || !r.keep; });
        if (!IsLoaded(it->scene)) {
            // Recorded but no longer loaded (unloaded behind our back): nothing to
            // unload and nothing to wait for, so the record goes and clearing goes on.
            Engine::Log::Warning("The stage scene " + it->scene + " of " + it->id +
                                 " is no longer loaded; its record is dropped");
            _scenes.erase(it);
            continue;
        }
        std::weak_ptr<bool> alive = _alive;
        Logic::Data::SceneId id(it->id);
        // The result can be ignored: the record exists and its scene was just seen to be loaded,
        // so the call cannot return false.
        TryUnloadScene(id, [this, alive, includeKept, callback](SceneResult) {
            if (auto a = alive.lock(); a && *a) {
                ClearAllScenes(includeKept, callback);
            }
        });
        return;
    }
}

}  // namespace Stories::Resources
