#include "platform/ui/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <vector>

#include "platform/ui/Font.h"

namespace Engine {

Painter::Painter(SDL_Renderer* renderer, int width, int height, Fonts& fonts)
    : _renderer(renderer), _fonts(&fonts), _width(width), _height(height) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
    for (auto& [id, texture] : _textures) {
        SDL_DestroyTexture(texture);
    }
    for (auto& [key, texture] : _glyphs) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
}

void Painter::Resize(int width, int height) {
    _width = width;
    _height = height;
}

void Painter::Clear(const Color& color) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clip.reset();
    SDL_SetRenderDrawColor(_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                           ToByte(color.a));
    SDL_RenderClear(_renderer);
}

void Painter::SetClip(std::optional<Rect> rect) {
    _clip = rect;
    if (!rect) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    SDL_Rect r;
    r.x = static_cast<int>(std::floor(rect->x));
    r.y = static_cast<int>(std::floor(_height - rect->YMax()));
    r.w = std::max(0, static_cast<int>(std::ceil(rect->XMax())) - r.x);
    r.h = std::max(0, static_cast<int>(std::ceil(_height - rect->y)) - r.y);
    if (r.w == 0 || r.h == 0) {
        // An empty clip would lift the limit in SDL: clip to a pixel off screen instead.
        r = {-10, -10, 1, 1};
    }
    SDL_RenderSetClipRect(_renderer, &r);
}

void Painter::FillRect(const Rect& rect, const Color& color) {
    if (color.a <= 0) {
        return;
    }
    SDL_SetRenderDrawColor(_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                           ToByte(color.a));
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
    SDL_FRect r{left, top, right - left, bottom - top};
    if (color.a >= 1) {
        // Opaque fills need no blending.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(_renderer, &r);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderFillRectF(_renderer, &r);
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

void Painter::Copy(SDL_Texture* texture, const Picture& picture, const Rect& source,
                   const Rect& rect, const Color& color, bool smooth) {
    if (!texture || color.a <= 0) {
        return;
    }
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(color.a));
    SDL_SetTextureScaleMode(texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Source rectangles come with a bottom-left origin; the picture's rows go downwards.
    SDL_Rect src;
    src.x = static_cast<int>(std::lround(source.x));
    src.w = static_cast<int>(std::lround(source.width));
    src.h = static_cast<int>(std::lround(source.height));
    src.y = picture.Height() - static_cast<int>(std::lround(source.y)) - src.h;
    if (src.w <= 0 || src.h <= 0) {
        return;
    }
    int flip = SDL_FLIP_NONE;
    Rect r = rect;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
        flip |= SDL_FLIP_VERTICAL;
    }
    SDL_FRect dst{r.x, _height - r.YMax(), r.width, r.height};
    if (std::abs(dst.w - src.w) < 0.01f && std::abs(dst.h - src.h) < 0.01f) {
        // Drawn at its own size: whole pixels let the renderer copy without scaling.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(_renderer, texture, &src, &dst);
    } else {
        SDL_RenderCopyExF(_renderer, texture, &src, &dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void Painter::DrawSprite(const Sprite& sprite, const Rect& source, const Rect& rect,
                         const Color& color, float desaturation, bool smooth) {
    const Picture& picture = sprite.GetPicture();
    desaturation = Clamp01(desaturation);
    if (desaturation < 1) {
        Copy(TextureOf(picture, false), picture, source, rect, color, smooth);
    }
    if (desaturation > 0) {
        Color grey = color;
        if (desaturation < 1) {
            grey.a *= desaturation;
        }
        Copy(TextureOf(picture, true), picture, source, rect, grey, smooth);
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
        for (auto& v : vertices) {
            v.color.a = ToByte(color.a * alpha);
        }
        SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           nullptr, 0);
    };
    desaturation = Clamp01(desaturation);
    if (desaturation < 1) {
        draw(TextureOf(picture, false), 1);
    }
    if (desaturation > 0) {
        draw(TextureOf(picture, true), desaturation);
    }
}

void Painter::DrawGlyph(FontStyle style, int pixelSize, char32_t codepoint, Vector2 topLeft,
                        float scale, const Color& color) {
    if (color.a <= 0 || pixelSize <= 0) {
        return;
    }
    auto key = std::make_tuple(static_cast<int>(style), pixelSize, codepoint);
    auto it = _glyphs.find(key);
    if (it == _glyphs.end()) {
        SDL_Texture* texture = nullptr;
        if (TTF_Font* font = _fonts->Get(style, pixelSize)) {
            SDL_Color white{255, 255, 255, 255};
            if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codepoint, white)) {
                texture = SDL_CreateTextureFromSurface(_renderer, s);
                SDL_FreeSurface(s);
                if (texture) {
                    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                }
            }
        }
        it = _glyphs.emplace(key, texture).first;
    }
    SDL_Texture* texture = it->second;
    if (!texture) {
        return;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(color.a));
    SDL_FRect dst{topLeft.x, _height - topLeft.y, w * scale, h * scale};
    if (std::abs(w * scale - w) < 1 && std::abs(h * scale - h) < 1) {
        // Rastered within a pixel of their drawn size: whole pixels, unscaled, look
        // sharper (and copy faster) than a stretch by a few percent.
        dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(w), static_cast<float>(h)};
    }
    SDL_RenderCopyF(_renderer, texture, nullptr, &dst);
}

}  // namespace Engine
