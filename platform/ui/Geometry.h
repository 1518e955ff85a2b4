#pragma once

// Small value types of the visual layer. UI and stage coordinates have their origin
// at the bottom left with y growing upwards, as screen positions in InputState do.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Input.h"

namespace Engine {

inline Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
inline Vector2 operator*(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
inline Vector2 operator/(Vector2 a, float s) {
    return {a.x / s, a.y / s};
}
inline float Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float SqrLength(Vector2 v) {
    return v.x * v.x + v.y * v.y;
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// An axis-aligned rectangle: its bottom-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 Size() const { return {width, height}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
    static Rect MinMax(Vector2 a, Vector2 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    static Rect Intersect(const Rect& a, const Rect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// Colour with components from 0 to 1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    bool operator==(const Color&) const = default;

    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
    static Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out); none when malformed.
    static std::optional<Color> Parse(std::string_view text);
    std::string ToHex() const;  // "#RRGGBBAA"
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {Engine::Lerp(a.r, b.r, t), Engine::Lerp(a.g, b.g, t), Engine::Lerp(a.b, b.b, t),
                Engine::Lerp(a.a, b.a, t)};
    }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

inline std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// A scale-and-offset map per axis (the visual layer has no rotation):
// world = local * scale + offset.
struct Affine {
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
    Vector2 Apply(Vector2 p) const { return p * scale + offset; }
    Vector2 Inverse(Vector2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0,
                scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
    }
    Rect Apply(const Rect& r) const { return Rect::MinMax(Apply(r.Min()), Apply(r.Max())); }
    // this ∘ inner: apply `inner` first.
    Affine Then(const Affine& inner) const {
        return {scale * inner.scale, inner.offset * scale + offset};
    }
};

}  // namespace Engine
