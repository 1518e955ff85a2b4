#pragma once

namespace Stories {

// The game's resource service: story scenes, character and avatar templates.
// Held by the service container; its operations come with the resource loaders.
class IResourceService {
public:
    virtual ~IResourceService() = default;
};

}  // namespace Stories
