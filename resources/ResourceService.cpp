/*
 * Serves the game's resources from two sources: assets asked for by path are read straight from
 * the bundled data, while named assets and scenes go to the runtime service built over the
 * manifest's entries. `FromManifest` reads those entries first and then constructs the service
 * with them.
 */
#include "resources/ResourceService.h"

#include <algorithm>
#include <stdexcept>

#include "framework/resources/AssetFormats.h"
#include "platform/core/Log.h"

namespace Stories::Resources {

namespace fs = std::filesystem;
using namespace Vesk::ResourceSystem;

// Members are initialised in their declaration order, so `_entries` and `_dataPath` are ready
// before `_runtime` is built. `_dataPath` therefore copies the path, and only `_runtime` may take
// it by move.
ResourceService::ResourceService(std::vector<ResourceInfo> entries,
                                 Vesk::Common::IRoutineProvider& routines, fs::path dataPath,
                                 fs::path downloadCache, Engine::Http::Options http)
    : _entries(std::move(entries)),
      _dataPath(dataPath),
      _runtime(_entries, routines, std::move(dataPath), std::move(downloadCache), std::move(http)) {
}

std::unique_ptr<ResourceService> ResourceService::FromManifest(
    Vesk::Common::IRoutineProvider& routines, fs::path dataPath, fs::path downloadCache,
    Engine::Http::Options http) {
    // The manifest is read directly, as there is no service yet to ask for it.
    auto manifest = std::static_pointer_cast<Engine::TextAsset>(
        ReadBuiltInAsset(dataPath, "Resources/manifest", AssetType::Of<Engine::TextAsset>()));
    if (!manifest) {
        throw std::runtime_error("Smthg went wrng");
    }
    // The resolved path only names the manifest for `ReadManifest`; if it is not found, the plain
    // asset name stands in. `dataPath` must stay intact up to here and is moved only in the last
    // statement.
    auto file = Engine::Resources::Resolve(dataPath, "Resources/manifest", {".json"});
    auto entries = ReadManifest(manifest->Text(), file ? file->string() : "Resources/manifest");
    return std::make_unique<ResourceService>(std::move(entries), routines, std::move(dataPath),
                                             std::move(downloadCache), std::move(http));
}

// Compares whole names in manifest order, so the first of several equal names wins. The caller
// gets a copy of the entry.
std::optional<ResourceInfo> ResourceService::GetResourceInfo(std::string_view assetName) {
    for (const auto& entry : _entries) {
        if (entry.ResourceName == assetName) {
            return entry;
        }
    }
    Engine::Log::Error("Resources with name " + std::string(assetName) + " has not beed found");
    return std::nullopt;
}

std::shared_ptr<SceneRequest> ResourceService::LoadSceneData(std::string_view sceneName) {
    return _runtime.LoadSceneData(sceneName);
}

void ResourceService::ReleaseSceneContainers() {
    auto& containers = _runtime.Containers();
    auto open = containers.All();
    for (const auto& container : open) {
        const auto& names = container->AssetNames();
        // The match is case-sensitive and may fall anywhere in the name: a container with "SceneA"
        // and "SceneB" is released, one with "SceneA" and "Anna" stays. `all_of` is true for an
        // empty range, so a container without names is released too.
        if (std::all_of(names.begin(), names.end(), [](const std::string& name) {
                return name.find("Scene") != std::string::npos;
            })) {
            containers.Release(container);
        }
    }
}

// Reads on each call and keeps no result here. The picture flag is passed as it stands at that
// moment, so changing it affects later reads only.
std::shared_ptr<void> ResourceService::GetErased(std::string_view path, const AssetType& type) {
    return ReadBuiltInAsset(_dataPath, std::string(path), type, _picturesOnDemand);
}

// Takes a manifest name, not a path as `GetErased` does. `type` must be the one the caller casts
// the request to, since that cast is unchecked.
std::shared_ptr<ResourceRequestBase> ResourceService::LoadAssetErased(std::string_view assetName,
                                                                      const AssetType& type) {
    return _runtime.LoadAssetErased(assetName, type);
}

}  // namespace Stories::Resources
