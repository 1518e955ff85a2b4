#pragma once

// Built-in resources: the bundled data folder (Engine::AssetsPath(), or a folder
// set for one world), addressed by a path without extension ("UI/Gallery",
// "Sprites/Star"). Each world caches what it loaded by type and path until
// UnloadUnused() drops those nobody holds.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/ui/Geometry.h"

struct SDL_Surface;

namespace Engine {

class World;

// Decoded pixels of one picture file (32-bit RGBA), shared by the sprites cut from it.
class Picture : public std::enable_shared_from_this<Picture> {
public:
    explicit Picture(SDL_Surface* surface);  // takes ownership
    // A picture of `width` x `height` (as its file's header says) whose pixels
    // are decoded by `decode` when they are first asked for; a decode that fails
    // is logged and leaves the picture transparent.
    Picture(int width, int height, std::function<SDL_Surface*()> decode);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    // The pixels, decoded now when they were left for later.
    SDL_Surface* Surface() const;
    bool Decoded() const { return _surface != nullptr; }
    // The same picture in grey (luminance), made on first use.
    SDL_Surface* GreySurface() const;
    std::uint64_t Id() const { return _id; }
    // Straight RGBA of one pixel, (0,0) the top-left corner of the file.
    Color PixelAt(int x, int y) const;

private:
    mutable SDL_Surface* _surface;
    mutable std::function<SDL_Surface*()> _decode;
    int _width = 0;
    int _height = 0;
    mutable SDL_Surface* _grey = nullptr;
    std::uint64_t _id;
};

// A sprite: a rectangle of a picture with a pivot, slicing borders and a scale.
class Sprite {
public:
    Sprite(std::string name, std::shared_ptr<Picture> picture);

    const std::string& Name() const { return _name; }
    const Picture& GetPicture() const { return *_picture; }
    const std::shared_ptr<Picture>& PicturePtr() const { return _picture; }
    // Pixel rectangle in the picture, origin bottom-left.
    Rect PixelRect() const { return _rect; }
    Vector2 Pivot() const { return _pivot; }  // 0..1 in the sprite rectangle
    // Nine-slice borders in pixels: left, bottom, right, top.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool Empty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    };
    const Border& GetBorder() const { return _border; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // Size in units (UI units or stage units): pixels / pixels per unit.
    Vector2 Size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }

    // For sliced drawing: the colour of the part inside the borders when every pixel
    // there is the same and opaque (it can then be filled instead of blended).
    std::optional<Color> UniformCentre() const;

    void SetPivot(Vector2 pivot) { _pivot = pivot; }
    void SetBorder(Border border) {
        _border = border;
        _centreKnown = false;
    }
    void SetPixelsPerUnit(float ppu) { _pixelsPerUnit = ppu > 0 ? ppu : 1; }
    void SetPixelRect(Rect rect) { _rect = rect; }

private:
    std::string _name;
    std::shared_ptr<Picture> _picture;
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    Border _border;
    float _pixelsPerUnit = 1;
    mutable bool _centreKnown = false;
    mutable std::optional<Color> _centre;
};

// A text file of the bundled data (.json, .txt, .bytes).
class TextAsset {
public:
    TextAsset(std::string name, std::string text)
        : _name(std::move(name)), _text(std::move(text)) {}
    const std::string& Name() const { return _name; }
    const std::string& Text() const { return _text; }

private:
    std::string _name;
    std::string _text;
};

// How each asset type is found and read. Specialised next to each asset type.
template <class T>
struct ResourceTraits;

template <>
struct ResourceTraits<TextAsset> {
    static std::vector<std::string> Extensions() { return {".json", ".txt", ".bytes"}; }
    static std::shared_ptr<TextAsset> Read(const std::filesystem::path& file,
                                           const std::string& path);
};

template <>
struct ResourceTraits<Sprite> {
    static std::vector<std::string> Extensions() { return {".png"}; }
    // A sidecar "<name>.sprite.json" may set "pivot", "border" and "pixelsPerUnit".
    // `onDemand`: only the file's header is read now (a file that is no picture
    // is refused as before), its pixels when something first needs them.
    static std::shared_ptr<Sprite> Read(const std::filesystem::path& file, const std::string& path,
                                        bool onDemand = false);
    // The same from a picture file's bytes (taken out of a container), with the
    // sidecar's text when there is one; `origin` names it in messages.
    // `onDemand` as for Read: the bytes are then kept (compressed) until decoded.
    static std::shared_ptr<Sprite> Decode(std::string_view bytes, const std::string& path,
                                          const std::string* sidecar, const std::string& origin,
                                          bool onDemand = false);
};

// The outcome of an asynchronous load; done in a later frame.
template <class T>
class ResourceRequest : public AsyncOperation {
public:
    const std::shared_ptr<T>& Asset() const { return _asset; }
    void SetAsset(std::shared_ptr<T> asset) { _asset = std::move(asset); }

private:
    std::shared_ptr<T> _asset;
};

// The assets one world has loaded, by type and path, and the data folder they
// are read from. A service of the world: two worlds load and cache apart.
class ResourceCache {
public:
    // The world's cache also lets go of a scene's assets when it is unloaded (see
    // NoteAssetsOf).
    explicit ResourceCache(World& world);
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    static ResourceCache& Of(World& world);

