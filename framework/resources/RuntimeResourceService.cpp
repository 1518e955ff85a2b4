/*
 * Turns a resource name into a request object by looking up its manifest entry and handing it to
 * the asset or scene loader of its storage kind. The loaders read from bundled folders, downloaded
 * containers or embedded containers, and fill the request in, some of them from routines that run
 * over later frames. They share one context holding the paths, the HTTP options and the list of
 * open containers; container routines hold a share of it, so it can outlive the service. Requests
 * get their result before IsDone turns true, so observers of IsDone can read it. A scene request
 * yields only a description: the world builds the scene when Load is called on it, and a scene's
 * container is released once that load completes.
 */
#include "framework/resources/RuntimeResourceService.h"

#include <algorithm>
#include <stdexcept>

#include "framework/resources/AssetFormats.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace Vesk::ResourceSystem {

namespace fs = std::filesystem;

// ---- OpenContainers ------------------------------------------------------------

ContainerPtr OpenContainers::FindByName(std::string_view name) const {
    // The name is the one given when the container was opened: the full address for a download,
    // the joined file path for an embedded container. The match is exact, so two spellings of one
    // path count as two containers.
    for (const auto& c : _open) {
        if (c->Name() == name) {
            return c;
        }
    }
    return nullptr;
}

// Searches in the order the containers were opened, so when two hold an asset of this name the one
// opened first wins. The type of the asset plays no part in the match.
ContainerPtr OpenContainers::FindHolding(std::string_view name) const {
    for (const auto& c : _open) {
        if (c->HasAsset(name)) {
            return c;
        }
    }
    return nullptr;
}

// Null and a container already listed are ignored. Duplicates are told by pointer, not by name, so
// one Release is enough however often the same container was added.
void OpenContainers::Add(ContainerPtr container) {
    if (container && std::find(_open.begin(), _open.end(), container) == _open.end()) {
        _open.push_back(std::move(container));
    }
}

// Takes the container off the open list and then runs its release actions. Only the list's share
// is dropped: a routine or scene data still holding the pointer can go on reading. A second call
// finds neither a list entry nor actions and does nothing.
void OpenContainers::Release(const ContainerPtr& container) {
    if (!container) {
        return;
    }
    auto it = std::find(_open.begin(), _open.end(), container);
    if (it != _open.end()) {
        _open.erase(it);
    }
    auto actions = _onRelease.find(container.get());
    if (actions != _onRelease.end()) {
        // The actions are moved out and their map entry erased before the first one runs, so an
        // action may itself call Release or OnRelease for this container without upsetting the
        // loop or running twice.
        auto list = std::move(actions->second);
        _onRelease.erase(actions);
        for (auto& action : list) {
            action();
        }
    }
}

// Actions are kept under the container's address and run in the order they were added, once, at
// the next Release. Registering does not keep the container alive.
void OpenContainers::OnRelease(const ContainerPtr& container, std::function<void()> action) {
    _onRelease[container.get()].push_back(std::move(action));
}

void OpenContainers::ReleaseAll() {
    // Works on a copy because Release erases from the list, which would invalidate the loop's
    // iterators. The copy also keeps the containers alive while their actions run.
    auto open = _open;
    for (auto& c : open) {
        Release(c);
    }
}

// ---- helpers ---------------------------------------------------------------------

namespace {

// Takes asset `name` of `type` out of `container`; null (with a logged message
// naming the container and the asset) when it is missing or unreadable.
std::shared_ptr<void> TakeOut(const Container& container, const std::string& name,
                              const AssetType& type) {
    try {
        auto entry = container.FindAsset(name, type.extensions);
        if (!entry) {
            Engine::Log::Error(container.File().string() + ": no asset \"" + name +
                               "\" of the asked type in the container");
            return nullptr;
        }
        auto bytes = container.Read(*entry);
        std::string origin = container.File().string() + ":" + *entry;
        // Cuts the extension so that siblings can be named by suffix: for the entry "art/Anna.png"
        // the base is "art/Anna", and asking for ".sprite.json" reads "art/Anna.sprite.json".
        std::string base = entry->substr(0, entry->rfind('.'));
        // The container is captured by reference, which holds only while this call lasts. A
        // decoder must use the reader before it returns and not store it.
        SiblingReader sibling = [&container, base](std::string_view suffix) {
            return container.Read(base + std::string(suffix));
        };
        return type.decode(*bytes, origin, sibling);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return nullptr;
    }
}

}  // namespace

