#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Stories::Scheme {

// Keeps many short texts (the localization keys of a scene's phrases) and small
// arrays of plain records in a few large blocks instead of one allocation each.
// They stay where they are for the life of the arena, also when it is moved; they
// are never freed one by one (so the records must need no destructor).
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

    // Room for `count` records made from `T{}`, which live as long as the arena.
    template <class T>
    std::span<T> KeepArray(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T>);
        if (count == 0) {
            return {};
        }
        const std::size_t bytes = count * sizeof(T);
        std::size_t skip = Misalignment(alignof(T));
        if (skip + bytes > _left) {
            NewBlock(bytes + alignof(T));
            skip = Misalignment(alignof(T));
        }
        _next += skip;
        _left -= skip;
        T* first = reinterpret_cast<T*>(_next);
        for (std::size_t i = 0; i < count; ++i) {
            ::new (static_cast<void*>(first + i)) T{};
        }
        _next += bytes;
        _left -= bytes;
        return {first, count};
    }

private:
    std::size_t Misalignment(std::size_t alignment) const {
        const auto at = reinterpret_cast<std::uintptr_t>(_next);
        return (alignment - at % alignment) % alignment;
    }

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
