/*
 * Turns files below a data folder into sprites and texts and keeps them in a cache per world. A
 * path is checked, resolved to a file by extension and handed to the trait of the asked type; for
 * a sprite the PNG header is checked first, the pixels are decoded now or left to a closure inside
 * the picture, and a JSON sidecar may then adjust the sprite. Whatever is found in or stored to
 * the cache while a scene is being noted is recorded for that scene. After the scene unloads, the
 * recorded assets are tried for release at the start of later frames, once its objects are gone.
 * Asynchronous loads take the same path from a routine one frame later.
 */
#include "platform/ui/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
// Both Picture constructors draw from this counter. It is atomic, so pictures made on different
// threads still get different ids.
std::atomic<std::uint64_t> g_nextPictureId{1};

// A sprite's sidecar holds a few numbers: anything larger is no honest file.
constexpr std::size_t kMaxSidecarBytes = std::size_t{1} << 20;

// A number a float holds.
float ReadFloat(const JsonCursor& at) {
    double d = at.Number();
    // Written as a negated "<=" so that a NaN, which fails every comparison, is refused along with
    // the infinities and values too large to convert.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        at.Fail("the number is beyond the range of a float");
    }
    return static_cast<float>(d);
}

// `count` numbers in a list.
std::array<float, 4> ReadFloats(const JsonCursor& at, std::size_t count, const char* what) {
    // The result has room for four floats, so `count` must not exceed 4; with 2, the last two stay
    // 0.
    if (!at->IsArray() || at->Size() != count) {
        at.Fail(std::string("expected ") + what);
    }
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = ReadFloat(at.Item(i));
    }
    return out;
}

// The sidecar of a picture: {"pivot": [x, y], "pixelsPerUnit": n, "border":
// [left, bottom, right, top]}, each optional.
void ReadSpriteSidecar(Sprite& sprite, std::string_view text, const std::string& origin) {
    JsonLimits limits;
    limits.maxBytes = kMaxSidecarBytes;
    JsonDocument document = JsonDocument::Parse(text, origin, limits);
    JsonCursor root(document.root, document.Source());
    root.Object();
    if (auto* pivot = root.Find("pivot")) {
        auto p = ReadFloats(root.Member("pivot", *pivot), 2, "a pair of numbers");
        sprite.SetPivot({p[0], p[1]});
    }
    // A pixelsPerUnit that is not a number is passed over and the sprite keeps its scale, while a
    // pivot or border of the wrong shape is reported as an error.
    if (auto* ppu = root.Find("pixelsPerUnit"); ppu && ppu->IsNumber()) {
        JsonCursor at = root.Member("pixelsPerUnit", *ppu);
        float value = ReadFloat(at);
        if (!(value > 0)) {
            at.Fail("pixels per unit are more than 0");
        }
        sprite.SetPixelsPerUnit(value);
    }
    if (auto* border = root.Find("border")) {
        auto b = ReadFloats(root.Member("border", *border), 4, "four numbers");
        Sprite::Border out;
        out.left = b[0];
        out.bottom = b[1];
        out.right = b[2];
        out.top = b[3];
        sprite.SetBorder(out);
    }
}
// The first bytes of the file (as many as a PNG header takes), or none when it
// cannot be opened.
std::optional<std::string> ReadHeader(const fs::path& file) {
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    if (!in) {
        return std::nullopt;
    }
    std::string header(Resources::PngHeaderLimits::HeaderBytes, '\0');
    // A file shorter than a header gives a shorter string, not one padded with zeros, so the
    // length check in PngSize turns it down.
    header.resize(std::fread(header.data(), 1, header.size(), in));
    std::fclose(in);
    return header;
}

// Reads four bytes, most significant first: 00 00 01 00 gives 256. The caller must have checked
// that at + 3 lies within `bytes`. The cast to unsigned char keeps a byte of 0x80 or more from
// becoming negative.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return std::uint32_t{static_cast<unsigned char>(bytes[at + i])};
    };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// The CRC a PNG chunk ends with (ISO 3309, as zlib's crc32).
std::uint32_t Crc32(std::string_view bytes) {
    // Built on the first call and kept: entry n is the remainder of the single byte n, so the loop
    // below handles a byte per step instead of a bit.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// The pixels of a picture whose header was read: decoded from `decode`, with
// the header's size. A picture that is no PNG (no header) is decoded now.
std::shared_ptr<Picture> PictureOf(std::optional<std::pair<int, int>> size,
                                   std::function<SDL_Surface*()> decode) {
    // Only a known size allows decoding to wait, because a sprite takes its rectangle from the
    // picture's width and height at once. The choice also decides where a failure shows: decoding
    // here throws to the caller, decoding later is logged by Picture::Surface.
    if (size) {
        return std::make_shared<Picture>(size->first, size->second, std::move(decode));
    }
    return std::make_shared<Picture>(decode());
}

}  // namespace