// Null has two causes here: no file matches the path and extensions, which is not logged, or the
// file was found but could not be read or decoded, which is. Callers that need a message for the
// first case write their own.
std::shared_ptr<void> ReadBuiltInAsset(const fs::path& root, const std::string& path,
                                       const AssetType& type, bool onDemand) {
    auto file = Engine::Resources::Resolve(root, path, type.extensions);
    if (!file) {
        return nullptr;
    }
    try {
        // Waiting with the decoding takes both the caller's wish and a type that supports it;
        // otherwise the file is read and decoded in full right here.
        if (onDemand && type.readOnDemand) {
            return type.readOnDemand(*file, file->string());
        }
        auto bytes = Engine::ReadFile(*file);
        if (!bytes) {
            throw std::runtime_error(file->string() + ": cannot be read");
        }
        fs::path base = *file;
        base.replace_extension();
        SiblingReader sibling = [base](std::string_view suffix) {
            fs::path p = base;
            // The suffix is appended with += and not with /, which would insert a separator:
            // "art/Anna" and ".sprite.json" must give "art/Anna.sprite.json", not a file inside a
            // folder "art/Anna".
            p += std::string(suffix);
            return Engine::ReadFile(p);
        };
        return type.decode(*bytes, file->string(), sibling);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return nullptr;
    }
}

