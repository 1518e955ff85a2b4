// The PNG header reader that sizes a picture before (or instead of) decoding
// it: signature, the IHDR chunk and its CRC. What it lets through is within
// the limits, and every picture the decoder reads has the size the header gave,
// whether it is decoded at once or when its pixels are first asked for.

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Engine::Resources::PngHeaderLimits;
    const std::string_view bytes = StoriesFuzz::Text(data, size);
    std::optional<std::pair<int, int>> header;
    try {
        header = Engine::Resources::PngSize(bytes, "fuzz.png");
    } catch (const std::runtime_error&) {
        return 0;  // a picture past the limits, refused by name
    }
    if (!header) {
        return 0;
    }
    const auto [width, height] = *header;
    if (width < 1 || height < 1 || static_cast<std::uint32_t>(width) > PngHeaderLimits::MaxSide ||
        static_cast<std::uint32_t>(height) > PngHeaderLimits::MaxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            PngHeaderLimits::MaxPixels) {
        StoriesFuzz::Broken("the header reader let a size past its limits through");
    }
    // Decoding costs what the header claims: large claims are left at the header.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > (1u << 20)) {
        return 0;
    }
    using Traits = Engine::ResourceTraits<Engine::Sprite>;
    auto later = Traits::Decode(bytes, "fuzz", nullptr, "fuzz.png", true);
    if (later->GetPicture().Width() != width || later->GetPicture().Height() != height ||
        later->GetPicture().Decoded()) {
        StoriesFuzz::Broken("a picture left for later does not have its header's size");
    }
    // Decoded now, a damaged picture is logged and stays transparent, of its size.
    SDL_Surface* pixels = later->GetPicture().Surface();
    if (!pixels || pixels->w != width || pixels->h != height) {
        StoriesFuzz::Broken("a picture decoded later does not have its header's size");
    }
    try {
        auto now = Traits::Decode(bytes, "fuzz", nullptr, "fuzz.png", false);
        if (now->GetPicture().Width() != width || now->GetPicture().Height() != height) {
            StoriesFuzz::Broken("the decoder read another size than the header gave");
        }
    } catch (const std::runtime_error&) {
        // Not a readable picture after all: refused with the decoder's reason.
    }
    return 0;
}