// ---- Picture ----------------------------------------------------------------

Picture::Picture(SDL_Surface* surface)
    : _surface(surface), _width(surface->w), _height(surface->h), _id(g_nextPictureId++) {}

// Holds no pixels yet: Decoded() stays false until Surface() is first called, directly or through
// PixelAt or GreySurface.
Picture::Picture(int width, int height, std::function<SDL_Surface*()> decode)
    : _surface(nullptr),
      _decode(std::move(decode)),
      _width(width),
      _height(height),
      _id(g_nextPictureId++) {}

// The two surfaces are separate allocations. When no grey copy could be made, GreySurface returns
// the coloured one without storing it in _grey, so nothing is freed twice.
Picture::~Picture() {
    if (_grey) {
        SDL_FreeSurface(_grey);
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
}

SDL_Surface* Picture::Surface() const {
    if (!_surface) {
        // Taking the closure out means it runs at most once, even if it throws, and that any file
        // bytes it kept are freed when this block ends.
        auto decode = std::exchange(_decode, nullptr);
        try {
            _surface = decode ? decode() : nullptr;
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
        // Sprites were cut by the size in the header, so pixels of another size would not match
        // their rectangles. Such a surface is dropped and replaced by the transparent one below.
        if (_surface && (_surface->w != _width || _surface->h != _height)) {
            Log::Error("A picture decoded at " + std::to_string(_surface->w) + "x" +
                       std::to_string(_surface->h) + " where its header said " +
                       std::to_string(_width) + "x" + std::to_string(_height));
            SDL_FreeSurface(_surface);
            _surface = nullptr;
        }
        if (!_surface) {
            // Transparent, of the size the sprites were cut for.
            _surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(_width, 1), std::max(_height, 1),
                                                      32, SDL_PIXELFORMAT_RGBA32);
            if (_surface) {
                SDL_FillRect(_surface, nullptr, 0);
            }
        }
    }
    return _surface;
}

// Works on a converted copy, so the coloured pixels stay as they are. If the copy cannot be made,
// the coloured surface is returned and the next call tries again.
SDL_Surface* Picture::GreySurface() const {
    if (!_grey) {
        SDL_Surface* surface = Surface();
        _grey = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (!_grey) {
            return surface;
        }
        SDL_LockSurface(_grey);
        for (int y = 0; y < _grey->h; ++y) {
            // The pitch is the length of a row in bytes and may be more than 4 * w, so rows are
            // found by pitch and not by width.
            auto* row = static_cast<std::uint8_t*>(_grey->pixels) + y * _grey->pitch;
            for (int x = 0; x < _grey->w; ++x) {
                // RGBA32 lays the bytes out as R, G, B, A on any machine. The weights add up to
                // 1000, so white stays 255, and pure red becomes 255 * 299 / 1000 = 76. Alpha,
                // p[3], is left alone.
                std::uint8_t* p = row + x * 4;
                // Rec. 601 luma: the usual weights for a desaturated picture.
                auto l = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
                p[0] = p[1] = p[2] = l;
            }
        }
        SDL_UnlockSurface(_grey);
    }
    return _grey;
}

// Decodes the picture if that was left for later. A position outside the picture gives a clear
// colour instead of an error. The bytes are read as RGBA32, the format both decoders here convert
// to.
Color Picture::PixelAt(int x, int y) const {
    SDL_Surface* surface = Surface();
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return Color::Clear();
    }
    auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    const std::uint8_t* p = row + x * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// ---- Sprite -----------------------------------------------------------------

Sprite::Sprite(std::string name, std::shared_ptr<Picture> picture)
    : _name(std::move(name)),
      _picture(std::move(picture)),
      _rect{0, 0, static_cast<float>(_picture->Width()), static_cast<float>(_picture->Height())} {}

std::optional<Color> Sprite::UniformCentre() const {
    if (_centreKnown) {
        return _centre;
    }
    // Set before the scan, so that "no uniform colour" is remembered as well and the pixels are
    // not walked again on the next call. SetBorder clears it, since the border decides which
    // pixels count.
    _centreKnown = true;
    _centre.reset();
    int x0 = static_cast<int>(_rect.x + _border.left),
        x1 = static_cast<int>(_rect.XMax() - _border.right);
    // Picture rows count from the top; the sprite rectangle from the bottom.
    int h = _picture->Height();
    // In a picture 64 high, with a sprite covering its full height, a top border of 10 and a
    // bottom border of 6 give y0 = 64 - 54 = 10 and y1 = 64 - 6 = 58, so rows 10 to 57 are
    // scanned.
    int y0 = h - static_cast<int>(_rect.YMax() - _border.top),
        y1 = h - static_cast<int>(_rect.y + _border.bottom);
    // Borders that meet or overlap leave no centre, and so no colour to fill it with.
    if (x1 <= x0 || y1 <= y0) {
        return _centre;
    }
    Color first = _picture->PixelAt(x0, y0);
    // The rest must equal this pixel, so testing its alpha alone settles whether the whole centre
    // is opaque.
    if (first.a < 1) {
        return _centre;
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!(_picture->PixelAt(x, y) == first)) {
                return _centre;
            }
        }
    }
    _centre = first;
    return _centre;
}

