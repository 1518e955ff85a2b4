/*
 * Converts colours between hex text and float components; ToHex writes all four bytes, so Parse
 * reads its output back, rounded to steps of 1/255.
 */
#include "platform/ui/Geometry.h"

#include <cstdio>

namespace Engine {

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255, so six digits give an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char c = text[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) {
                return std::nullopt;
            }
            // Two digits make one byte: "8F" gives 8 * 16 + 15 = 143.
            v = v * 16 + d;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(v);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHex() const {
    // Nine characters and the terminating zero fill this exactly.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buf;
}

}  // namespace Engine
