#include "platform/ui/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Font.h"

namespace Engine {

// One call to the renderer, with everything that decides its pixels.
struct Painter::Op {
    enum class Kind : std::uint8_t { Clear, Fill, Copy, Geometry };
    Kind kind = Kind::Fill;
    bool blend = true;   // fills: blended, or set
    bool smooth = true;  // copies: filtered when scaled
    bool clipped = false;
    int flip = SDL_FLIP_NONE;
    SDL_Color color{0, 0, 0, 0};  // the draw colour, or the texture's colour and alpha
    SDL_Texture* texture = nullptr;
    SDL_Rect source{0, 0, 0, 0};
    SDL_FRect dest{0, 0, 0, 0};
    SDL_Rect clip{0, 0, 0, 0};
    std::uint32_t firstVertex = 0;  // geometry: its vertices in the recording
    std::uint32_t vertexCount = 0;
    // The pixels it may touch, and whether drawing it under a smaller clip only
    // leaves pixels out (fills, and copies at their own size). A stretched copy
    // samples its picture from the clipped rectangle, so a clip shifts its pixels.
    SDL_Rect bounds{0, 0, 0, 0};
    bool exact = true;
};

// The calls of one frame.
struct Painter::Recording {
    std::vector<Op> ops;
    std::vector<SDL_Vertex> vertices;
    void Clear() {
        ops.clear();
        vertices.clear();
    }
};

namespace {

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) {
        return {0, 0, 0, 0};
    }
    return out;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) {
        return b;
    }
    if (Empty(b)) {
        return a;
    }
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool Same(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool Same(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool Same(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y &&
           Same(a.color, b.color);
}

// Whole pixels around a rectangle of float coordinates, `margin` wider each side.
SDL_Rect Around(float x, float y, float w, float h, int margin) {
    int x0 = static_cast<int>(std::floor(std::min(x, x + w))) - margin;
    int y0 = static_cast<int>(std::floor(std::min(y, y + h))) - margin;
    int x1 = static_cast<int>(std::ceil(std::max(x, x + w))) + margin;
    int y1 = static_cast<int>(std::ceil(std::max(y, y + h))) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Color Bytes(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, int width, int height, Fonts& fonts)
    : _renderer(renderer),
      _fonts(&fonts),
      _width(width),
      _height(height),
      _current(std::make_unique<Recording>()),
      _previous(std::make_unique<Recording>()) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
    for (auto& [id, texture] : _textures) {
        SDL_DestroyTexture(texture);
    }
    for (auto& [key, glyph] : _glyphs) {
        if (glyph.texture) {
            SDL_DestroyTexture(glyph.texture);
        }
    }
    ForgetPrescaled(true);
}

void Painter::Resize(int width, int height) {
    _width = width;
    _height = height;
    Invalidate();
}

void Painter::SetKeepsPicture(bool keeps) {
    _keepsPicture = keeps;
    Invalidate();
}

void Painter::Invalidate() {
    _pictureKnown = false;
}

void Painter::BeginFrame() {
    ++_frames;
    _inFrame = true;
    _recording = _keepsPicture;
    _current->Clear();
}

void Painter::EndFrame() {
    if (!_inFrame) {
        return;
    }
    _inFrame = false;
    if (!_recording) {
        if (_pendingClear) {
            Run(*_pendingClear, *_current, nullptr);
            _pendingClear.reset();
        }
        _current->Clear();
        return;
    }
    _recording = false;
    Redraw();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clip.reset();
    std::swap(_current, _previous);
    _current->Clear();
    _pictureKnown = true;
    // Only the frame just drawn is compared with the next: a scaled picture it did
    // not use goes (and its texture's address cannot stand for one it did).
    ForgetPrescaled(false);
}

void Painter::ForgetPrescaled(bool all) {
    for (auto it = _prescaled.begin(); it != _prescaled.end();) {
        if (all || it->second.frame != _frames) {
            SDL_DestroyTexture(it->second.texture);
            _prescaledPixels -= it->second.pixels;
            it = _prescaled.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// Joins rectangles that overlap until none do, and the closest ones while there
// are more than `most`.
void Disjoin(std::vector<SDL_Rect>& rects, std::size_t most) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (SDL_HasIntersection(&rects[i], &rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
        }
        if (!joined && rects.size() > most) {
            // The pair whose union adds the least area.
            std::size_t bi = 0, bj = 1;
            long long best = -1;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    SDL_Rect u = Union(rects[i], rects[j]);
                    long long extra = 1LL * u.w * u.h - 1LL * rects[i].w * rects[i].h -
                                      1LL * rects[j].w * rects[j].h;
                    if (best < 0 || extra < best) {
                        best = extra;
                        bi = i;
                        bj = j;
                    }
                }
            }
            rects[bi] = Union(rects[bi], rects[bj]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
            joined = true;
        }
    }
}

}  // namespace

// A fill that sets every pixel of the target: a clear before it changes nothing.
bool Painter::Covers(const Op& op) const {
    return op.kind == Op::Kind::Fill && !op.blend && !op.clipped && op.dest.x <= 0 &&
           op.dest.y <= 0 && op.dest.x + op.dest.w >= static_cast<float>(_width) &&
           op.dest.y + op.dest.h >= static_cast<float>(_height);
}

void Painter::Redraw() {
    const Recording& now = *_current;
    const Recording& before = *_previous;
    SDL_Rect screen{0, 0, _width, _height};
    // The damage: apart rectangles of pixels to draw again.
    std::vector<SDL_Rect> damage;
    if (!_pictureKnown) {
        damage.push_back(screen);
    } else {
        // The calls both frames begin and end with alike draw alike; the pixels the
        // others reach are drawn again.
        auto same = [&](const Op& a, const Op& b) {
            if (a.kind != b.kind || a.blend != b.blend || a.smooth != b.smooth ||
                a.clipped != b.clipped || a.flip != b.flip || a.texture != b.texture ||
                !Same(a.color, b.color) || !Same(a.source, b.source) || !Same(a.dest, b.dest) ||
                (a.clipped && !Same(a.clip, b.clip)) || a.vertexCount != b.vertexCount) {
                return false;
            }
            for (std::uint32_t i = 0; i < a.vertexCount; ++i) {
                if (!Same(before.vertices[a.firstVertex + i], now.vertices[b.firstVertex + i])) {
                    return false;
                }
            }
            return true;
        };
        std::size_t na = before.ops.size(), nb = now.ops.size();
        std::size_t prefix = 0;
        while (prefix < na && prefix < nb && same(before.ops[prefix], now.ops[prefix])) {
            ++prefix;
        }
        std::size_t suffix = 0;
        while (suffix < na - prefix && suffix < nb - prefix &&
               same(before.ops[na - 1 - suffix], now.ops[nb - 1 - suffix])) {
            ++suffix;
        }
        for (std::size_t i = prefix; i < na - suffix; ++i) {
            damage.push_back(before.ops[i].bounds);
        }
        for (std::size_t i = prefix; i < nb - suffix; ++i) {
            damage.push_back(now.ops[i].bounds);
        }
        std::erase_if(damage, [&](SDL_Rect& r) {
            r = Intersect(r, screen);
            return Empty(r);
        });
        if (damage.size() > 64) {
            // Much changed: one rectangle around it all.
            SDL_Rect all{0, 0, 0, 0};
            for (const SDL_Rect& r : damage) {
                all = Union(all, r);
            }
            damage = {all};
        }
    }
    // A stretched copy that reaches the damage is drawn whole, as a whole drawing
    // draws it: the damage grows to take it in.
    Disjoin(damage, 8);
    for (bool grown = true; grown;) {
        grown = false;
        for (SDL_Rect& r : damage) {
            for (const Op& op : now.ops) {
                if (!op.exact && SDL_HasIntersection(&op.bounds, &r) && !Contains(r, op.bounds)) {
                    r = Union(r, op.bounds);
                    grown = true;
                }
            }
        }
        if (grown) {
            Disjoin(damage, 8);
        }
    }
    _lastRedrawn = 0;
    bool whole = false;
    for (const SDL_Rect& r : damage) {
        _lastRedrawn += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
        whole = whole || Contains(r, screen);
    }
    if (whole) {
        _lastRedrawn = static_cast<std::uint64_t>(_width) * static_cast<std::uint64_t>(_height);
    }
    for (std::size_t i = 0; i < now.ops.size(); ++i) {
        const Op& op = now.ops[i];
        if (op.kind == Op::Kind::Clear && i + 1 < now.ops.size() && Covers(now.ops[i + 1])) {
            continue;
        }
        if (whole) {
            if (op.kind == Op::Kind::Clear || !Empty(op.bounds)) {
                Run(op, now, nullptr);
            }
            continue;
        }
        // The rectangles are apart: every pixel is drawn once by each call reaching it.
        for (const SDL_Rect& r : damage) {
            if (SDL_HasIntersection(&op.bounds, &r)) {
                Run(op, now, &r);
            }
        }
    }
}

void Painter::Submit(Op& op) {
    SDL_Rect screen{0, 0, _width, _height};
    switch (op.kind) {
        case Op::Kind::Clear:
            op.bounds = screen;
            break;
        case Op::Kind::Fill:
            op.bounds = Around(op.dest.x, op.dest.y, op.dest.w, op.dest.h, 0);
            break;
        case Op::Kind::Copy:
            op.bounds = Around(op.dest.x, op.dest.y, op.dest.w, op.dest.h, 1);
            op.exact = op.flip == SDL_FLIP_NONE && static_cast<int>(op.dest.w) == op.source.w &&
                       static_cast<int>(op.dest.h) == op.source.h;
            break;
        case Op::Kind::Geometry: {
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            for (std::uint32_t i = 0; i < op.vertexCount; ++i) {
                const SDL_FPoint& p = _current->vertices[op.firstVertex + i].position;
                x0 = i == 0 ? p.x : std::min(x0, p.x);
                y0 = i == 0 ? p.y : std::min(y0, p.y);
                x1 = i == 0 ? p.x : std::max(x1, p.x);
                y1 = i == 0 ? p.y : std::max(y1, p.y);
            }
            op.bounds = Around(x0, y0, x1 - x0, y1 - y0, 1);
            op.exact = false;
            break;
        }
    }
    if (op.kind != Op::Kind::Clear) {
        op.bounds = Intersect(op.bounds, screen);
        if (op.clipped) {
            op.bounds = Intersect(op.bounds, op.clip);
        }
    }
    if (_recording) {
        _current->ops.push_back(op);
        return;
    }
    // Drawn at once: the next frame cannot rely on the picture.
    _pictureKnown = false;
    if (_inFrame) {
        // A clear waits for the call after it, which may set every pixel anyway.
        if (_pendingClear) {
            if (!Covers(op)) {
                Run(*_pendingClear, *_current, nullptr);
            }
            _pendingClear.reset();
        }
        if (op.kind == Op::Kind::Clear) {
            _pendingClear = std::make_unique<Op>(op);
            return;
        }
    }
    if (op.kind == Op::Kind::Clear || !Empty(op.bounds)) {
        Run(op, *_current, nullptr);
    }
    _current->Clear();
}

void Painter::ApplyClip(const Op& op, const void* extraClip) {
    const auto* extra = static_cast<const SDL_Rect*>(extraClip);
    if (!op.clipped && !extra) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    SDL_Rect clip = op.clipped && extra ? Intersect(op.clip, *extra)
                    : op.clipped        ? op.clip
                                        : *extra;
    if (Empty(clip)) {
        // An empty clip would lift the limit in SDL: clip to a pixel off screen instead.
        clip = {-10, -10, 1, 1};
    }
    SDL_RenderSetClipRect(_renderer, &clip);
}

void Painter::Run(const Op& op, const Recording& frame, const void* extraClip) {
    const auto* extra = static_cast<const SDL_Rect*>(extraClip);
    switch (op.kind) {
        case Op::Kind::Clear:
            SDL_SetRenderDrawColor(_renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            if (extra) {
                // Setting the pixels of the damage is what the clear does there.
                SDL_RenderSetClipRect(_renderer, extra);
                SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(_renderer, extra);
            } else {
                SDL_RenderSetClipRect(_renderer, nullptr);
                SDL_RenderClear(_renderer);
            }
            break;
        case Op::Kind::Fill:
            ApplyClip(op, extraClip);
            SDL_SetRenderDrawColor(_renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_SetRenderDrawBlendMode(_renderer,
                                       op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(_renderer, &op.dest);
            break;
        case Op::Kind::Copy:
            ApplyClip(op, extraClip);
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            SDL_SetTextureScaleMode(op.texture,
                                    op.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            if (op.flip == SDL_FLIP_NONE) {
                SDL_RenderCopyF(_renderer, op.texture, &op.source, &op.dest);
            } else {
                SDL_RenderCopyExF(_renderer, op.texture, &op.source, &op.dest, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(op.flip));
            }
            break;
        case Op::Kind::Geometry:
            ApplyClip(op, extraClip);
            SDL_RenderGeometry(_renderer, op.texture, frame.vertices.data() + op.firstVertex,
                               static_cast<int>(op.vertexCount), nullptr, 0);
            break;
    }
}

void Painter::Clear(const Color& color) {
    _clip.reset();
    Op op;
    op.kind = Op::Kind::Clear;
    op.color = Bytes(color);
    Submit(op);
}

void Painter::SetClip(std::optional<Rect> rect) {
    _clip = rect;
}

namespace {
// The clip of the painter in the renderer's pixels (rows from the top).
SDL_Rect ClipPixels(const Rect& rect, int height) {
    SDL_Rect r;
    r.x = static_cast<int>(std::floor(rect.x));
    r.y = static_cast<int>(std::floor(height - rect.YMax()));
    r.w = std::max(0, static_cast<int>(std::ceil(rect.XMax())) - r.x);
    r.h = std::max(0, static_cast<int>(std::ceil(height - rect.y)) - r.y);
    return r;
}
}  // namespace

void Painter::FillRect(const Rect& rect, const Color& color) {
    if (color.a <= 0) {
        return;
    }
    // Edges on whole pixels, each rounded on its own: fills that share an edge meet
    // exactly (a renderer rounding position and size apart would leave gaps). A
    // fill thinner than a pixel still shows as one.
    float left = std::round(rect.x), right = std::round(rect.XMax());
    float top = std::round(_height - rect.YMax()), bottom = std::round(_height - rect.y);
    if (right <= left && rect.width > 0) {
        right = left + 1;
    }
    if (bottom <= top && rect.height > 0) {
        bottom = top + 1;
    }
    Op op;
    op.kind = Op::Kind::Fill;
    op.color = Bytes(color);
    // Opaque fills need no blending.
    op.blend = color.a < 1;
    op.dest = {left, top, right - left, bottom - top};
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    Submit(op);
}

SDL_Texture* Painter::TextureOf(const Picture& picture, bool grey) {
    std::uint64_t key = picture.Id() * 2 + (grey ? 1 : 0);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        return it->second;
    }
    SDL_Surface* surface = grey ? picture.GreySurface() : picture.Surface();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    _textures.emplace(key, texture);
    return texture;
}

void Painter::Copy(SDL_Texture* texture, SDL_Surface* pixels, const Picture& picture,
                   const Rect& source, const Rect& rect, const Color& color, bool smooth) {
    if (!texture || color.a <= 0) {
        return;
    }
    Op op;
    op.kind = Op::Kind::Copy;
    op.texture = texture;
    op.color = Bytes(color);
    op.smooth = smooth;
    // Source rectangles come with a bottom-left origin; the picture's rows go downwards.
    op.source.x = static_cast<int>(std::lround(source.x));
    op.source.w = static_cast<int>(std::lround(source.width));
    op.source.h = static_cast<int>(std::lround(source.height));
    op.source.y = picture.Height() - static_cast<int>(std::lround(source.y)) - op.source.h;
    if (op.source.w <= 0 || op.source.h <= 0) {
        return;
    }
    Rect r = rect;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
        op.flip |= SDL_FLIP_HORIZONTAL;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
        op.flip |= SDL_FLIP_VERTICAL;
    }
    op.dest = {r.x, _height - r.YMax(), r.width, r.height};
    if (std::abs(op.dest.w - op.source.w) < 0.01f && std::abs(op.dest.h - op.source.h) < 0.01f) {
        // Drawn at its own size: whole pixels let the renderer copy without scaling.
        op.dest.x = std::round(op.dest.x);
        op.dest.y = std::round(op.dest.y);
        op.dest.w = static_cast<float>(op.source.w);
        op.dest.h = static_cast<float>(op.source.h);
    }
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    if (_recording && smooth && op.flip == SDL_FLIP_NONE) {
        Prescale(op, pixels);
    }
    Submit(op);
}

void Painter::Prescale(Op& op, SDL_Surface* pixels) {
    // The renderer cuts a copy's rectangle to whole pixels towards zero.
    const int w = static_cast<int>(op.dest.w), h = static_cast<int>(op.dest.h);
    if (w <= 0 || h <= 0 || (w == op.source.w && h == op.source.h) || !pixels ||
        pixels->format->BytesPerPixel != 4 ||
        pixels->format->format == SDL_PIXELFORMAT_ARGB2101010) {
        return;
    }
    if (op.clipped) {
        // A clip that cuts a stretch moves where the renderer samples the picture;
        // only one that leaves it whole may be drawn so.
        const SDL_Rect drawn{static_cast<int>(op.dest.x), static_cast<int>(op.dest.y), w, h};
        if (!Contains(op.clip, drawn)) {
            return;
        }
    }
    Uint32 format = 0;
    if (SDL_QueryTexture(op.texture, &format, nullptr, nullptr, nullptr) != 0 ||
        format != pixels->format->format) {
        return;  // the texture holds other pixels than the picture's: stretched as given
    }
    const auto key =
        std::make_tuple(op.texture, op.source.x, op.source.y, op.source.w, op.source.h, w, h);
    auto it = _prescaled.find(key);
    if (it == _prescaled.end()) {
        const std::int64_t area = static_cast<std::int64_t>(w) * h;
        // Beyond a few screens of scaled pictures a frame draws its copies stretched.
        if (_prescaledPixels + area > 8LL * std::max(_width, 1) * std::max(_height, 1)) {
            return;
        }
        SDL_Texture* texture =
            SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture) {
            return;
        }
        void* target = nullptr;
        int pitch = 0;
        bool made = false;
        if (SDL_LockTexture(texture, nullptr, &target, &pitch) == 0) {
            if (SDL_Surface* scaled =
                    SDL_CreateRGBSurfaceWithFormatFrom(target, w, h, 32, pitch, format)) {
                made = SDL_SoftStretchLinear(pixels, &op.source, scaled, nullptr) == 0;
                SDL_FreeSurface(scaled);
            }
            SDL_UnlockTexture(texture);
        }
        if (!made) {
            SDL_DestroyTexture(texture);
            return;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        it = _prescaled.emplace(key, Prescaled{texture, _frames, area}).first;
        _prescaledPixels += area;
    }
    it->second.frame = _frames;
    op.texture = it->second.texture;
    op.source = {0, 0, w, h};
    op.dest = {std::trunc(op.dest.x), std::trunc(op.dest.y), static_cast<float>(w),
               static_cast<float>(h)};
}

void Painter::DrawSprite(const Sprite& sprite, const Rect& source, const Rect& rect,
                         const Color& color, float desaturation, bool smooth) {
    const Picture& picture = sprite.GetPicture();
    desaturation = Clamp01(desaturation);
    if (desaturation < 1) {
        Copy(TextureOf(picture, false), picture.Surface(), picture, source, rect, color, smooth);
    }
    if (desaturation > 0) {
        Color grey = color;
        if (desaturation < 1) {
            grey.a *= desaturation;
        }
        Copy(TextureOf(picture, true), picture.GreySurface(), picture, source, rect, grey, smooth);
    }
}

void Painter::DrawRadial(const Sprite& sprite, const Rect& rect, const Color& color, float amount,
                         float desaturation) {
    amount = Clamp01(amount);
    if (amount <= 0 || color.a <= 0) {
        return;
    }
    const Picture& picture = sprite.GetPicture();
    Rect px = sprite.PixelRect();
    float pw = static_cast<float>(picture.Width()), ph = static_cast<float>(picture.Height());
    // A fan of triangles from the centre, clockwise from twelve o'clock.
    int segments = std::max(2, static_cast<int>(std::ceil(amount * 64)));
    std::vector<SDL_Vertex> vertices;
    SDL_Color c{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    auto vertex = [&](float u, float v) {  // u, v in 0..1 of the sprite rectangle, v upwards
        SDL_Vertex out;
        out.position = {rect.x + u * rect.width, _height - (rect.y + v * rect.height)};
        out.color = c;
        out.tex_coord = {(px.x + u * px.width) / pw, 1 - (px.y + v * px.height) / ph};
        return out;
    };
    auto edge = [&](float angle) {  // the point of the square's edge in that direction
        float dx = std::sin(angle), dy = std::cos(angle);
        float m = std::max(std::abs(dx), std::abs(dy));
        return std::pair{0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
    };
    const float total = amount * 2 * static_cast<float>(M_PI);
    for (int i = 0; i < segments; ++i) {
        auto [u0, v0] = edge(total * i / segments);
        auto [u1, v1] = edge(total * (i + 1) / segments);
        vertices.push_back(vertex(0.5f, 0.5f));
        vertices.push_back(vertex(u0, v0));
        vertices.push_back(vertex(u1, v1));
    }
    auto draw = [&](SDL_Texture* texture, float alpha) {
        Op op;
        op.kind = Op::Kind::Geometry;
        op.texture = texture;
        op.firstVertex = static_cast<std::uint32_t>(_current->vertices.size());
        op.vertexCount = static_cast<std::uint32_t>(vertices.size());
        for (auto v : vertices) {
            v.color.a = ToByte(color.a * alpha);
            _current->vertices.push_back(v);
        }
        if (_clip) {
            op.clipped = true;
            op.clip = ClipPixels(*_clip, _height);
        }
        Submit(op);
    };
    desaturation = Clamp01(desaturation);
    if (desaturation < 1) {
        draw(TextureOf(picture, false), 1);
    }
    if (desaturation > 0) {
        draw(TextureOf(picture, true), desaturation);
    }
}

Painter::Glyph Painter::MakeGlyph(SDL_Surface* box) {
    Glyph glyph;
    glyph.boxWidth = box->w;
    glyph.boxHeight = box->h;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(box, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        return glyph;
    }
    // Only the pixels that show are kept: blending the clear rest of the box onto
    // the picture changes nothing, and costs most of the time of a glyph.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 >= x0 && y1 >= y0) {
        SDL_Rect cut{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        if (SDL_Surface* part =
                SDL_CreateRGBSurfaceWithFormat(0, cut.w, cut.h, 32, SDL_PIXELFORMAT_ARGB8888)) {
            SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(argb, &cut, part, nullptr);
            glyph.texture = SDL_CreateTextureFromSurface(_renderer, part);
            SDL_FreeSurface(part);
        }
        if (glyph.texture) {
            SDL_SetTextureBlendMode(glyph.texture, SDL_BLENDMODE_BLEND);
            glyph.x = cut.x;
            glyph.y = cut.y;
            glyph.width = cut.w;
            glyph.height = cut.h;
        }
    }
    SDL_FreeSurface(argb);
    return glyph;
}

void Painter::DrawGlyph(FontStyle style, int pixelSize, char32_t codepoint, Vector2 topLeft,
                        float scale, const Color& color) {
    if (color.a <= 0 || pixelSize <= 0) {
        return;
    }
    auto key = std::make_tuple(static_cast<int>(style), pixelSize, codepoint);
    auto it = _glyphs.find(key);
    if (it == _glyphs.end()) {
        Glyph glyph;
        if (TTF_Font* font = _fonts->Get(style, pixelSize)) {
            SDL_Color white{255, 255, 255, 255};
            if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codepoint, white)) {
                glyph = MakeGlyph(s);
                SDL_FreeSurface(s);
            }
        }
        it = _glyphs.emplace(key, glyph).first;
    }
    const Glyph& glyph = it->second;
    if (!glyph.texture) {
        return;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(glyph.texture, &mode);
    Op op;
    op.kind = Op::Kind::Copy;
    op.texture = glyph.texture;
    op.color = Bytes(color);
    op.smooth = mode != SDL_ScaleModeNearest;
    op.source = {0, 0, glyph.width, glyph.height};
    float x = topLeft.x, y = _height - topLeft.y;
    if (std::abs(glyph.boxWidth * scale - glyph.boxWidth) < 1 &&
        std::abs(glyph.boxHeight * scale - glyph.boxHeight) < 1) {
        // Rastered within a pixel of their drawn size: whole pixels, unscaled, look
        // sharper (and copy faster) than a stretch by a few percent.
        op.dest = {std::round(x) + glyph.x, std::round(y) + glyph.y,
                   static_cast<float>(glyph.width), static_cast<float>(glyph.height)};
    } else {
        op.dest = {x + glyph.x * scale, y + glyph.y * scale, glyph.width * scale,
                   glyph.height * scale};
    }
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    Submit(op);
}

}  // namespace Engine
