#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/resources/RuntimeResourceService.h"
#include "resources/IResourceService.h"

namespace Stories::Resources {

// The game's resource service over the framework's: the manifest entries and the
// resource system built over them, reading the bundled data at `dataPath`.
class ResourceService final : public IResourceService {
public:
    ResourceService(std::vector<Vesk::ResourceSystem::ResourceInfo> entries,
                    Vesk::Common::IRoutineProvider& routines, std::filesystem::path dataPath,
                    std::filesystem::path downloadCache =
                        Vesk::ResourceSystem::RuntimeResourceService::DefaultDownloadCache(),
                    Engine::Http::Options http = {});

    // The start-up's way: reads "Resources/manifest" from the bundled data at
    // `dataPath`. A missing manifest raises "Smthg went wrng"; a malformed one
    // raises its reader's message (file:line:col: reason (at /pointer)).
    static std::unique_ptr<ResourceService> FromManifest(
        Vesk::Common::IRoutineProvider& routines, std::filesystem::path dataPath,
        std::filesystem::path downloadCache =
            Vesk::ResourceSystem::RuntimeResourceService::DefaultDownloadCache(),
        Engine::Http::Options http = {});

    std::optional<Vesk::ResourceSystem::ResourceInfo> GetResourceInfo(
        std::string_view assetName) override;
    std::shared_ptr<Vesk::ResourceSystem::SceneRequest> LoadSceneData(
        std::string_view sceneName) override;
    void ReleaseSceneContainers() override;
    std::shared_ptr<void> GetErased(std::string_view path,
                                    const Vesk::ResourceSystem::AssetType& type) override;
    std::shared_ptr<Vesk::ResourceSystem::ResourceRequestBase> LoadAssetErased(
        std::string_view assetName, const Vesk::ResourceSystem::AssetType& type) override;

    const std::vector<Vesk::ResourceSystem::ResourceInfo>& Entries() const { return _entries; }
    Vesk::ResourceSystem::RuntimeResourceService& Runtime() { return _runtime; }
    const std::filesystem::path& DataPath() const { return _dataPath; }

    // Pictures got from now on read only their header and decode their pixels
    // when something reads them: for a run that draws nothing.
    void SetPicturesOnDemand(bool onDemand) {
        _picturesOnDemand = onDemand;
        _runtime.SetPicturesOnDemand(onDemand);
    }

private:
    std::vector<Vesk::ResourceSystem::ResourceInfo> _entries;
    std::filesystem::path _dataPath;
    bool _picturesOnDemand = false;
    Vesk::ResourceSystem::RuntimeResourceService _runtime;
};

}  // namespace Stories::Resources