std::shared_ptr<TextAsset> ResourceTraits<TextAsset>::Read(const fs::path& file,
                                                           const std::string& path) {
    auto text = ReadFile(file);
    if (!text) {
        throw std::runtime_error(file.string() + ": cannot be read");
    }
    return std::make_shared<TextAsset>(path, std::move(*text));
}

namespace {
SDL_Surface* DecodeBytes(std::string_view bytes, const std::string& origin) {
    // SDL takes the length of a memory stream as an int, so a longer buffer is refused before the
    // cast could change its value.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::runtime_error(origin + ": not a readable picture (too large)");
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream to IMG_Load_RW, which closes it on success and on failure. The stream
    // reads `bytes` in place, so they must outlive this call but not the returned surface.
    SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!loaded) {
        throw std::runtime_error(origin + ": not a readable picture (" + IMG_GetError() + ")");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        throw std::runtime_error(origin + ": cannot be converted (" + SDL_GetError() + ")");
    }
    return rgba;
}
}  // namespace

std::shared_ptr<Sprite> ResourceTraits<Sprite>::Read(const fs::path& file, const std::string& path,
                                                     bool onDemand) {
    // The path is captured by value because the closure may be kept in the picture and run long
    // after `file` is gone.
    const auto decode = [file] {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) {
            throw std::runtime_error(file.string() + ": not a readable picture (" + IMG_GetError() +
                                     ")");
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) {
            throw std::runtime_error(file.string() + ": cannot be converted (" + SDL_GetError() +
                                     ")");
        }
        return rgba;
    };
    // The header is read either way: a picture past the limits is refused
    // before anything is decoded.
    auto header = ReadHeader(file);
    // PngSize throws for a picture beyond the limits, even when the size is not used below. A file
    // without a sound PNG header gives none and is decoded at once, so an unreadable file fails
    // here and not at the first drawing.
    auto size = header ? Resources::PngSize(*header, file.string()) : std::nullopt;
    auto sprite = std::make_shared<Sprite>(path, PictureOf(onDemand ? size : std::nullopt, decode));
    fs::path sidecar = file;
    // Replaces the last extension: Star.png looks for Star.sprite.json beside it. Without such a
    // file the sprite keeps its defaults.
    sidecar.replace_extension(".sprite.json");
    if (auto text = ReadFile(sidecar)) {
        ReadSpriteSidecar(*sprite, *text, sidecar.string());
    }
    return sprite;
}

std::shared_ptr<Sprite> ResourceTraits<Sprite>::Decode(std::string_view bytes,
                                                       const std::string& path,
                                                       const std::string* sidecar,
                                                       const std::string& origin, bool onDemand) {
    auto size = Resources::PngSize(bytes, origin);
    // Decoded later from a copy of the bytes; now from the bytes themselves.
    std::function<SDL_Surface*()> decode;
    if (onDemand && size) {
        decode = [kept = std::string(bytes), origin] { return DecodeBytes(kept, origin); };
    } else {
        // Borrowing `bytes` and `origin` works only because the size is reset below, which makes
        // PictureOf run this closure before it returns. The on-demand closure above outlives the
        // call and so owns copies.
        decode = [bytes, &origin] { return DecodeBytes(bytes, origin); };
        size.reset();
    }
    auto sprite = std::make_shared<Sprite>(path, PictureOf(size, std::move(decode)));
    if (sidecar) {
        ReadSpriteSidecar(*sprite, *sidecar, origin + " (settings)");
    }
    return sprite;
}

// ---- ResourceCache --------------------------------------------------------------