    // The data folder: the one set for this world, else the process's AssetsPath().
    std::filesystem::path Root() const;
    void SetRoot(std::filesystem::path root) { _root = std::move(root); }

    template <class T>
    std::shared_ptr<T> Find(std::string_view path) const {
        return std::static_pointer_cast<T>(FindErased(typeid(T), path));
    }
    template <class T>
    void Store(std::string_view path, std::shared_ptr<T> asset) {
        StoreErased(typeid(T), path, std::move(asset));
    }
    // Forgets one asset (the container it came from was released).
    template <class T>
    void Erase(std::string_view path) {
        EraseErased(typeid(T), path);
    }
    // Drops the assets nobody else holds.
    void UnloadUnused();
    void Clear() { _assets.clear(); }
    std::size_t Count() const { return _assets.size(); }

    // Pictures read from now on keep their pixels undecoded until something
    // needs them (drawing, a pixel read): for a world that draws nothing, where
    // decoding every stage's pictures is most of what loading it costs.
    void SetPicturesOnDemand(bool onDemand) { _picturesOnDemand = onDemand; }
    bool PicturesOnDemand() const { return _picturesOnDemand; }

    // While the returned token lives, every asset found or stored is noted as
    // one scene `scene` uses (its building: the stage template's objects and
    // what they load). When that scene is unloaded, the noted assets that
    // nobody holds once its objects are freed (the frame after) are dropped, so
    // that a long run keeps no stage it has left; one still held stays cached.
    class Noting {
    public:
        Noting(Noting&& other) noexcept
            : _cache(std::exchange(other._cache, nullptr)), _previous(std::move(other._previous)) {}
        Noting& operator=(Noting&&) = delete;
        ~Noting();

    private:
        friend class ResourceCache;
        Noting(ResourceCache& cache, std::optional<std::string> previous)
            : _cache(&cache), _previous(std::move(previous)) {}
        ResourceCache* _cache;
        std::optional<std::string> _previous;
    };
    [[nodiscard]] Noting NoteAssetsOf(std::string scene);
    // The assets noted for `scene` (loaded now or waiting to be let go).
    std::size_t NotedCount(std::string_view scene) const;

private:
    struct Key {
        std::type_index type;
        std::string path;
    };
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.type != b.type ? a.type < b.type
                                    : std::string_view(a.path) < std::string_view(b.path);
        }
    };
    struct KeyView {
        std::type_index type;
        std::string_view path;
    };
    std::shared_ptr<void> FindErased(std::type_index type, std::string_view path) const;
    void StoreErased(std::type_index type, std::string_view path, std::shared_ptr<void> asset);
    void EraseErased(std::type_index type, std::string_view path);

    void Note(std::type_index type, std::string_view path) const;
    // Drops the assets of the scenes unloaded that nobody else holds.
    void ReleaseUnloaded();

    std::optional<std::filesystem::path> _root;
    std::map<Key, std::shared_ptr<void>, KeyLess> _assets;
    bool _picturesOnDemand = false;
    std::optional<std::string> _noting;  // the scene being built
    mutable std::map<std::string, std::set<Key, KeyLess>, std::less<>> _sceneAssets;
    // Of scenes unloaded: their objects are freed at the end of the frame that
    // unloaded them, or of the next one when that was outside a frame.
    std::vector<Key> _releasing;
    std::vector<Key> _stillHeld;  // tried once
    Subscription _sceneUnloaded;
    Subscription _beforeUpdate;
};

