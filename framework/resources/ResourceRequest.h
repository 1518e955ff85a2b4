#pragma once

// Requests for assets and scenes, returned at once and filled in over later
// frames, and the description of an asset type that lets one loader serve every
// type (text, sprites, templates, clips).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/common/Observable.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace Vesk::ResourceSystem {

// What every request reports, whatever the asset type.
class ResourceRequestBase {
public:
    virtual ~ResourceRequestBase() = default;
    // 0 to 1.
    Common::ObservableProperty<float>& Progress() { return _progress; }
    Common::ObservableProperty<bool>& IsDone() { return _isDone; }
    // The fault of a container fetch; empty when none (other requests leave it empty).
    Common::ObservableProperty<std::string>& Error() { return _error; }

    // Sets `Asset` from an untyped pointer of the request's own type.
    virtual void SetAssetErased(std::shared_ptr<void> asset) = 0;
    virtual bool HasAsset() const = 0;

private:
    Common::ObservableProperty<float> _progress{0.0f};
    Common::ObservableProperty<bool> _isDone{false};
    Common::ObservableProperty<std::string> _error;
};

// A request for one asset of type T. `Asset` is empty until loaded, and stays
// empty when the asset could not be had.
template <class T>
class IResourceRequest : public ResourceRequestBase {
public:
    Common::ObservableProperty<std::shared_ptr<T>>& Asset() { return _asset; }
    void SetAssetErased(std::shared_ptr<void> asset) override {
        _asset.SetValue(std::static_pointer_cast<T>(std::move(asset)));
    }
    bool HasAsset() const override { return _asset.Value() != nullptr; }

private:
    Common::ObservableProperty<std::shared_ptr<T>> _asset;
};

// A scene that can be loaded by name.
class ISceneData {
public:
    virtual ~ISceneData() = default;
    virtual const std::string& Name() const = 0;
    // Starts loading the scene in `world` (single or additive) and returns the
    // progress handle; null when the world knows no such scene. When the load
    // completes, the scene's completion action (if any) runs.
    virtual Engine::AsyncOperationPtr Load(Engine::World& world, Engine::LoadSceneMode mode) = 0;
};

class Container;

// A scene by name, with an optional action for when its load has completed, and
// the container it comes from (when it does): the container's scene file is
// registered with the world under the scene's name when it is loaded.
class RuntimeSceneData final : public ISceneData {
public:
    explicit RuntimeSceneData(std::string name, std::function<void()> onLoaded = {},
                              std::shared_ptr<Container> container = nullptr);
    // A scene of the bundled data: the template at `templatePath` below `root`,
    // registered with the world under the scene's name when the world has no
    // scene of that name yet.
    static std::shared_ptr<RuntimeSceneData> BuiltIn(std::string name, std::string templatePath,
                                                     std::filesystem::path root);
    const std::string& Name() const override { return _name; }
    Engine::AsyncOperationPtr Load(Engine::World& world, Engine::LoadSceneMode mode) override;

private:
    std::string _name;
    std::function<void()> _onLoaded;
    std::shared_ptr<Container> _container;
    std::function<void()> _releaseHook;
    std::string _templatePath;
    std::filesystem::path _root;
};

// How the bytes of one asset type are found and decoded.
//
// AssetFormat<T> is specialised for each type the game loads:
//   static std::vector<std::string> Extensions();
//   static std::shared_ptr<T> Decode(std::string_view bytes, const std::string& path,
//                                    const SiblingReader& sibling);
// `path` names the asset in messages; `sibling(suffix)` gives the bytes of a file
// beside it (a sprite's settings), or none. Decode raises std::runtime_error
// naming `path` for bytes that are not such an asset.
template <class T>
struct AssetFormat;

using SiblingReader = std::function<std::optional<std::string>(std::string_view path)>;

struct AssetType {
    std::type_index type;
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(std::string_view, const std::string&, const SiblingReader&)>
        decode;
    std::function<std::shared_ptr<ResourceRequestBase>()> makeRequest;
    // For a type whose decoding can wait until it is used (pictures): reads what
    // it needs of the file now and the rest when asked; empty for other types.
    std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::string& path)>
        readOnDemand;

    template <class T>
    static AssetType Of() {
        AssetType type{
            typeid(T),
            AssetFormat<T>::Extensions(),
            [](std::string_view bytes, const std::string& path, const SiblingReader& sibling) {
                return std::static_pointer_cast<void>(AssetFormat<T>::Decode(bytes, path, sibling));
            },
            [] {
                return std::static_pointer_cast<ResourceRequestBase>(
                    std::make_shared<IResourceRequest<T>>());
            },
            {}};
        if constexpr (requires(const std::filesystem::path& file, const std::string& path) {
                          AssetFormat<T>::ReadOnDemand(file, path);
                      }) {
            type.readOnDemand = [](const std::filesystem::path& file, const std::string& path) {
                return std::static_pointer_cast<void>(AssetFormat<T>::ReadOnDemand(file, path));
            };
        }
        return type;
    }
};

using SceneRequest = IResourceRequest<ISceneData>;

}  // namespace Vesk::ResourceSystem
