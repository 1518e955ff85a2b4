#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/resources/ResourceRequest.h"
#include "resources/IResourceService.h"
#include "resources/ISceneInitializer.h"

namespace Stories::Startup {
class IViewServices;
}

namespace Stories::Resources {

// Loads story scenes additively into the world, shows only the one that plays,
// hands its game scene to the story playback and unloads scenes again. Scenes
// are recorded by scene id with a keep flag: loading a new scene first unloads
// every scene that is not kept.
class SceneInitializer final : public ISceneInitializer {
public:
    SceneInitializer(IResourceService& resources, Vesk::Common::IRoutineProvider& routines,
                     Engine::World& world);
    ~SceneInitializer() override;

    // The services given to each game scene when it is initialized.
    void SetViewServices(Startup::IViewServices& services) { _viewServices = &services; }

    IGameScene* GetActiveScene() override;
    void LoadScene(const Logic::Data::StoryId& storyId,
                   const Logic::Settings::ISceneData& sceneData,
                   std::function<void(SceneResult)> callback, bool keep) override;
    bool TryUnloadScene(const Logic::Data::SceneId& sceneId,
                        std::function<void(SceneResult)> callback) override;
    void ClearAllScenes(bool includeKept, std::function<void()> callback) override;

    // The recorded scene ids, in the order they were recorded.
    std::vector<std::string> RecordedScenes() const;

private:
    struct Recorded {
        std::string id;     // the story scene's id
        std::string scene;  // the engine scene's name
        bool keep = false;
    };
    Recorded* Find(const std::string& id);
    bool IsLoaded(const std::string& scene) const;
    void StartLoad(std::string id, std::string resource, bool keep,
                   std::function<void(SceneResult)> callback);
    void Activate(const std::string& scene);
    void Initialize(const std::string& scene, const std::function<void(SceneResult)>& callback);
    // Initialize, answering a failure when the stage cannot be initialized.
    void InitializeOrFail(const std::string& scene,
                          const std::function<void(SceneResult)>& callback);

    IResourceService* _resources;
    Vesk::Common::IRoutineProvider* _routines;
    Engine::World* _world;
    Startup::IViewServices* _viewServices = nullptr;
    std::vector<Recorded> _scenes;
    Engine::RoutineHandle _watcher;
    std::shared_ptr<Vesk::ResourceSystem::SceneRequest> _request;
    Engine::Subscription _requestAsset;
    Engine::Subscription _requestDone;
    // Cleared when this initializer is gone, so that late callbacks do nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Stories::Resources