namespace {

// With the prefix "stages" and the name "Hall" this gives "stages/Hall". An empty prefix adds no
// slash, since "/Hall" would be an absolute path and no longer lie below the data folder.
std::string JoinPrefix(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "/" + name;
}

// Carries the outcome of LoadBundle, whose routine returns no value. Callers test the container:
// when it is null, the load failed and the reason is in the error text.
struct BundleResult {
    ContainerPtr container;
    std::string error;
};

// Opens the container at `url`: one already open under that name at once;
// otherwise the copy in the download cache when it is sound, else a download
// (into the cache, checked before it replaces anything). Progress goes to
// `progress` (0 to 1).
Engine::Routine LoadBundle(LoaderContext* context, std::string url,
                           std::function<void(float)> progress,
                           std::shared_ptr<BundleResult> result) {
    // This way out reports no progress and leaves the container's place in the list alone, so
    // callers set their own progress value after awaiting.
    if (auto open = context->containers.FindByName(url)) {
        result->container = open;
        co_return;
    }
    fs::path cached = context->downloads / CacheFileName(url);
    std::error_code ec;
    // The overload with an error code is used so that a missing or unreachable cache file counts
    // as "not cached" and does not throw out of the routine.
    if (fs::is_regular_file(cached, ec)) {
        try {
            result->container = Container::Open(cached, url);
        } catch (const std::exception& e) {
            // A damaged copy is fetched again; the download replaces it atomically.
            Engine::Log::Warning(std::string(e.what()) + "; fetching it again from " + url);
        }
    }
    if (!result->container) {
        auto transfer = Engine::Http::HttpTransfer::StartToFile(
            url, cached, context->http,
            [](const fs::path& temporary) { return Container::Check(temporary); });
        // Polls once a frame and gives control back in between, so the game keeps running during
        // the download. The progress callback is therefore called on the routine's side, never
        // from the transfer.
        while (!transfer->IsDone()) {
            if (progress) {
                progress(transfer->Progress());
            }
            co_await Engine::NextFrame{};
        }
        const auto& response = transfer->Result();
        if (!response.ok) {
            result->error = response.error;
        } else {
            // The transfer can succeed and the opening still fail, for instance when the file
            // cannot be read back, so this is caught and reported like a failed download.
            try {
                result->container = Container::Open(cached, url);
            } catch (const std::exception& e) {
                result->error = e.what();
            }
        }
    }
    if (progress) {
        progress(1.0f);
    }
    if (result->container) {
        context->containers.Add(result->container);
    }
}

// ---- Local -------------------------------------------------------------------------

class LocalResourceLoader final : public IResourceLoader {
public:
    explicit LocalResourceLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<ResourceRequestBase> Load(const ResourceInfo& info,
                                              const AssetType& type) override {
        auto request = type.makeRequest();
        // Run is static and takes its arguments by value, because they are copied into the
        // routine's frame and are used after this call has returned. It gets no pointer to the
        // context, so it does not depend on the service still being there.
        _context.routines->StartRoutine(Run(_context.builtIn,
                                            JoinPrefix(info.ContainerPath, info.ResourceName), type,
                                            request, _context.picturesOnDemand));
        return request;
    }

private:
    static Engine::Routine Run(fs::path root, std::string path, AssetType type,
                               std::shared_ptr<ResourceRequestBase> request, bool onDemand) {
        // Puts the reading off to a later frame, so that the caller has the request in hand and
        // can observe it before anything changes.
        co_await Engine::NextFrame{};
        auto asset = ReadBuiltInAsset(root, path, type, onDemand);
        if (!asset) {
            Engine::Log::Error("The bundled data has no asset \"" + path + "\" of the asked type");
        }
        // The asset goes in before IsDone, and a missing one still ends the request: it is then
        // done with an empty Asset. Error stays empty, as only the log tells of the failure.
        request->Progress().SetValue(1.0f);
        request->SetAssetErased(std::move(asset));
        request->IsDone().SetValue(true);
    }
    LoaderContext& _context;
};

// Finishes the request before returning it, without a routine. Nothing is read or checked here, so
// a missing template shows only when Load is called on the scene data. Callers must look at
// IsDone's value as well as watch for its change.
class LocalSceneLoader final : public ISceneLoader {
public:
    explicit LocalSceneLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<SceneRequest> Load(const ResourceInfo& info) override {
        auto request = std::make_shared<SceneRequest>();
        request->Progress().SetValue(1.0f);
        request->Asset().SetValue(RuntimeSceneData::BuiltIn(
            info.ResourceName, JoinPrefix(info.ContainerPath, info.ResourceName),
            _context.builtIn));
        request->IsDone().SetValue(true);
        return request;
    }

private:
    LoaderContext& _context;
};

// ---- Bundle (downloaded) -----------------------------------------------------------

class BundleResourceLoader final : public IResourceLoader {
public:
    explicit BundleResourceLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<ResourceRequestBase> Load(const ResourceInfo& info,
                                              const AssetType& type) override {
        auto request = type.makeRequest();
        // The routine gets its own share of the context, since a download can outlast the service
        // that started it.
        _context.routines->StartRoutine(Run(_context.shared_from_this(), info, type, request));
        return request;
    }

private:
    static Engine::Routine Run(std::shared_ptr<LoaderContext> context, ResourceInfo info,
                               AssetType type, std::shared_ptr<ResourceRequestBase> request) {
        auto result = std::make_shared<BundleResult>();
        // The nested routine is made first: temporaries inside a co_await
        // expression are destroyed twice by g++ 12.
        std::function<void(float)> progress = [request](float p) {
            // The fetch takes the first nine tenths of the bar and the decoding the last one: a
            // half-finished download shows as 0.45.
            request->Progress().SetValue(p * 0.9f);
        };
        // LoadBundle gets a bare context pointer. It stays valid because this routine's frame owns
        // a share and waits here until the nested routine has ended.
        Engine::Routine bundle = LoadBundle(context.get(), info.ContainerPath, progress, result);
        co_await std::move(bundle);
        request->Progress().SetValue(0.9f);
        // Error is set before IsDone on both outcomes, so an observer of IsDone can read it to
        // tell a failed fetch from a finished one. On failure Progress stays at 0.9 and Asset
        // empty.
        request->Error().SetValue(result->error);
        if (!result->container) {
            Engine::Log::Error("Error loading bundle:" + result->error);
            request->IsDone().SetValue(true);
            co_return;
        }
        co_await Engine::NextFrame{};
        auto asset = TakeOut(*result->container, info.ResourceName, type);
        request->Progress().SetValue(1.0f);
        request->SetAssetErased(std::move(asset));
        request->IsDone().SetValue(true);
        // The container is let go after this one asset, whatever KeepContainer says in the entry.
        // The file stays in the download cache, so a later load normally reopens it without a new
        // download.
        context->containers.Release(result->container);
    }
    LoaderContext& _context;
};

// Fetches the container but does not look for the scene in it; that happens when Load is called on
// the scene data. On failure Asset stays empty and Error tells why.
class BundleSceneLoader final : public ISceneLoader {
public:
    explicit BundleSceneLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<SceneRequest> Load(const ResourceInfo& info) override {
        auto request = std::make_shared<SceneRequest>();
        _context.routines->StartRoutine(Run(_context.shared_from_this(), info, request));
        return request;
    }

private:
    static Engine::Routine Run(std::shared_ptr<LoaderContext> context, ResourceInfo info,
                               std::shared_ptr<SceneRequest> request) {
        auto result = std::make_shared<BundleResult>();
        // The nested routine is made first: temporaries inside a co_await
        // expression are destroyed twice by g++ 12.
        std::function<void(float)> progress = [request](float p) {
            request->Progress().SetValue(p * 0.9f);
        };
        Engine::Routine bundle = LoadBundle(context.get(), info.ContainerPath, progress, result);
        co_await std::move(bundle);
        request->Progress().SetValue(0.9f);
        request->Error().SetValue(result->error);
        if (result->container) {
            ContainerPtr container = result->container;
            // The container is passed twice for two purposes: the action releases it from the open
            // list when the scene's load has completed, and the last argument lets the scene data
            // find and read the scene file. If the scene is never loaded, that action never runs.
            request->Asset().SetValue(std::make_shared<RuntimeSceneData>(
                info.ResourceName, [context, container] { context->containers.Release(container); },
                container));
        } else {
            Engine::Log::Error("Error loading bundle:" + result->error);
        }
        request->IsDone().SetValue(true);
    }
    LoaderContext& _context;
};

// ---- EmbedBundle (a container file in the bundled data) ----------------------------

// Opens the embedded container at `path`, or the one open under that name. The
// error (logged as "Error loading bundle:...") leaves null.
ContainerPtr OpenEmbedded(LoaderContext& context, const std::string& path) {
    fs::path file = context.embedded / path;
    if (auto open = context.containers.FindByName(file.string())) {
        return open;
    }
    try {
        // Joining an absolute path would replace the data folder and ".." would climb out of it,
        // so the path is checked before a file is opened. The throw lands in the catch below and
        // is logged like an unreadable container.
        if (!IsContainedPath(path)) {
            throw std::runtime_error("\"" + path + "\" leaves the bundled data");
        }
        auto container = Container::Open(file, file.string());
        context.containers.Add(container);
        return container;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("Error loading bundle:") + e.what());
        return nullptr;
    }
}

