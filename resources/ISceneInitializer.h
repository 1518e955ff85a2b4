#pragma once

namespace Stories::Resources {

// Loads, shows and unloads story scenes and hands the loaded game scene to the
// story playback. Held by the service container; its operations come with the
// stage scene loading.
class ISceneInitializer {
public:
    virtual ~ISceneInitializer() = default;
};

}  // namespace Stories::Resources
