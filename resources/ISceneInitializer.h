#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "resources/IGameScene.h"
#include "scheme/StoryScheme.h"

namespace Stories::Resources {

enum class SceneLoadResult : std::int32_t { Undefined = 0, Loaded = 1, Failed = 2 };

// The outcome of loading or unloading a stage scene: the game scene component of a
// loaded one, none otherwise.
class SceneResult {
public:
    static SceneResult CreateUndefined() { return {}; }
    static SceneResult CreateLoaded(IGameScene& scene);
    static SceneResult CreateFailed() {
        SceneResult r;
        r._result = SceneLoadResult::Failed;
        return r;
    }

    SceneLoadResult Result() const { return _result; }
    // The game scene; null when there is none or it was destroyed since.
    IGameScene* Scene() const;

private:
    SceneLoadResult _result = SceneLoadResult::Undefined;
    Engine::Handle<Engine::Component> _component;
    IGameScene* _scene = nullptr;
};

inline SceneResult SceneResult::CreateLoaded(IGameScene& scene) {
    SceneResult r;
    r._result = SceneLoadResult::Loaded;
    r._scene = &scene;
    if (auto* component = dynamic_cast<Engine::Component*>(&scene)) {
        r._component = component->GetHandle();
    }
    return r;
}

inline IGameScene* SceneResult::Scene() const {
    return _component ? _scene : nullptr;
}

// Loads, shows and unloads story scenes additively and hands the loaded game
// scene to the story playback. Callbacks run from the frame loop.
class ISceneInitializer {
public:
    virtual ~ISceneInitializer() = default;
    // The game scene of the engine's active scene; none (logged) when it has none.
    virtual IGameScene* GetActiveScene() = 0;
    virtual void LoadScene(const Logic::Data::StoryId& storyId,
                           const Logic::Settings::ISceneData& sceneData,
                           std::function<void(SceneResult)> callback, bool keep) = 0;
    // False when the scene is not recorded or no longer loaded.
    virtual bool TryUnloadScene(const Logic::Data::SceneId& sceneId,
                                std::function<void(SceneResult)> callback) = 0;
    virtual void ClearAllScenes(bool includeKept, std::function<void()> callback) = 0;
};

}  // namespace Stories::Resources