// Reads and decodes in a single step without waiting for a frame. An asset that cannot be had
// leaves Asset empty, with the reason in the log and not in Error.
class StreamingAssetsResourceLoader final : public IResourceLoader {
public:
    explicit StreamingAssetsResourceLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<ResourceRequestBase> Load(const ResourceInfo& info,
                                              const AssetType& type) override {
        auto request = type.makeRequest();
        _context.routines->StartRoutine(Run(_context.shared_from_this(), info, type, request));
        return request;
    }

private:
    static Engine::Routine Run(std::shared_ptr<LoaderContext> context, ResourceInfo info,
                               AssetType type, std::shared_ptr<ResourceRequestBase> request) {
        // Looks through all open containers first, not just the one named in the entry. With
        // KeepContainer set, the first load of "Anna" opens its container and leaves it open; a
        // second load finds "Anna" here and opens nothing.
        ContainerPtr container = context->containers.FindHolding(info.ResourceName);
        bool opened = false;
        if (!container) {
            container = OpenEmbedded(*context, info.ContainerPath);
            opened = container != nullptr;
        }
        std::shared_ptr<void> asset;
        if (container) {
            asset = TakeOut(*container, info.ResourceName, type);
        }
        // The asset is set before IsDone, so that whoever reads Asset when IsDone
        // changes finds it.
        request->SetAssetErased(std::move(asset));
        request->Progress().SetValue(1.0f);
        request->IsDone().SetValue(true);
        // A container found already holding the asset is left open for whoever opened it;
        // otherwise the entry's KeepContainer decides.
        if (opened && !info.KeepContainer) {
            context->containers.Release(container);
        }
        // Nothing in this function awaits, so this statement is what makes it a coroutine. Without
        // it the function would not compile as one.
        co_return;
    }
    LoaderContext& _context;
};

