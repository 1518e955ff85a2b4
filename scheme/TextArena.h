#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace Stories::Scheme {

// Keeps many short texts (the localization keys of a scene's phrases) in a few
// large blocks instead of one allocation each. The texts stay where they are for
// the life of the arena, also when it is moved; they are never freed one by one.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&&) noexcept = default;
    TextArena& operator=(TextArena&&) noexcept = default;

    // A copy of `text` that lives as long as the arena.
    std::string_view Keep(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        if (text.size() > _left) {
            NewBlock(text.size());
        }
        char* at = _next;
        std::memcpy(at, text.data(), text.size());
        _next += text.size();
        _left -= text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kFirstBlock = 1024;
    static constexpr std::size_t kLargestBlock = 64 * 1024;

    void NewBlock(std::size_t atLeast) {
        _blockSize = _blocks.empty() ? kFirstBlock : std::min(_blockSize * 2, kLargestBlock);
        const std::size_t size = std::max(_blockSize, atLeast);
        _blocks.emplace_back(new char[size]);
        _next = _blocks.back().get();
        _left = size;
    }

    std::vector<std::unique_ptr<char[]>> _blocks;
    char* _next = nullptr;
    std::size_t _left = 0;
    std::size_t _blockSize = 0;
};

}  // namespace Stories::Scheme