ResourceCache::ResourceCache(World& world) {
    _sceneUnloaded = world.SceneUnloaded().Subscribe([this](const std::string& scene) {
        auto it = _sceneAssets.find(scene);
        if (it != _sceneAssets.end()) {
            // The keys are only queued here, as the scene's objects may still hold the assets and
            // a use count taken now would say little.
            _releasing.insert(_releasing.end(), it->second.begin(), it->second.end());
            _sceneAssets.erase(it);
        }
    });
    // The unloaded scene's objects are freed at the end of the frame that
    // unloaded it: only then does nobody hold what they drew.
    _beforeUpdate = world.AddFrameHook(FramePhase::BeforeUpdate, [this] {
        if (!_releasing.empty() || !_stillHeld.empty()) {
            ReleaseUnloaded();
        }
    });
}

ResourceCache& ResourceCache::Of(World& world) {
    return world.Service<ResourceCache>();
}

ResourceCache::Noting::~Noting() {
    // A token that was moved from has no cache and does nothing, so the previous scene is restored
    // once. Nested tokens must end in the reverse of the order they were made, or the wrong scene
    // is put back.
    if (_cache) {
        _cache->_noting = std::move(_previous);
    }
}

ResourceCache::Noting ResourceCache::NoteAssetsOf(std::string scene) {
    _sceneAssets[scene];
    // Remembers the scene noted until now inside the token. If B is noted while A is, assets go to
    // B until B's token ends, then to A again.
    return Noting(*this, std::exchange(_noting, std::move(scene)));
}

std::size_t ResourceCache::NotedCount(std::string_view scene) const {
    auto it = _sceneAssets.find(scene);
    return it == _sceneAssets.end() ? 0 : it->second.size();
}

void ResourceCache::Note(std::type_index type, std::string_view path) const {
    if (!_noting) {
        return;
    }
    auto& noted = _sceneAssets[*_noting];
    // Searching by view first avoids copying the path into a new Key when the asset was noted
    // before, which is the usual case for repeated finds.
    if (noted.find(KeyView{type, path}) == noted.end()) {
        noted.insert(Key{type, std::string(path)});
    }
}

void ResourceCache::ReleaseUnloaded() {
    // What was still held a frame ago and still is, is held elsewhere (a scene
    // still loaded, a window, a caller): it stays cached.
    auto tried = std::exchange(_stillHeld, {});
    auto releasing = std::exchange(_releasing, {});
    const auto release = [this](const Key& key, std::vector<Key>* held) {
        auto it = _assets.find(KeyView{key.type, key.path});
        if (it == _assets.end()) {
            return;
        }
        // A count of 1 means that the cache is the sole owner. Being noted for another scene does
        // not keep an asset; being held does.
        if (it->second.use_count() == 1) {
            _assets.erase(it);
        } else if (held) {
            held->push_back(key);
        }
    };
    for (const Key& key : tried) {
        release(key, nullptr);
    }
    for (const Key& key : releasing) {
        release(key, &_stillHeld);
    }
}

fs::path ResourceCache::Root() const {
    return _root ? *_root : AssetsPath();
}

// A hit is noted too, so a scene that reuses an asset loaded earlier is also recorded as using it.
// The type is part of the key, which is what makes the cast back to T in Find valid.
std::shared_ptr<void> ResourceCache::FindErased(std::type_index type, std::string_view path) const {
    auto it = _assets.find(KeyView{type, path});
    if (it == _assets.end()) {
        return nullptr;
    }
    Note(type, path);
    return it->second;
}

void ResourceCache::StoreErased(std::type_index type, std::string_view path,
                                std::shared_ptr<void> asset) {
    // A failed lookup is not remembered: the next Load of that path looks for the file again, and
    // finds it if it has appeared since.
    if (!asset) {
        return;
    }
    Note(type, path);
    auto it = _assets.find(KeyView{type, path});
    if (it != _assets.end()) {
        // Replaces the cache's entry only; whoever holds the former asset keeps it alive.
        it->second = std::move(asset);
    } else {
        _assets.emplace(Key{type, std::string(path)}, std::move(asset));
    }
}

void ResourceCache::EraseErased(std::type_index type, std::string_view path) {
    auto it = _assets.find(KeyView{type, path});
    // Notes for the asset may remain in _sceneAssets; ReleaseUnloaded skips keys it no longer
    // finds.
    if (it != _assets.end()) {
        _assets.erase(it);
    }
}