// Unlike the downloaded case, scene data is set even when the container could not be opened. It
// then has no container and no release action, and its Load succeeds only if the world already
// knows a scene of that name.
class StreamingAssetsSceneLoader final : public ISceneLoader {
public:
    explicit StreamingAssetsSceneLoader(LoaderContext& context) : _context(context) {}
    std::shared_ptr<SceneRequest> Load(const ResourceInfo& info) override {
        auto request = std::make_shared<SceneRequest>();
        _context.routines->StartRoutine(Run(_context.shared_from_this(), info, request));
        return request;
    }

private:
    static Engine::Routine Run(std::shared_ptr<LoaderContext> context, ResourceInfo info,
                               std::shared_ptr<SceneRequest> request) {
        ContainerPtr container = OpenEmbedded(*context, info.ContainerPath);
        Engine::Log::Debug("Loading complete");
        Engine::Log::Debug("Loading scene");
        std::function<void()> release;
        if (container) {
            release = [context, container] { context->containers.Release(container); };
        }
        // The scene data is set before IsDone (see the asset loader above); the
        // container stays open until the scene has loaded.
        request->Asset().SetValue(
            std::make_shared<RuntimeSceneData>(info.ResourceName, release, container));
        request->Progress().SetValue(1.0f);
        request->IsDone().SetValue(true);
        co_return;
    }
    LoaderContext& _context;
};

}  // namespace

// ---- RuntimeResourceService --------------------------------------------------------

std::string CacheFileName(std::string_view url) {
    // The hash covers the whole address, query included, so "a/pack.zip?v=1" and "a/pack.zip?v=2"
    // get separate files though both end in "-pack.zip". Changing the calculation orphans the
    // files already in the cache, as they would be looked up under new names.
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : url) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    // Writes sixteen digits, highest first, with leading zeros kept, so the hash part has a fixed
    // length. The shift must be signed, or the test for zero would never end the loop.
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += kHex[(hash >> shift) & 15];
    }
    std::string_view last = url;
    // The query goes before the last slash is sought, because it may hold slashes itself:
    // "a/pack.zip?from=x/y" must give "pack.zip", not "y".
    if (auto query = last.find_first_of("?#"); query != std::string_view::npos) {
        last = last.substr(0, query);
    }
    if (auto slash = last.rfind('/'); slash != std::string_view::npos) {
        last = last.substr(slash + 1);
    }
    std::string tail;
    for (char c : last) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        // Other characters are dropped, not replaced, so "my%20pack.zip" becomes "my20pack.zip".
        // The tail stops at 64 characters to keep the file name short; it is there for people to
        // read, while the hash tells addresses apart.
        if (plain && tail.size() < 64) {
            tail += c;
        }
    }
    // A tail of dots alone ("..") is no file name of ours.
    if (!tail.empty() && tail.find_first_not_of('.') != std::string::npos) {
        name += "-" + tail;
    }
    return name;
}

fs::path RuntimeResourceService::DefaultDownloadCache() {
    return Engine::PersistentDataPath() / "Bundles";
}

RuntimeResourceService::RuntimeResourceService(const std::vector<ResourceInfo>& entries,
                                               Common::IRoutineProvider& routines,
                                               fs::path embeddedDataPath, fs::path downloadCache,
                                               Engine::Http::Options http)
    : _context(std::make_shared<LoaderContext>()) {
    // Names are the lookup key for assets and scenes alike, so the two cannot share one. The check
    // is repeated here because the entries need not come from ReadManifest.
    for (const auto& entry : entries) {
        if (!_entries.emplace(entry.ResourceName, entry).second) {
            throw std::invalid_argument("The resource name \"" + entry.ResourceName +
                                        "\" is given twice");
        }
    }
    _context->routines = &routines;
    // Both folders are the same path. The copy has to come before the move on the next line, which
    // leaves the parameter empty.
    _context->builtIn = embeddedDataPath;
    _context->embedded = std::move(embeddedDataPath);
    _context->downloads = std::move(downloadCache);
    _context->http = std::move(http);
    // Loaders keep a plain reference to the context, so they must not be used after the service
    // has given it up. A new storage kind needs an entry in both maps, or loading it throws.
    _assetLoaders[ResourceStorageType::Local] = std::make_unique<LocalResourceLoader>(*_context);
    _assetLoaders[ResourceStorageType::Bundle] = std::make_unique<BundleResourceLoader>(*_context);
    _assetLoaders[ResourceStorageType::EmbedBundle] =
        std::make_unique<StreamingAssetsResourceLoader>(*_context);
    _sceneLoaders[ResourceStorageType::Local] = std::make_unique<LocalSceneLoader>(*_context);
    _sceneLoaders[ResourceStorageType::Bundle] = std::make_unique<BundleSceneLoader>(*_context);
    _sceneLoaders[ResourceStorageType::EmbedBundle] =
        std::make_unique<StreamingAssetsSceneLoader>(*_context);
}

