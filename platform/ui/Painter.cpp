#include "platform/ui/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/TintedBlend.h"

namespace Engine {

// One call to the renderer, with everything that decides its pixels.
struct Painter::Op {
    // RoundCopy: a copy at its own size under round clips, blended here into a
    // software target pixel by pixel.
    enum class Kind : std::uint8_t { Clear, Fill, Copy, Geometry, RoundCopy };
    Kind kind = Kind::Fill;
    bool blend = true;   // fills: blended, or set
    bool smooth = true;  // copies: filtered when scaled
    bool clipped = false;
    int flip = SDL_FLIP_NONE;
    SDL_Color color{0, 0, 0, 0};  // the draw colour, or the texture's colour and alpha
    SDL_Texture* texture = nullptr;
    // Copies: the pixels the texture was made from, while the frame is drawn
    // (none where the texture holds other pixels).
    SDL_Surface* pixels = nullptr;
    SDL_Rect source{0, 0, 0, 0};
    SDL_FRect dest{0, 0, 0, 0};
    SDL_Rect clip{0, 0, 0, 0};
    std::uint32_t firstVertex = 0;  // geometry: its vertices in the recording
    std::uint32_t vertexCount = 0;
    std::uint32_t firstRound = 0;  // round copies: their clips in the recording
    std::uint32_t roundCount = 0;
    // The pixels it may touch, and whether drawing it under a smaller clip only
    // leaves pixels out (fills, and copies at their own size). A stretched copy
    // samples its picture from the clipped rectangle, so a clip shifts its pixels.
    SDL_Rect bounds{0, 0, 0, 0};
    bool exact = true;
};

// A round clip's ellipse in renderer pixels (rows from the top) and its soft edge.
struct Painter::RoundEdge {
    float cx = 0, cy = 0;  // the centre
    float ax = 0, ay = 0;  // the radii
    float soft = 0;        // the width of the edge over which drawing fades out
    bool operator==(const RoundEdge&) const = default;
};

// The calls of one frame.
struct Painter::Recording {
    std::vector<Op> ops;
    std::vector<SDL_Vertex> vertices;
    std::vector<RoundEdge> rounds;
    void Clear() {
        ops.clear();
        vertices.clear();
        rounds.clear();
    }
};

// A round clip as polygons in renderer pixels (rows from the top): drawing is at
// full strength inside the inner polygon, fades to nothing across the ring between
// it and the outer one, and stops at the outer one. Both have the same angles.
struct Painter::RoundMesh {
    bool empty = false;                    // an ellipse of no size: nothing is drawn
    bool ring = false;                     // a soft edge: inner and outer differ
    float cx = 0, cy = 0;                  // the centre
    float ax = 0, ay = 0;                  // the outer radii
    float bx = 0, by = 0;                  // the inner radii
    float safe = 0;                        // inside the inner polygon within this share of bx, by
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // around the outer polygon
    std::vector<SDL_FPoint> inner, outer;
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

// --- round clips ---------------------------------------------------------------------

float Cross(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Keeps the part of a convex polygon on the inner side of the line a-b (the side
// `orient`, the sign of the clipping polygon's area, names).
void CutBy(std::vector<SDL_FPoint>& polygon, std::vector<SDL_FPoint>& scratch, SDL_FPoint a,
           SDL_FPoint b, float orient) {
    scratch.clear();
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        SDL_FPoint p = polygon[i], q = polygon[(i + 1) % n];
        float dp = Cross(a, b, p) * orient, dq = Cross(a, b, q) * orient;
        if (dp >= 0) {
            scratch.push_back(p);
        }
        if ((dp >= 0) != (dq >= 0)) {
            float t = dp / (dp - dq);
            scratch.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
    polygon.swap(scratch);
}

// Barycentric weights of points in a triangle; none for a triangle of no area.
struct Weights {
    SDL_FPoint p0{};
    float ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0, inverse = 0;
    static std::optional<Weights> Of(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
        Weights w;
        w.p0 = a;
        w.ex1 = b.x - a.x;
        w.ey1 = b.y - a.y;
        w.ex2 = c.x - a.x;
        w.ey2 = c.y - a.y;
        float det = w.ex1 * w.ey2 - w.ex2 * w.ey1;
        if (std::abs(det) < 1e-6f) {
            return std::nullopt;
        }
        w.inverse = 1 / det;
        return w;
    }
    // The weights of the second and third corner (the first's is what is left).
    std::pair<float, float> At(SDL_FPoint p) const {
        float dx = p.x - p0.x, dy = p.y - p0.y;
        return {(dx * ey2 - ex2 * dy) * inverse, (ex1 * dy - dx * ey1) * inverse};
    }
};

float Orientation(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    return Cross(a, b, c) >= 0 ? 1.0f : -1.0f;
}

// The polygon `part` of the triangle `t` as triangles, its corners taking the
// triangle's colours and picture places at their points, their alpha scaled by
// `strength` (a function of the point).
template <class Strength>
void EmitPart(const std::vector<SDL_FPoint>& part, const SDL_Vertex* t, const Weights& w,
              Strength&& strength, std::vector<SDL_Vertex>& out) {
    if (part.size() < 3) {
        return;
    }
    auto vertex = [&](SDL_FPoint p) {
        auto [l1, l2] = w.At(p);
        float l0 = 1 - l1 - l2;
        auto mix = [&](float a, float b, float c) { return a * l0 + b * l1 + c * l2; };
        auto channel = [&](Uint8 a, Uint8 b, Uint8 c, float scale) {
            float v = mix(a, b, c) * scale;
            return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L));
        };
        SDL_Vertex v;
        v.position = p;
        v.tex_coord = {mix(t[0].tex_coord.x, t[1].tex_coord.x, t[2].tex_coord.x),
                       mix(t[0].tex_coord.y, t[1].tex_coord.y, t[2].tex_coord.y)};
        v.color = {channel(t[0].color.r, t[1].color.r, t[2].color.r, 1),
                   channel(t[0].color.g, t[1].color.g, t[2].color.g, 1),
                   channel(t[0].color.b, t[1].color.b, t[2].color.b, 1),
                   channel(t[0].color.a, t[1].color.a, t[2].color.a, Clamp01(strength(p)))};
        return v;
    };
    SDL_Vertex first = vertex(part[0]);
    SDL_Vertex previous = vertex(part[1]);
    for (std::size_t i = 2; i < part.size(); ++i) {
        SDL_Vertex next = vertex(part[i]);
        out.push_back(first);
        out.push_back(previous);
        out.push_back(next);
        previous = next;
    }
}

}  // namespace

// The triangles of `in` cut to one round clip, into `out`.
void Painter::CutToRound(const RoundMesh& m, const std::vector<SDL_Vertex>& in,
                         std::vector<SDL_Vertex>& out) {
    if (m.empty) {
        return;
    }
    std::vector<SDL_FPoint> part, scratch;
    const std::size_t n = m.inner.size();
    const bool innerArea = m.bx > 0.01f && m.by > 0.01f;
    auto full = [&](SDL_FPoint p) {
        if (!innerArea) {
            return false;
        }
        float u = (p.x - m.cx) / m.bx, v = (p.y - m.cy) / m.by;
        return u * u + v * v <= m.safe * m.safe;
    };
    const float innerOrient =
        n >= 3 ? Orientation(m.inner[0], m.inner[n / 3], m.inner[2 * n / 3]) : 1.0f;
    for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
        const SDL_Vertex* t = &in[i];
        SDL_FPoint a = t[0].position, b = t[1].position, c = t[2].position;
        float tx0 = std::min({a.x, b.x, c.x}), tx1 = std::max({a.x, b.x, c.x});
        float ty0 = std::min({a.y, b.y, c.y}), ty1 = std::max({a.y, b.y, c.y});
        if (tx1 < m.x0 || tx0 > m.x1 || ty1 < m.y0 || ty0 > m.y1) {
            continue;
        }
        if (full(a) && full(b) && full(c)) {
            out.insert(out.end(), t, t + 3);
            continue;
        }
        auto weights = Weights::Of(a, b, c);
        if (!weights) {
            continue;
        }
        // Inside the inner polygon: at full strength.
        if (innerArea) {
            part = {a, b, c};
            for (std::size_t k = 0; k < n && part.size() >= 3; ++k) {
                CutBy(part, scratch, m.inner[k], m.inner[(k + 1) % n], innerOrient);
            }
            EmitPart(
                part, t, *weights, [](SDL_FPoint) { return 1.0f; }, out);
        }
        if (!m.ring) {
            continue;
        }
        // The ring, a quadrilateral per side, each as two triangles over which the
        // strength falls from the inner corners (1) to the outer ones (0).
        for (std::size_t k = 0; k < n; ++k) {
            SDL_FPoint i0 = m.inner[k], i1 = m.inner[(k + 1) % n];
            SDL_FPoint o0 = m.outer[k], o1 = m.outer[(k + 1) % n];
            float sx0 = std::min({i0.x, i1.x, o0.x, o1.x}),
                  sx1 = std::max({i0.x, i1.x, o0.x, o1.x});
            float sy0 = std::min({i0.y, i1.y, o0.y, o1.y}),
                  sy1 = std::max({i0.y, i1.y, o0.y, o1.y});
            if (sx1 < tx0 || sx0 > tx1 || sy1 < ty0 || sy0 > ty1) {
                continue;
            }
            const SDL_FPoint pieces[2][3] = {{i0, o0, o1}, {i0, o1, i1}};
            const float strengths[2][3] = {{1, 0, 0}, {1, 0, 1}};
            for (int piece = 0; piece < 2; ++piece) {
                const SDL_FPoint* q = pieces[piece];
                auto ring = Weights::Of(q[0], q[1], q[2]);
                if (!ring) {
                    continue;
                }
                float orient = Orientation(q[0], q[1], q[2]);
                part = {a, b, c};
                for (int e = 0; e < 3 && part.size() >= 3; ++e) {
                    CutBy(part, scratch, q[e], q[(e + 1) % 3], orient);
                }
                const float* s = strengths[piece];
                EmitPart(
                    part, t, *weights,
                    [&](SDL_FPoint p) {
                        auto [l1, l2] = ring->At(p);
                        return s[0] * (1 - l1 - l2) + s[1] * l1 + s[2] * l2;
                    },
                    out);
            }
        }
    }
}

namespace {

// Two triangles covering a rectangle of renderer pixels with picture places
// u0..u1, v0..v1 (0..1 of the texture, rows from the top).
void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
          SDL_Color color, std::vector<SDL_Vertex>& out) {
    SDL_Vertex tl{{x0, y0}, color, {u0, v0}}, tr{{x1, y0}, color, {u1, v0}};
    SDL_Vertex bl{{x0, y1}, color, {u0, v1}}, br{{x1, y1}, color, {u1, v1}};
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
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
    for (auto& [id, cached] : _textures) {
        if (cached.texture) {
            SDL_DestroyTexture(cached.texture);
        }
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
        TrimTextures();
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
    TrimTextures();
}

void Painter::TrimTextures() {
    // Only textures the frame just drawn did not use go, so that no recorded
    // call (nor a scaled copy kept for one) names a texture that is gone, whose
    // address a new one might take.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> idle;  // last frame, key
    for (auto it = _textures.begin(); it != _textures.end();) {
        CachedTexture& cached = it->second;
        if (cached.frame == _frames) {
            ++it;
        } else if (cached.owned && cached.picture.expired()) {
            if (cached.texture) {
                SDL_DestroyTexture(cached.texture);
            }
            _textureBytes -= cached.bytes;
            it = _textures.erase(it);
        } else {
            if (_textureBytes > _textureBudget) {
                idle.emplace_back(cached.frame, it->first);
            }
            ++it;
        }
    }
    if (_textureBytes <= _textureBudget) {
        return;
    }
    std::sort(idle.begin(), idle.end());
    for (const auto& [frame, key] : idle) {
        if (_textureBytes <= _textureBudget) {
            break;
        }
        auto it = _textures.find(key);
        if (it->second.texture) {
            SDL_DestroyTexture(it->second.texture);
        }
        _textureBytes -= it->second.bytes;
        _textures.erase(it);
    }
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
                (a.clipped && !Same(a.clip, b.clip)) || a.vertexCount != b.vertexCount ||
                a.roundCount != b.roundCount) {
                return false;
            }
            for (std::uint32_t i = 0; i < a.roundCount; ++i) {
                if (!(before.rounds[a.firstRound + i] == now.rounds[b.firstRound + i])) {
                    return false;
                }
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
        if (na == nb) {
            // As many calls between: each pair that differs reaches its pixels; a
            // pixel that none of them reaches is drawn by the same calls in the
            // same order as before (a light pulsing at the top and another at
            // the bottom leave everything drawn between them alone).
            for (std::size_t i = prefix; i < nb - suffix; ++i) {
                if (!same(before.ops[i], now.ops[i])) {
                    damage.push_back(before.ops[i].bounds);
                    damage.push_back(now.ops[i].bounds);
                }
            }
        } else {
            for (std::size_t i = prefix; i < na - suffix; ++i) {
                damage.push_back(before.ops[i].bounds);
            }
            for (std::size_t i = prefix; i < nb - suffix; ++i) {
                damage.push_back(now.ops[i].bounds);
            }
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
        case Op::Kind::RoundCopy:
            op.bounds = Around(op.dest.x, op.dest.y, op.dest.w, op.dest.h, 0);
            for (std::uint32_t i = 0; i < op.roundCount; ++i) {
                const RoundEdge& e = _current->rounds[op.firstRound + i];
                op.bounds =
                    Intersect(op.bounds, Around(e.cx - e.ax, e.cy - e.ay, 2 * e.ax, 2 * e.ay, 1));
            }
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
            if (BlendTinted(op, extraClip)) {
                break;
            }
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
        case Op::Kind::RoundCopy:
            BlendRound(op, frame, extraClip);
            break;
        case Op::Kind::Geometry:
            ApplyClip(op, extraClip);
            // The vertices carry the colour; a texture's own tint from an earlier
            // copy must not darken them.
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
            if (op.texture) {
                SDL_SetTextureColorMod(op.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(op.texture, 255);
                SDL_SetTextureScaleMode(op.texture,
                                        op.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            }
            SDL_RenderGeometry(_renderer, op.texture, frame.vertices.data() + op.firstVertex,
                               static_cast<int>(op.vertexCount), nullptr, 0);
            break;
    }
}

namespace {

bool KnownOrder(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_BGRA32;
}
PixelOrder OrderOf(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGBA32 ? PixelOrder::Rgba : PixelOrder::Bgra;
}

// How strongly a round clip lets a pixel centre through: 1 inside, falling to 0
// across the soft edge by the distance to the ellipse (exact for a circle, to
// first order for an ellipse), 0 outside.
float Strength(float cx, float cy, float ax, float ay, float soft, float px, float py) {
    const float u = (px - cx) / ax, v = (py - cy) / ay;
    const float q = std::sqrt(u * u + v * v);  // 1 on the ellipse
    if (q >= 1) {
        return 0;
    }
    const float g = std::sqrt(u * u / (ax * ax) + v * v / (ay * ay));
    if (soft <= 0 || g <= 0) {
        return 1;
    }
    return Clamp01((1 - q) * q / g / soft);
}

// The pixels of a row whose centres lie inside an ellipse of radii rx, ry, as
// [x0, x1); empty when none.
std::pair<int, int> Chord(float cx, float cy, float rx, float ry, float py) {
    if (rx <= 0 || ry <= 0) {
        return {0, 0};
    }
    const float v = (py - cy) / ry;
    if (v <= -1 || v >= 1) {
        return {0, 0};
    }
    const float half = rx * std::sqrt(1 - v * v);
    return {static_cast<int>(std::ceil(cx - half - 0.5f)),
            static_cast<int>(std::floor(cx + half - 0.5f)) + 1};
}

}  // namespace

bool Painter::OwnSizeOnTarget(const Op& op) const {
    const SDL_FRect& d = op.dest;
    return _target && _target->format->format == SDL_PIXELFORMAT_BGRA32 && !SDL_MUSTLOCK(_target) &&
           op.flip == SDL_FLIP_NONE && d.w == static_cast<float>(op.source.w) &&
           d.h == static_cast<float>(op.source.h) && d.x == std::floor(d.x) &&
           d.y == std::floor(d.y);
}

SDL_Rect Painter::DrawnArea(const Op& op, const void* extraClip) const {
    SDL_Rect area = Intersect(
        {static_cast<int>(op.dest.x), static_cast<int>(op.dest.y), op.source.w, op.source.h},
        {0, 0, _target->w, _target->h});
    if (op.clipped) {
        area = Intersect(area, op.clip);
    }
    if (const auto* extra = static_cast<const SDL_Rect*>(extraClip)) {
        area = Intersect(area, *extra);
    }
    return area;
}

bool Painter::BlendTinted(const Op& op, const void* extraClip) {
    const SDL_Color& c = op.color;
    if ((c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) || !OwnSizeOnTarget(op)) {
        return false;
    }
    const std::uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    Uint32 format = 0;
    bool locked = false;
    if (op.pixels) {
        if (SDL_MUSTLOCK(op.pixels)) {
            return false;
        }
        pixels = static_cast<const std::uint8_t*>(op.pixels->pixels);
        pitch = op.pixels->pitch;
        width = op.pixels->w;
        height = op.pixels->h;
        format = op.pixels->format->format;
    } else {
        // A texture of pixels of its own (a picture stretched once) can be read
        // only when it was made to be written.
        int access = 0;
        void* lockedPixels = nullptr;
        if (SDL_QueryTexture(op.texture, &format, &access, &width, &height) != 0 ||
            access != SDL_TEXTUREACCESS_STREAMING ||
            SDL_LockTexture(op.texture, nullptr, &lockedPixels, &pitch) != 0) {
            return false;
        }
        pixels = static_cast<const std::uint8_t*>(lockedPixels);
        locked = true;
    }
    const SDL_Rect whole{0, 0, width, height};
    if (!KnownOrder(format) || !pixels || !Contains(whole, op.source)) {
        if (locked) {
            SDL_UnlockTexture(op.texture);
        }
        return false;
    }
    const SDL_Rect area = DrawnArea(op, extraClip);
    if (!Empty(area)) {
        // What the renderer was asked to draw before lands first.
        SDL_RenderFlush(_renderer);
        const int dx = static_cast<int>(op.dest.x), dy = static_cast<int>(op.dest.y);
        const Tint tint{c.r, c.g, c.b, c.a};
        auto* target = static_cast<std::uint8_t*>(_target->pixels);
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint8_t* from = pixels +
                                       static_cast<std::ptrdiff_t>(op.source.y + y - dy) * pitch +
                                       static_cast<std::ptrdiff_t>(op.source.x + area.x - dx) * 4;
            std::uint8_t* to = target + static_cast<std::ptrdiff_t>(y) * _target->pitch +
                               static_cast<std::ptrdiff_t>(area.x) * 4;
            BlendTintedRow(from, OrderOf(format), to, area.w, tint);
        }
    }
    if (locked) {
        SDL_UnlockTexture(op.texture);
    }
    return true;
}

bool Painter::CanBlendRound(const Op& op) const {
    if (!OwnSizeOnTarget(op) || !op.pixels || SDL_MUSTLOCK(op.pixels) ||
        !KnownOrder(op.pixels->format->format) ||
        !Contains({0, 0, op.pixels->w, op.pixels->h}, op.source)) {
        return false;
    }
    return std::none_of(_roundMeshes.begin(), _roundMeshes.end(),
                        [](const RoundMesh& m) { return m.empty; });
}

void Painter::BlendRound(const Op& op, const Recording& frame, const void* extraClip) {
    const SDL_Rect area = Intersect(DrawnArea(op, extraClip), op.bounds);
    if (Empty(area)) {
        return;
    }
    SDL_RenderFlush(_renderer);
    const RoundEdge* rounds = frame.rounds.data() + op.firstRound;
    const std::uint32_t count = op.roundCount;
    const SDL_Surface* source = op.pixels;
    const PixelOrder order = OrderOf(source->format->format);
    const SDL_Color& c = op.color;
    const Tint tint{c.r, c.g, c.b, c.a};
    const int dx = static_cast<int>(op.dest.x), dy = static_cast<int>(op.dest.y);
    const int left = area.x, right = area.x + area.w;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // The pixels any clip lets through at all, and those all of them let
        // through whole: a pixel's width inside each inner edge.
        int x0 = left, x1 = right, full0 = left, full1 = right;
        for (std::uint32_t i = 0; i < count; ++i) {
            const RoundEdge& e = rounds[i];
            auto [o0, o1] = Chord(e.cx, e.cy, e.ax, e.ay, py);
            auto [f0, f1] = Chord(e.cx, e.cy, e.ax - e.soft - 1, e.ay - e.soft - 1, py);
            x0 = std::max(x0, o0);
            x1 = std::min(x1, o1);
            full0 = std::max(full0, f0);
            full1 = std::min(full1, f1);
        }
        if (x1 <= x0) {
            continue;
        }
        full0 = std::clamp(full0, x0, x1);
        full1 = std::clamp(full1, full0, x1);
        const std::uint8_t* from =
            static_cast<const std::uint8_t*>(source->pixels) +
            static_cast<std::ptrdiff_t>(op.source.y + y - dy) * source->pitch +
            static_cast<std::ptrdiff_t>(op.source.x - dx) * 4;
        std::uint8_t* to = static_cast<std::uint8_t*>(_target->pixels) +
                           static_cast<std::ptrdiff_t>(y) * _target->pitch;
        // The soft edge, pixel by pixel: the copy's alpha scaled by every clip.
        auto edge = [&](int from_x, int to_x) {
            for (int x = from_x; x < to_x; ++x) {
                float strength = 1;
                for (std::uint32_t i = 0; i < count && strength > 0; ++i) {
                    const RoundEdge& e = rounds[i];
                    strength *=
                        Strength(e.cx, e.cy, e.ax, e.ay, e.soft, static_cast<float>(x) + 0.5f, py);
                }
                const auto alpha =
                    static_cast<std::uint8_t>(std::lround(static_cast<float>(c.a) * strength));
                if (alpha > 0) {
                    BlendTintedRow(from + static_cast<std::ptrdiff_t>(x) * 4, order,
                                   to + static_cast<std::ptrdiff_t>(x) * 4, 1,
                                   Tint{c.r, c.g, c.b, alpha});
                }
            }
        };
        edge(x0, full0);
        if (full1 > full0) {
            BlendTintedRow(from + static_cast<std::ptrdiff_t>(full0) * 4, order,
                           to + static_cast<std::ptrdiff_t>(full0) * 4, full1 - full0, tint);
        }
        edge(full1, x1);
    }
}

void Painter::Clear(const Color& color) {
    _clip.reset();
    SetRoundClips({});
    Op op;
    op.kind = Op::Kind::Clear;
    op.color = Bytes(color);
    Submit(op);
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

void Painter::SetClip(std::optional<Rect> rect) {
    _clip = rect;
}

void Painter::SetRoundClips(std::span<const RoundClip> clips) {
    if (std::equal(clips.begin(), clips.end(), _roundClips.begin(), _roundClips.end())) {
        return;
    }
    _roundClips.assign(clips.begin(), clips.end());
    _roundMeshes.clear();
    for (const RoundClip& clip : _roundClips) {
        RoundMesh m;
        Rect r = Rect::MinMax(clip.rect.Min(), clip.rect.Max());
        m.ax = r.width / 2;
        m.ay = r.height / 2;
        m.cx = r.x + m.ax;
        m.cy = static_cast<float>(_height) - (r.y + m.ay);
        m.empty = !(m.ax > 0 && m.ay > 0);
        float soft = std::isfinite(clip.softness) ? clip.softness : 0;
        soft = std::clamp(soft, 0.0f, std::min(m.ax, m.ay));
        m.bx = m.ax - soft;
        m.by = m.ay - soft;
        m.ring = soft > 0;
        // Sides short enough that the polygon stays within a fifth of a pixel of
        // the curve.
        float radius = std::max(m.ax, m.ay);
        int sides = 8;
        if (radius > 0.2f) {
            sides = static_cast<int>(
                std::ceil(static_cast<float>(M_PI) / std::acos(1 - 0.2f / radius)));
        }
        sides = std::clamp(sides, 8, 512);
        m.safe = std::cos(static_cast<float>(M_PI) / static_cast<float>(sides));
        m.inner.reserve(static_cast<std::size_t>(sides));
        m.outer.reserve(static_cast<std::size_t>(sides));
        for (int k = 0; k < sides; ++k) {
            float angle =
                2 * static_cast<float>(M_PI) * static_cast<float>(k) / static_cast<float>(sides);
            float c = std::cos(angle), s = std::sin(angle);
            m.outer.push_back({m.cx + m.ax * c, m.cy + m.ay * s});
            m.inner.push_back({m.cx + m.bx * c, m.cy + m.by * s});
        }
        m.x0 = m.cx - m.ax;
        m.x1 = m.cx + m.ax;
        m.y0 = m.cy - m.ay;
        m.y1 = m.cy + m.ay;
        _roundMeshes.push_back(std::move(m));
    }
}

bool Painter::InsideRoundClips(float x0, float y0, float x1, float y1) const {
    for (const RoundMesh& m : _roundMeshes) {
        if (m.empty || m.bx <= 0 || m.by <= 0) {
            return false;
        }
        for (SDL_FPoint p :
             {SDL_FPoint{x0, y0}, SDL_FPoint{x1, y0}, SDL_FPoint{x0, y1}, SDL_FPoint{x1, y1}}) {
            float u = (p.x - m.cx) / m.bx, v = (p.y - m.cy) / m.by;
            if (u * u + v * v > m.safe * m.safe) {
                return false;
            }
        }
    }
    return true;
}

void Painter::SubmitRound(SDL_Texture* texture, bool smooth, std::vector<SDL_Vertex>& triangles) {
    std::vector<SDL_Vertex> cut;
    for (const RoundMesh& m : _roundMeshes) {
        cut.clear();
        CutToRound(m, triangles, cut);
        triangles.swap(cut);
    }
    if (triangles.empty()) {
        return;
    }
    Op op;
    op.kind = Op::Kind::Geometry;
    op.texture = texture;
    op.smooth = smooth;
    op.firstVertex = static_cast<std::uint32_t>(_current->vertices.size());
    op.vertexCount = static_cast<std::uint32_t>(triangles.size());
    _current->vertices.insert(_current->vertices.end(), triangles.begin(), triangles.end());
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    Submit(op);
}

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
    if (!_roundMeshes.empty() && !InsideRoundClips(left, top, right, bottom)) {
        std::vector<SDL_Vertex> triangles;
        Quad(left, top, right, bottom, 0, 0, 0, 0, Bytes(color), triangles);
        SubmitRound(nullptr, false, triangles);
        return;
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

namespace {

// A copy of an ARGB8888 surface half as wide and as high, each pixel the mean of
// four weighted by their alpha, so that clear pixels lend no colour to the edge.
SDL_Surface* HalfSize(SDL_Surface* surface) {
    const int w = std::max(1, surface->w / 2), h = std::max(1, surface->h / 2);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        return nullptr;
    }
    auto pixel = [&](int x, int y) {
        x = std::min(x, surface->w - 1);
        y = std::min(y, surface->h - 1);
        return reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch)[x];
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     y * out->pitch);
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = 0, r = 0, g = 0, b = 0;
            for (std::uint32_t p : {pixel(2 * x, 2 * y), pixel(2 * x + 1, 2 * y),
                                    pixel(2 * x, 2 * y + 1), pixel(2 * x + 1, 2 * y + 1)}) {
                std::uint32_t pa = p >> 24;
                a += pa;
                r += ((p >> 16) & 0xFF) * pa;
                g += ((p >> 8) & 0xFF) * pa;
                b += (p & 0xFF) * pa;
            }
            std::uint32_t out_a = (a + 2) / 4;
            if (a > 0) {
                r = (r + a / 2) / a;
                g = (g + a / 2) / a;
                b = (b + a / 2) / a;
            }
            row[x] = (out_a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

}  // namespace

SDL_Texture* Painter::TextureOf(const Picture& picture, bool grey, int level) {
    std::uint64_t key = (picture.Id() * 2 + (grey ? 1 : 0)) * 4 + static_cast<std::uint64_t>(level);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        it->second.frame = _frames;
        return it->second.texture;
    }
    SDL_Surface* surface = grey ? picture.GreySurface() : picture.Surface();
    SDL_Texture* texture = nullptr;
    if (level == 0) {
        texture = SDL_CreateTextureFromSurface(_renderer, surface);
    } else if (SDL_Surface* smaller =
                   SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        for (int l = 0; smaller && l < level; ++l) {
            SDL_Surface* half = HalfSize(smaller);
            SDL_FreeSurface(smaller);
            smaller = half;
        }
        if (smaller) {
            texture = SDL_CreateTextureFromSurface(_renderer, smaller);
            SDL_FreeSurface(smaller);
        }
    }
    CachedTexture cached;
    cached.texture = texture;
    cached.frame = _frames;
    cached.picture = picture.weak_from_this();
    // A picture not held by shared pointers cannot tell when it goes.
    cached.owned = cached.picture.owner_before(std::weak_ptr<const Picture>{}) ||
                   std::weak_ptr<const Picture>{}.owner_before(cached.picture);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        cached.bytes = std::int64_t{w} * h * 4;
    }
    _textureBytes += cached.bytes;
    _textures.emplace(key, std::move(cached));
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
    if (!_roundMeshes.empty() &&
        !InsideRoundClips(op.dest.x, op.dest.y, op.dest.x + op.dest.w, op.dest.y + op.dest.h)) {
        op.pixels = pixels;
        if (CanBlendRound(op)) {
            // Drawn here pixel by pixel: whole spans inside, coverage on the edge.
            op.kind = Op::Kind::RoundCopy;
            op.firstRound = static_cast<std::uint32_t>(_current->rounds.size());
            op.roundCount = static_cast<std::uint32_t>(_roundMeshes.size());
            for (const RoundMesh& m : _roundMeshes) {
                _current->rounds.push_back({m.cx, m.cy, m.ax, m.ay, m.ax - m.bx});
            }
            if (_clip) {
                op.clipped = true;
                op.clip = ClipPixels(*_clip, _height);
            }
            Submit(op);
            return;
        }
        float pw = static_cast<float>(picture.Width()), ph = static_cast<float>(picture.Height());
        float u0 = static_cast<float>(op.source.x) / pw;
        float u1 = static_cast<float>(op.source.x + op.source.w) / pw;
        float v0 = static_cast<float>(op.source.y) / ph;
        float v1 = static_cast<float>(op.source.y + op.source.h) / ph;
        if (op.flip & SDL_FLIP_HORIZONTAL) {
            std::swap(u0, u1);
        }
        if (op.flip & SDL_FLIP_VERTICAL) {
            std::swap(v0, v1);
        }
        // Triangles are sampled without filtering by a software renderer: drawn at
        // half its size or less, a picture is sampled from a copy made that much
        // smaller (each of its pixels the mean of the ones it stands for).
        int level = 0;
        const float scale = std::min(op.dest.w / static_cast<float>(op.source.w),
                                     op.dest.h / static_cast<float>(op.source.h));
        while (level < 3 && scale * static_cast<float>(2 << level) <= 1.001f) {
            ++level;
        }
        if (level > 0) {
            if (SDL_Texture* smaller = TextureOf(picture, pixels != picture.Surface(), level)) {
                texture = smaller;
            }
        }
        std::vector<SDL_Vertex> triangles;
        Quad(op.dest.x, op.dest.y, op.dest.x + op.dest.w, op.dest.y + op.dest.h, u0, v0, u1, v1,
             op.color, triangles);
        SubmitRound(texture, smooth, triangles);
        return;
    }
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    op.pixels = pixels;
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
    op.pixels = nullptr;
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
        if (!_roundMeshes.empty()) {
            std::vector<SDL_Vertex> triangles = vertices;
            for (auto& v : triangles) {
                v.color.a = ToByte(color.a * alpha);
            }
            SubmitRound(texture, true, triangles);
            return;
        }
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
    if (!_roundMeshes.empty() &&
        !InsideRoundClips(op.dest.x, op.dest.y, op.dest.x + op.dest.w, op.dest.y + op.dest.h)) {
        std::vector<SDL_Vertex> triangles;
        Quad(op.dest.x, op.dest.y, op.dest.x + op.dest.w, op.dest.y + op.dest.h, 0, 0, 1, 1,
             op.color, triangles);
        SubmitRound(glyph.texture, op.smooth, triangles);
        return;
    }
    if (_clip) {
        op.clipped = true;
        op.clip = ClipPixels(*_clip, _height);
    }
    Submit(op);
}

}  // namespace Engine