void ResourceCache::UnloadUnused() {
    for (auto it = _assets.begin(); it != _assets.end();) {
        if (it->second.use_count() == 1) {
            // Erasing invalidates `it`, so the loop goes on from the iterator that erase returns.
            // This is a single pass: an asset that becomes free because a later entry was dropped
            // waits for the next call.
            it = _assets.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Resources ----------------------------------------------------------------

namespace Resources {

std::optional<std::pair<int, int>> PngSize(std::string_view bytes, const std::string& origin) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are 8 of signature, 4 of length, 4 of name, 13 of fields and 4 of CRC. This check
    // comes first because the reads below are not bounds-checked themselves.
    if (bytes.size() < PngHeaderLimits::HeaderBytes ||
        std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        return std::nullopt;
    }
    // The first chunk: its length (13), "IHDR", its fields, and its CRC over
    // the name and the fields.
    constexpr std::size_t kChunk = 8, kFields = 16, kFieldBytes = 13;
    // The CRC covers the 17 bytes from offset 12 to 28 and is stored at 16 + 13 = 29. A damaged
    // header therefore gives none, rather than a size that cannot be relied on.
    if (BigEndian(bytes, kChunk) != kFieldBytes || bytes.substr(kChunk + 4, 4) != "IHDR" ||
        BigEndian(bytes, kFields + kFieldBytes) !=
            Crc32(bytes.substr(kChunk + 4, 4 + kFieldBytes))) {
        return std::nullopt;
    }
    const std::uint32_t width = BigEndian(bytes, kFields);
    const std::uint32_t height = BigEndian(bytes, kFields + 4);
    const auto depth = static_cast<unsigned char>(bytes[kFields + 8]);
    const auto colour = static_cast<unsigned char>(bytes[kFields + 9]);
    // The bit depths each colour type allows (grey, RGB, palette, grey and alpha, RGBA).
    const bool depthFits =
        (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
        (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
        ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
    // The last three fields are the compression and filter methods, for which PNG defines only 0,
    // and the interlace method, 0 or 1.
    if (width == 0 || height == 0 || !depthFits || bytes[kFields + 10] != 0 ||
        bytes[kFields + 11] != 0 || static_cast<unsigned char>(bytes[kFields + 12]) > 1) {
        return std::nullopt;
    }
    // Both limits matter: 16384 x 4096 is exactly 2^26 pixels and passes, while 16384 x 16384
    // respects the side limit but has 2^28 pixels and is refused.
    if (width > PngHeaderLimits::MaxSide || height > PngHeaderLimits::MaxSide ||
        std::uint64_t{width} * height > PngHeaderLimits::MaxPixels) {
        throw std::runtime_error(
            origin + ": a picture of " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels, more than a picture may have (" + std::to_string(PngHeaderLimits::MaxSide) +
            " a side, " + std::to_string(PngHeaderLimits::MaxPixels) + " in all)");
    }
    return std::pair<int, int>{static_cast<int>(width), static_cast<int>(height)};
}

// Looks at the text alone and touches no file. Whole parts are compared, so "a/../b" is refused
// while "a..b" passes. A backslash is refused everywhere, since it separates folders on some
// platforms and not on others.
bool IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return false;
    }
    fs::path p(path);
    for (const auto& part : p) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::optional<fs::path> Resolve(const fs::path& root, std::string_view path,
                                const std::vector<std::string>& extensions) {
    if (!IsSafePath(path)) {
        Log::Warning("Resource path refused: '" + std::string(path) + "'");
        return std::nullopt;
    }
    fs::path base = root / fs::path(path);
    // The order of the extensions decides when several files share a name: for a text, .json wins
    // over .txt, and .txt over .bytes.
    for (const auto& ext : extensions) {
        fs::path file = base;
        // Appends instead of replacing, so a path with a dot keeps its whole name: "v1.2" becomes
        // "v1.2.png".
        file += ext;
        std::error_code ec;
        // With an error code, a failed query does not throw but counts as no file, and the next
        // extension is tried.
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
}

namespace {
// The parameters are taken by value so that they live in the coroutine across the wait; references
// could dangle by the next frame. Holding `op` also keeps the request alive for the weak pointer
// that LoadAsync's closure locks.
Routine LoadLater(std::function<void()> load, std::shared_ptr<AsyncOperation> op) {
    co_await NextFrame{};
    try {
        load();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
    // Reached after a logged error as well, so that whoever waits on the request is not left
    // waiting; the request then has no asset.
    op->Complete();
}
}  // namespace

void StartAsync(World& world, std::function<void()> load, std::shared_ptr<AsyncOperation> op) {
    world.Routines().Start(LoadLater(std::move(load), std::move(op)));
}

void UnloadUnused(World& world) {
    ResourceCache::Of(world).UnloadUnused();
}

// Drops entries whether held or not: holders keep their assets, but the next Load reads a fresh
// copy.
void ClearCache(World& world) {
    ResourceCache::Of(world).Clear();
}

}  // namespace Resources
}  // namespace Engine