namespace Resources {

// What the header reader takes from a picture file, and the largest picture it
// lets through: a file past them is no honest picture of this game.
struct PngHeaderLimits {
    static constexpr std::size_t HeaderBytes = 33;  // signature, then the IHDR chunk
    static constexpr std::uint32_t MaxSide = 1u << 14;
    static constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 26;  // 256 MiB decoded
};

// The width and height the first bytes of a PNG file give: its signature, then
// a sound IHDR chunk (length, fields of allowed values, CRC). None when the bytes
// do not begin so (the file is then left to the decoder, which names its fault);
// a picture larger than the limits raises std::runtime_error naming `origin`.
std::optional<std::pair<int, int>> PngSize(std::string_view bytes, const std::string& origin);

// The file for `path` below `root` with the first extension that exists, or none.
// Paths that leave the data folder (absolute, or with "..") are refused.
std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                             std::string_view path,
                                             const std::vector<std::string>& extensions);
bool IsSafePath(std::string_view path);

// The asset at `path` in the data folder `root`, read afresh (nothing cached), or
// null when there is none. A file that exists but cannot be read as the asked
// type raises std::runtime_error naming the file.
template <class T>
std::shared_ptr<T> Read(const std::filesystem::path& root, std::string_view path) {
    auto file = Resolve(root, path, ResourceTraits<T>::Extensions());
    if (!file) {
        return nullptr;
    }
    return ResourceTraits<T>::Read(*file, std::string(path));
}

// The asset at `path` in the world's data folder, cached by the world; as Read.
template <class T>
std::shared_ptr<T> Load(World& world, std::string_view path) {
    auto& cache = ResourceCache::Of(world);
    if (auto cached = cache.Find<T>(path)) {
        return cached;
    }
    std::shared_ptr<T> asset;
    if constexpr (std::is_same_v<T, Sprite>) {
        if (auto file = Resolve(cache.Root(), path, ResourceTraits<Sprite>::Extensions())) {
            asset =
                ResourceTraits<Sprite>::Read(*file, std::string(path), cache.PicturesOnDemand());
        }
    } else {
        asset = Read<T>(cache.Root(), path);
    }
    cache.Store<T>(path, asset);
    return asset;
}

// Starts a routine on the world's scheduler that loads the asset in the next frame
// and completes the request. An error while loading is logged; the request then
// completes without an asset.
void StartAsync(World& world, std::function<void()> load, std::shared_ptr<AsyncOperation> op);

template <class T>
std::shared_ptr<ResourceRequest<T>> LoadAsync(World& world, std::string_view path) {
    auto request = std::make_shared<ResourceRequest<T>>();
    std::string p(path);
    std::weak_ptr<ResourceRequest<T>> weak = request;
    World* w = &world;
    StartAsync(
        world,
        [weak, p, w] {
            if (auto r = weak.lock()) {
                r->SetAsset(Load<T>(*w, p));
            }
        },
        request);
    return request;
}

// Drops the world's cached assets that nobody else holds.
void UnloadUnused(World& world);
// Drops the world's whole cache (tests, or after the data folder changed).
void ClearCache(World& world);

}  // namespace Resources
}  // namespace Engine
