#pragma once

// The one drawing path. Everything visible is drawn through a Painter over an
// SDL_Renderer: the headless backend gives it a software renderer on an offscreen
// surface, the desktop window the window's renderer. Positions given to the
// painter are screen pixels with the origin at the bottom left.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Resources.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
struct SDL_Rect;

namespace Engine {

enum class FontStyle : std::uint8_t;
class Fonts;

class Painter {
public:
    // Glyphs are drawn from `fonts`.
    Painter(SDL_Renderer* renderer, int width, int height, Fonts& fonts);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* Renderer() const { return _renderer; }
    // The surface a software renderer draws into (ARGB8888), or none: tinted
    // copies at their own size are then blended here, with the renderer's pixels.
    void SetSoftwareTarget(SDL_Surface* target) { _target = target; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // A new size draws the next frame whole.
    void Resize(int width, int height);

    // Frames. When the target keeps its picture from one frame to the next (an
    // offscreen image, not a window's back buffer), the calls between BeginFrame
    // and EndFrame are recorded, compared with the previous frame's, and only the
    // pixels where the two differ are drawn again, by the calls that reach them:
    // the picture is the one a whole drawing would give. Otherwise, and outside a
    // frame, every call draws at once.
    void SetKeepsPicture(bool keeps);
    bool KeepsPicture() const { return _keepsPicture; }
    void BeginFrame();
    void EndFrame();
    // Draws the next frame whole (the picture was changed from outside).
    void Invalidate();
    // Pixels the last frame drew again (the whole image for a frame drawn whole).
    std::uint64_t LastRedrawnArea() const { return _lastRedrawn; }

    void Clear(const Color& color);
    // Limits drawing to `rect` (screen pixels); none lifts the limit.
    void SetClip(std::optional<Rect> rect);
    const std::optional<Rect>& Clip() const { return _clip; }

    // Limits drawing to the inside of ellipses as well (each the ellipse inscribed
    // in a screen rectangle, pixels, origin bottom left): what a call draws fades
    // out over the last `softness` pixels inside each edge, so the edge is smooth
    // at any size. An empty list lifts the limit; the rectangle clip still holds.
    struct RoundClip {
        Rect rect;
        float softness = 1;
        bool operator==(const RoundClip&) const = default;
    };
    void SetRoundClips(std::span<const RoundClip> clips);
    const std::vector<RoundClip>& RoundClips() const { return _roundClips; }

    void FillRect(const Rect& rect, const Color& color);
    // Draws `source` (pixels of the sprite's picture, origin bottom-left) into `rect`.
    // `desaturation` 0 draws the colours, 1 the greys, between blends them.
    // A negative rectangle size mirrors the picture on that axis.
    // `smooth` false stretches without filtering: right for slices of uniform colour,
    // and much faster in software.
    void DrawSprite(const Sprite& sprite, const Rect& source, const Rect& rect, const Color& color,
                    float desaturation = 0, bool smooth = true);
    // A sprite cut by a fill amount around its centre (a clockwise radial fill from
    // the top).
    void DrawRadial(const Sprite& sprite, const Rect& rect, const Color& color, float amount,
                    float desaturation = 0);
    // One glyph of a font at a pixel size, its line box's top-left corner at `topLeft`,
    // scaled by `scale` (layout units to pixels over the raster size).
    void DrawGlyph(FontStyle style, int pixelSize, char32_t codepoint, Vector2 topLeft, float scale,
                   const Color& color);

    std::size_t CachedTextureCount() const { return _textures.size() + _glyphs.size(); }
    // Textures of pictures are kept while their pictures live and, past
    // `bytes` of them, only the most recently drawn (what the frame just drawn
    // uses always stays): a long run does not keep every picture it ever drew.
    void SetTextureBudget(std::int64_t bytes) { _textureBudget = bytes; }
    std::int64_t TextureBudget() const { return _textureBudget; }
    std::int64_t CachedTextureBytes() const { return _textureBytes; }
    static constexpr std::int64_t kDefaultTextureBudget = std::int64_t{192} << 20;
    // Pictures kept scaled to the size a stretched copy of the last frame drew them.
    std::size_t PrescaledCount() const { return _prescaled.size(); }

private:
    struct Op;
    struct Recording;
    struct Glyph;
    Glyph MakeGlyph(SDL_Surface* box);
    // The picture's texture; `level` n: a copy 2^n times smaller each way.
    SDL_Texture* TextureOf(const Picture& picture, bool grey, int level = 0);
    void Copy(SDL_Texture* texture, SDL_Surface* pixels, const Picture& picture, const Rect& source,
              const Rect& rect, const Color& color, bool smooth);
    void Prescale(Op& op, SDL_Surface* pixels);
    void ForgetPrescaled(bool all);
    void Submit(Op& op);
    // Draws triangles (renderer pixels, rows from the top) cut to the round clips.
    void SubmitRound(SDL_Texture* texture, bool smooth, std::vector<SDL_Vertex>& triangles);
    // Whether a rectangle of renderer pixels lies wholly where the round clips
    // draw at full strength, so that it can be drawn as it is.
    bool InsideRoundClips(float x0, float y0, float x1, float y1) const;
    struct RoundMesh;
    static void CutToRound(const RoundMesh& mesh, const std::vector<SDL_Vertex>& in,
                           std::vector<SDL_Vertex>& out);
    void Run(const Op& op, const Recording& frame, const void* extraClip);
    // Whether a copy is at its own size, on whole pixels, onto a software target.
    bool OwnSizeOnTarget(const Op& op) const;
    SDL_Rect DrawnArea(const Op& op, const void* extraClip) const;
    bool BlendTinted(const Op& op, const void* extraClip);
    struct RoundEdge;
    // Where a copy at its own size under the round clips may be blended here.
    bool CanBlendRound(const Op& op) const;
    void BlendRound(const Op& op, const Recording& frame, const void* extraClip);
    void ApplyClip(const Op& op, const void* extraClip);
    void Redraw();
    bool Covers(const Op& op) const;

    SDL_Renderer* _renderer;
    SDL_Surface* _target = nullptr;
    Fonts* _fonts;
    int _width;
    int _height;
    std::optional<Rect> _clip;
    std::vector<RoundClip> _roundClips;
    std::vector<RoundMesh> _roundMeshes;  // the clips as polygons, renderer pixels
    bool _keepsPicture = false;
    bool _inFrame = false;
    bool _recording = false;            // in a frame, keeping the picture
    std::unique_ptr<Op> _pendingClear;  // drawn whole: waits for what comes over it
    bool _pictureKnown = false;         // the target shows what `_previous` draws
    std::uint64_t _lastRedrawn = 0;
    std::unique_ptr<Recording> _current;
    std::unique_ptr<Recording> _previous;
    // Textures per picture (its grey copy, its smaller copies), by the picture's
    // unique id, with the frame that last drew each.
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<const Picture> picture;
        bool owned = false;  // the picture is held by shared pointers (it can go)
        std::uint64_t frame = 0;
        std::int64_t bytes = 0;
    };
    std::unordered_map<std::uint64_t, CachedTexture> _textures;
    std::int64_t _textureBytes = 0;
    std::int64_t _textureBudget = kDefaultTextureBudget;
    // Drops the textures no later frame can draw (their pictures are gone) and,
    // over the budget, the least recently drawn; none the last frame drew.
    void TrimTextures();
    // A glyph's picture cut to its visible pixels, and where they are in its box.
    struct Glyph {
        SDL_Texture* texture = nullptr;  // null: nothing to draw
        int x = 0, y = 0;                // the cut's offset in the box
        int width = 0, height = 0;       // the cut
        int boxWidth = 0, boxHeight = 0;
    };
    std::map<std::tuple<int, int, char32_t>, Glyph> _glyphs;
    // A smooth stretched copy, while recording, is drawn at its own size from its
    // picture stretched once to that size (what the renderer does for every such
    // copy, so the pixels are the same): it may then be clipped to the damage
    // rather than grow it, and a backdrop that stays is not stretched every frame.
    // Kept while the last frame drew it; by texture, source rectangle and size.
    struct Prescaled {
        SDL_Texture* texture = nullptr;
        std::uint64_t frame = 0;
        std::int64_t pixels = 0;
    };
    std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, Prescaled> _prescaled;
    std::int64_t _prescaledPixels = 0;
    std::uint64_t _frames = 0;
};

}  // namespace Engine
