#pragma once

// The game's resource service. Text assets, the audio manifest and clips, the
// configuration and other data files of the bundled data go through `Get`;
// character and avatar templates through `LoadAssetAsync`; story scenes through
// `LoadSceneData`.
//
//   services.Resources().Get<Engine::TextAsset>("Config/config", [&](auto text) {
//       if (text) { ... text->Text() ... }     // null when the bundled data lacks it
//   });
//   auto request = services.Resources().LoadAssetAsync<Engine::Template>("Anna");
//   auto token = request->Asset().Subscribe([](const auto& t) { if (t) { ... } });

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/resources/AssetFormats.h"
#include "framework/resources/ResourceInfo.h"
#include "framework/resources/ResourceRequest.h"

namespace Stories {

class IResourceService {
public:
    virtual ~IResourceService() = default;

    // Loads the asset at `path` (without extension) from the bundled data at once
    // and calls `callback` with it, before returning; null when the bundled data
    // has no such asset or it cannot be read as T (the fault is logged). The
    // service keeps nothing of it.
    template <class T>
    void Get(std::string_view path, const std::function<void(std::shared_ptr<T>)>& callback) {
        auto asset =
            std::static_pointer_cast<T>(GetErased(path, Vesk::ResourceSystem::AssetType::Of<T>()));
        callback(std::move(asset));
    }

    // The manifest entry named `assetName`; none (logged as an error) when absent.
    virtual std::optional<Vesk::ResourceSystem::ResourceInfo> GetResourceInfo(
        std::string_view assetName) = 0;

    // A request for the manifest's asset `assetName`, already begun. Raises
    // std::invalid_argument "Unregistered resource <name>" for a name the manifest
    // lacks.
    template <class T>
    std::shared_ptr<Vesk::ResourceSystem::IResourceRequest<T>> LoadAssetAsync(
        std::string_view assetName) {
        return std::static_pointer_cast<Vesk::ResourceSystem::IResourceRequest<T>>(
            LoadAssetErased(assetName, Vesk::ResourceSystem::AssetType::Of<T>()));
    }

    // A request for the manifest's scene `sceneName`, as LoadAssetAsync.
    virtual std::shared_ptr<Vesk::ResourceSystem::SceneRequest> LoadSceneData(
        std::string_view sceneName) = 0;

    // Releases, with everything loaded from them, the open containers of which
    // every asset name contains "Scene" (a container of scenes alone counts):
    // called before stage scenes are unloaded.
    virtual void ReleaseSceneContainers() {}

    // The untyped forms behind Get and LoadAssetAsync.
    virtual std::shared_ptr<void> GetErased(std::string_view path,
                                            const Vesk::ResourceSystem::AssetType& type) = 0;
    virtual std::shared_ptr<Vesk::ResourceSystem::ResourceRequestBase> LoadAssetErased(
        std::string_view assetName, const Vesk::ResourceSystem::AssetType& type) = 0;
};

}  // namespace Stories
