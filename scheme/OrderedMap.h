#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Stories::Scheme {

// A map that keeps insertion order (the story document's maps keep document order:
// several operations take the first entry or walk entries in order). Small maps are
// searched linearly; larger ones get a hash index, built on first lookup. Keys need
// std::hash and std::equal_to.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) : _entries(other._entries) {}
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            _entries = other._entries;
            _index.reset();
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    std::size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    void Reserve(std::size_t n) { _entries.reserve(n); }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    const Entry& EntryAt(std::size_t position) const { return _entries.at(position); }
    Entry& EntryAt(std::size_t position) { return _entries.at(position); }
    const Entry& First() const { return _entries.at(0); }

    // Adds the entry at the end; false (and nothing added) when the key is there.
    bool Insert(K key, V value) {
        if (Find(key)) {
            return false;
        }
        _entries.emplace_back(std::move(key), std::move(value));
        if (_index) {
            _index->emplace(_entries.back().first, _entries.size() - 1);
        }
        return true;
    }
    // Adds without looking for the key first (the caller knows it is new).
    void Append(K key, V value) {
        _entries.emplace_back(std::move(key), std::move(value));
        _index.reset();
    }

    bool Erase(const K& key) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (std::equal_to<K>{}(it->first, key)) {
                _entries.erase(it);
                _index.reset();
                return true;
            }
        }
        return false;
    }

    const V* Find(const K& key) const {
        std::size_t i = IndexOf(key);
        return i == kNone ? nullptr : &_entries[i].second;
    }
    V* Find(const K& key) {
        std::size_t i = IndexOf(key);
        return i == kNone ? nullptr : &_entries[i].second;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }
    const V& At(const K& key) const {
        if (const V* v = Find(key)) {
            return *v;
        }
        throw std::out_of_range("The map has no such key");
    }
    V& At(const K& key) {
        if (V* v = Find(key)) {
            return *v;
        }
        throw std::out_of_range("The map has no such key");
    }

    bool operator==(const OrderedMap& other) const { return _entries == other._entries; }

private:
    static constexpr std::size_t kLinearLimit = 12;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t IndexOf(const K& key) const {
        if (_entries.size() <= kLinearLimit) {
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                if (std::equal_to<K>{}(_entries[i].first, key)) {
                    return i;
                }
            }
            return kNone;
        }
        if (!_index || _index->size() != _entries.size()) {
            _index = std::make_unique<std::unordered_map<K, std::size_t>>();
            _index->reserve(_entries.size());
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                _index->emplace(_entries[i].first, i);
            }
        }
        auto found = _index->find(key);
        return found == _index->end() ? kNone : found->second;
    }

    std::vector<Entry> _entries;
    // Made on the first lookup in a larger map.
    mutable std::unique_ptr<std::unordered_map<K, std::size_t>> _index;
};

}  // namespace Stories::Scheme