// Released explicitly because a routine still under way may hold a share of the context, which
// would otherwise keep the containers listed and their release actions waiting.
RuntimeResourceService::~RuntimeResourceService() {
    _context->containers.ReleaseAll();
}

// The pointer leads into the service's own table and must not be kept beyond the service. Null
// means the name is not in the manifest.
const ResourceInfo* RuntimeResourceService::Find(std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second;
}

const ResourceInfo& RuntimeResourceService::Entry(std::string_view name) const {
    const ResourceInfo* info = Find(name);
    if (!info) {
        throw std::invalid_argument("Unregistered resource " + std::string(name));
    }
    return *info;
}

// An unknown name or a storage without a loader throws at once, before a request exists. Later
// faults, such as a missing file or bad bytes, do not throw here but end in a request with an
// empty Asset. The request's concrete type comes from the given type's makeRequest.
std::shared_ptr<ResourceRequestBase> RuntimeResourceService::LoadAssetErased(
    std::string_view resourceName, const AssetType& type) {
    const ResourceInfo& info = Entry(resourceName);
    auto loader = _assetLoaders.find(info.Storage);
    if (loader == _assetLoaders.end()) {
        throw std::runtime_error(std::string("Assets loader for ") + ToString(info.Storage) +
                                 " was not registered!");
    }
    return loader->second->Load(info, type);
}

std::shared_ptr<SceneRequest> RuntimeResourceService::LoadSceneData(std::string_view sceneName) {
    const ResourceInfo& info = Entry(sceneName);
    auto loader = _sceneLoaders.find(info.Storage);
    if (loader == _sceneLoaders.end()) {
        throw std::runtime_error(std::string("Assets loader for ") + ToString(info.Storage) +
                                 " was not registered!");
    }
    return loader->second->Load(info);
}

// ---- RuntimeSceneData ----------------------------------------------------------------

namespace {
// Marks a world alive: a container released after its world is gone must not
// touch that world's cache.
struct WorldAlive {
    // The flag is shared so that it can be read after the struct is gone. Take a copy of this
    // pointer and never of the struct: a copy's destructor would mark a living world as dead.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    ~WorldAlive() { *alive = false; }
};
}  // namespace

RuntimeSceneData::RuntimeSceneData(std::string name, std::function<void()> onLoaded,
                                   std::shared_ptr<Container> container)
    : _name(std::move(name)), _onLoaded(std::move(onLoaded)), _container(std::move(container)) {}

// Leaves the container null; the template path is what tells Load to treat this as a scene of the
// bundled data.
std::shared_ptr<RuntimeSceneData> RuntimeSceneData::BuiltIn(std::string name,
                                                            std::string templatePath,
                                                            fs::path root) {
    auto data = std::make_shared<RuntimeSceneData>(std::move(name));
    data->_templatePath = std::move(templatePath);
    data->_root = std::move(root);
    return data;
}

