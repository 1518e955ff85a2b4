#pragma once

// A tinted picture blended over the picture drawn so far, in software: each
// source pixel's colour and alpha multiplied by the tint, its colour by its alpha,
// then laid over the target (`target = source + (1 - alpha) * target`, alpha
// too), every step a product of two bytes divided by 255 and rounded down. These
// are the pixels SDL's software renderer gives for a tinted copy at its own size,
// bit for bit, in a fraction of its time: the steps run on whole rows, eight
// channels at a time.

#include <cstdint>

namespace Engine {

// The order of a 32-bit pixel's bytes in memory.
enum class PixelOrder : std::uint8_t {
    Rgba,  // R, G, B, A (SDL_PIXELFORMAT_RGBA32 on a little-endian machine: ABGR8888)
    Bgra,  // B, G, R, A (ARGB8888 on a little-endian machine)
};

struct Tint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Blends `count` source pixels of `order` over as many target pixels in B, G, R,
// A order. The two rows do not overlap.
void BlendTintedRow(const std::uint8_t* source, PixelOrder order, std::uint8_t* target, int count,
                    Tint tint);

}  // namespace Engine
