#pragma once

// The resource system: named assets and scenes, found through the manifest and
// loaded by the loader of their storage.
//
//   Local        the bundled data, `ContainerPath` a folder prefix;
//   Bundle       a container fetched from the web address `ContainerPath`, kept in
//                the download cache (downloaded once, replaced atomically, checked
//                to be a sound container before it is used);
//   EmbedBundle  a container file at `ContainerPath` in the bundled data, kept open
//                after use when `KeepContainer`.
//
// Requests are returned at once and filled in by routines on the routine provider
// over the following frames; all of it runs on the main thread (a download runs
// on its own thread and is polled each frame).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/common/Interfaces.h"
#include "framework/resources/Container.h"
#include "framework/resources/ResourceInfo.h"
#include "framework/resources/ResourceRequest.h"
#include "platform/core/Http.h"

namespace Vesk::ResourceSystem {

// The containers open now, in the order they were opened. Releasing one runs
// the actions registered for it (dropping what was made available from it).
class OpenContainers {
public:
    ContainerPtr FindByName(std::string_view name) const;
    // The first open container that holds asset `name`.
    ContainerPtr FindHolding(std::string_view name) const;
    void Add(ContainerPtr container);
    // Closes `container` (when open) with everything loaded from it.
    void Release(const ContainerPtr& container);
    // Runs `action` when `container` is released.
    void OnRelease(const ContainerPtr& container, std::function<void()> action);
    const std::vector<ContainerPtr>& All() const { return _open; }
    void ReleaseAll();

private:
    std::vector<ContainerPtr> _open;
    std::map<const Container*, std::vector<std::function<void()>>> _onRelease;
};

// Shared by the loaders and the routines they start: a routine still running when
// the service is dropped keeps it.
struct LoaderContext : std::enable_shared_from_this<LoaderContext> {
    Common::IRoutineProvider* routines = nullptr;
    std::filesystem::path builtIn;    // the bundled data (Local)
    std::filesystem::path embedded;   // the embedded data folder (EmbedBundle)
    std::filesystem::path downloads;  // the download cache (Bundle)
    Engine::Http::Options http;       // timeouts of downloads
    OpenContainers containers;
    bool picturesOnDemand = false;  // bundled pictures decode when first used
};

// Loads one storage's assets.
class IResourceLoader {
public:
    virtual ~IResourceLoader() = default;
    // A request that has already begun.
    virtual std::shared_ptr<ResourceRequestBase> Load(const ResourceInfo& info,
                                                      const AssetType& type) = 0;
};

class ISceneLoader {
public:
    virtual ~ISceneLoader() = default;
    virtual std::shared_ptr<SceneRequest> Load(const ResourceInfo& info) = 0;
};

class IResourceService {
public:
    virtual ~IResourceService() = default;
    template <class T>
    std::shared_ptr<IResourceRequest<T>> LoadAsset(std::string_view resourceName) {
        return std::static_pointer_cast<IResourceRequest<T>>(
            LoadAssetErased(resourceName, AssetType::Of<T>()));
    }
    virtual std::shared_ptr<ResourceRequestBase> LoadAssetErased(std::string_view resourceName,
                                                                 const AssetType& type) = 0;
    virtual std::shared_ptr<SceneRequest> LoadSceneData(std::string_view sceneName) = 0;
};

class RuntimeResourceService final : public IResourceService {
public:
    // Fails with std::invalid_argument when a resource name is given twice.
    RuntimeResourceService(const std::vector<ResourceInfo>& entries,
                           Common::IRoutineProvider& routines,
                           std::filesystem::path embeddedDataPath,
                           std::filesystem::path downloadCache = DefaultDownloadCache(),
                           Engine::Http::Options http = {});
    ~RuntimeResourceService() override;

    // "<persistent data>/Bundles".
    static std::filesystem::path DefaultDownloadCache();

    // Raises std::invalid_argument "Unregistered resource <name>" for a name the
    // manifest lacks, std::runtime_error "Assets loader for <storage> was not
    // registered!" for a storage without a loader.
    std::shared_ptr<ResourceRequestBase> LoadAssetErased(std::string_view resourceName,
                                                         const AssetType& type) override;
    std::shared_ptr<SceneRequest> LoadSceneData(std::string_view sceneName) override;

    OpenContainers& Containers() { return _context->containers; }
    // Pictures of the bundled data loaded from now on read their header alone and
    // decode their pixels when something reads them (a run that draws nothing).
    void SetPicturesOnDemand(bool onDemand) { _context->picturesOnDemand = onDemand; }
    const ResourceInfo* Find(std::string_view name) const;

private:
    const ResourceInfo& Entry(std::string_view name) const;

    std::shared_ptr<LoaderContext> _context;
    std::map<std::string, ResourceInfo, std::less<>> _entries;
    std::map<ResourceStorageType, std::unique_ptr<IResourceLoader>> _assetLoaders;
    std::map<ResourceStorageType, std::unique_ptr<ISceneLoader>> _sceneLoaders;
};

// The asset at `path` (without extension) in the bundled data at `root`, read and
// decoded now; null when there is none, or when the file is not such an asset
// (that fault is logged, naming the file). Paths that leave `root` find nothing.
// `onDemand`: a type that can wait (pictures) reads its header now and decodes
// when first used; a file that is no such asset at all is still refused now.
std::shared_ptr<void> ReadBuiltInAsset(const std::filesystem::path& root, const std::string& path,
                                       const AssetType& type, bool onDemand = false);

// The file name a container from `url` is cached under: a hash of the address and
// its last part reduced to letters, digits, '-', '_' and '.', so it always stays
// inside the cache folder.
std::string CacheFileName(std::string_view url);

}  // namespace Vesk::ResourceSystem
