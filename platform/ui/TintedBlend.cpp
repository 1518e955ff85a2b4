/*
 * Blends a tinted row of pixels over a target row, using integer arithmetic alone.
 * `BlendTintedRow` picks the variant for the source's byte order; `BlendRow` then takes two pixels
 * at a time and leaves an odd last one to `BlendPixel`. Both paths must round at the same steps,
 * or the last pixel of an odd row would differ from its neighbours.
 */
#include "platform/ui/TintedBlend.h"

#include <cstring>

namespace Engine {

namespace {

// Eight 16-bit lanes: two pixels' channels, in the target's order B, G, R, A.
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Lanes = std::uint16_t __attribute__((vector_size(16)));

// x / 255 rounded down, exact for every product of two bytes (x <= 255 * 255).
inline Lanes Div255(Lanes x) {
    // The largest input, 65025, gives (65025 + 1 + 254) >> 8 = 255, and the sum 65280 still fits a
    // 16-bit lane. At the low end 254 gives 0 and 255 gives 1.
    return (x + 1 + (x >> 8)) >> 8;
}
inline unsigned Div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// One pixel, the same steps as the lanes below.
inline void BlendPixel(const std::uint8_t* s, PixelOrder order, std::uint8_t* d, Tint tint) {
    const bool rgba = order == PixelOrder::Rgba;
    unsigned r = s[rgba ? 0 : 2], g = s[1], b = s[rgba ? 2 : 0], a = s[3];
    a = Div255(a * tint.a);
    r = Div255(Div255(r * tint.r) * a);
    g = Div255(Div255(g * tint.g) * a);
    b = Div255(Div255(b * tint.b) * a);
    const unsigned keep = 255 - a;
    d[0] = static_cast<std::uint8_t>(b + Div255(keep * d[0]));
    d[1] = static_cast<std::uint8_t>(g + Div255(keep * d[1]));
    d[2] = static_cast<std::uint8_t>(r + Div255(keep * d[2]));
    d[3] = static_cast<std::uint8_t>(a + Div255(keep * d[3]));
}

template <PixelOrder order>
void BlendRow(const std::uint8_t* source, std::uint8_t* target, int count, Tint tint) {
    const Lanes tints = {tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a};
    const Lanes colour = {0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    const Lanes all = {255, 255, 255, 255, 255, 255, 255, 255};
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        Bytes8 s8, d8;
        // Copying through memcpy lets the rows start at any address, with no alignment needed.
        std::memcpy(&s8, source + 4 * i, 8);
        std::memcpy(&d8, target + 4 * i, 8);
        Lanes s = __builtin_convertvector(s8, Lanes);
        if constexpr (order == PixelOrder::Rgba) {
            // Swaps red and blue in both pixels, so the source matches the order of the tint and
            // the target.
            s = __builtin_shuffle(s, Lanes{2, 1, 0, 3, 6, 5, 4, 7});
        }
        const Lanes d = __builtin_convertvector(d8, Lanes);
        s = Div255(s * tints);
        // Spreads each pixel's alpha, already tinted, over its four lanes. The mask below keeps
        // the alpha lane from being multiplied by itself.
        const Lanes alpha = __builtin_shuffle(s, Lanes{3, 3, 3, 3, 7, 7, 7, 7});
        // The colour by its alpha; the alpha stays.
        s = (Div255(s * alpha) & colour) | (s & ~colour);
        const Lanes out = s + Div255((all - alpha) * d);
        // Each lane is at most 255 here, so narrowing to bytes loses nothing.
        d8 = __builtin_convertvector(out, Bytes8);
        std::memcpy(target + 4 * i, &d8, 8);
    }
    for (; i < count; ++i) {
        BlendPixel(source + 4 * i, order, target + 4 * i, tint);
    }
}

}  // namespace

void BlendTintedRow(const std::uint8_t* source, PixelOrder order, std::uint8_t* target, int count,
                    Tint tint) {
    if (order == PixelOrder::Rgba) {
        BlendRow<PixelOrder::Rgba>(source, target, count, tint);
    } else {
        BlendRow<PixelOrder::Bgra>(source, target, count, tint);
    }
}

}  // namespace Engine
