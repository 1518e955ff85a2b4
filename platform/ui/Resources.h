#pragma once

// Built-in resources: the bundled data folder (Engine::AssetsPath()), addressed by a
// path without extension ("UI/Gallery", "Sprites/Star"). Loaded assets are cached
// by path until UnloadUnused() drops those nobody holds.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/ui/Geometry.h"

struct SDL_Surface;

namespace Engine {

class World;

// Decoded pixels of one picture file (32-bit RGBA), shared by the sprites cut from it.
class Picture {
public:
    explicit Picture(SDL_Surface* surface);  // takes ownership
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const;
    int Height() const;
    SDL_Surface* Surface() const { return _surface; }
    // The same picture in grey (luminance), made on first use.
    SDL_Surface* GreySurface() const;
    std::uint64_t Id() const { return _id; }
    // Straight RGBA of one pixel, (0,0) the top-left corner of the file.
    Color PixelAt(int x, int y) const;

private:
    SDL_Surface* _surface;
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
    static std::shared_ptr<Sprite> Read(const std::filesystem::path& file, const std::string& path);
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

namespace Resources {

// The file for `path` with the first extension that exists, or none. Paths that
// leave the data folder (absolute, or with "..") are refused.
std::optional<std::filesystem::path> Resolve(std::string_view path,
                                             const std::vector<std::string>& extensions);
bool IsSafePath(std::string_view path);

namespace detail {
std::shared_ptr<void> Cached(const std::string& key);
void Store(const std::string& key, std::shared_ptr<void> asset);
}  // namespace detail

// The asset at `path`, or null when there is none. A file that exists but cannot
// be read as the asked type raises std::runtime_error naming the file.
template <class T>
std::shared_ptr<T> Load(std::string_view path) {
    std::string key = std::string(typeid(T).name()) + ":" + std::string(path);
    if (auto cached = detail::Cached(key)) {
        return std::static_pointer_cast<T>(cached);
    }
    auto file = Resolve(path, ResourceTraits<T>::Extensions());
    if (!file) {
        return nullptr;
    }
    auto asset = ResourceTraits<T>::Read(*file, std::string(path));
    detail::Store(key, asset);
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
    StartAsync(
        world,
        [weak, p] {
            if (auto r = weak.lock()) {
                r->SetAsset(Load<T>(p));
            }
        },
        request);
    return request;
}

// Drops cached assets that nobody else holds.
void UnloadUnused();
// Drops the whole cache (tests, or after the data folder changed).
void ClearCache();

}  // namespace Resources
}  // namespace Engine