// Makes the scene known to the world where needed, then starts the load by name. A container's
// scene is registered on each call, a bundled one only if the name is free, and in other cases the
// world must know the scene already.
Engine::AsyncOperationPtr RuntimeSceneData::Load(Engine::World& world, Engine::LoadSceneMode mode) {
    if (!_container && !_templatePath.empty() && !world.HasScene(_name) &&
        Engine::Resources::Resolve(_root, _templatePath, {".json"})) {
        // The callback captures copies and not this object, because the world keeps it and may run
        // it after the scene data has been destroyed.
        std::string path = _templatePath;
        fs::path root = _root;
        world.RegisterScene(_name, [path, root](Engine::World& w, Engine::Scene& scene) {
            auto source = std::static_pointer_cast<Engine::Template>(
                ReadBuiltInAsset(root, path, AssetType::Of<Engine::Template>()));
            if (!source) {
                throw std::runtime_error("The bundled data has no stage template \"" + path + "\"");
            }
            // What the stage loads is let go with it.
            auto noting = Engine::ResourceCache::Of(w).NoteAssetsOf(scene.Name());
            Engine::InstantiateAll(w, *source, nullptr);
        });
    }
    if (_container) {
        if (auto entry = _container->FindScene(_name)) {
            // The world holds the callback for as long as the scene stays registered, so a strong
            // pointer here would keep the container in memory after its release. During a normal
            // load the completion action holds the container, so the lock succeeds.
            std::weak_ptr<Container> weak = _container;
            std::string scene = *entry;
            world.RegisterScene(_name, [weak, scene](Engine::World& w, Engine::Scene& loading) {
                auto container = weak.lock();
                if (!container) {
                    throw std::runtime_error("the container of scene \"" + scene +
                                             "\" was released before the scene loaded");
                }
                // Every asset of the container is available to the scene by its
                // path, until the container is released.
                auto& cache = Engine::ResourceCache::Of(w);
                // The cache is filled before the scene is built, since its objects look their
                // assets up there by path. A name with both a .png and a .json is stored as a
                // sprite only; a .json is stored as text and, if it parses, as a template too.
                for (const auto& name : container->AssetNames()) {
                    if (auto sprite = container->FindAsset(name, {".png"})) {
                        auto bytes = container->Read(*sprite);
                        auto settings = container->Read(name + ".sprite.json");
                        cache.Store<Engine::Sprite>(
                            name, Engine::ResourceTraits<Engine::Sprite>::Decode(
                                      *bytes, name, settings ? &*settings : nullptr,
                                      container->File().string() + ":" + *sprite,
                                      cache.PicturesOnDemand()));
                    } else if (auto json = container->FindAsset(name, {".json"})) {
                        auto bytes = container->Read(*json);
                        cache.Store<Engine::TextAsset>(
                            name, std::make_shared<Engine::TextAsset>(name, *bytes));
                        try {
                            cache.Store<Engine::Template>(
                                name, Engine::Template::Parse(
                                          *bytes, container->File().string() + ":" + *json));
                        } catch (const std::exception&) {
                            // A text asset that is no template.
                        }
                    }
                }
                auto text = container->Read(scene);
                auto source =
                    Engine::Template::Parse(*text, container->File().string() + ":" + scene);
                auto noting = cache.NoteAssetsOf(loading.Name());
                Engine::InstantiateAll(w, *source, nullptr);
            });
            // Copies the flag out of the world's service, so the hook can test it before it
            // touches the bare world pointer.
            auto alive = world.Service<WorldAlive>().alive;
            Engine::World* target = &world;
            // The hook takes the list of names and not the container, so it adds no owner that
            // would hold the container open.
            std::vector<std::string> names = _container->AssetNames();
            // Dropped from the cache with the container.
            _releaseHook = [alive, target, names] {
                if (!*alive) {
                    return;
                }
                auto& cache = Engine::ResourceCache::Of(*target);
                // Which type a name was stored under is not recorded, so each name is erased under
                // all three.
                for (const auto& n : names) {
                    cache.Erase<Engine::Sprite>(n);
                    cache.Erase<Engine::TextAsset>(n);
                    cache.Erase<Engine::Template>(n);
                }
            };
        }
    }
    // Reached without a registered scene when the template file is missing, the container has no
    // such scene or there is no source at all. The completion action is then not attached, so a
    // container meant to be released by it stays open.
    if (!world.HasScene(_name)) {
        return nullptr;
    }
    auto operation = world.LoadSceneAsync(_name, mode);
    // Copied to locals because the operation can complete after this object is gone. The captured
    // action also keeps its container alive until then.
    auto onLoaded = _onLoaded;
    auto hook = _releaseHook;
    operation->OnCompleted([onLoaded, hook] {
        // The cache entries go first and the container's release action after them, so the assets
        // are dropped while the container is still listed as open.
        if (hook) {
            hook();
        }
        if (onLoaded) {
            onLoaded();
        }
    });
    return operation;
}

}  // namespace Vesk::ResourceSystem
