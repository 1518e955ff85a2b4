#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/Event.h"

namespace Vesk::Common {

using Engine::Subscription;

// A value holder that notifies its subscribers. Subscribing delivers the current
// value at once, then every change. Setting a value equal to the current one
// notifies nobody; for shared objects (records, maps, lists held by pointer)
// "equal" means the same object.
template <class T>
class ObservableProperty {
public:
    ObservableProperty() = default;
    explicit ObservableProperty(T value) : _value(std::move(value)) {}
    ObservableProperty(const ObservableProperty&) = delete;
    ObservableProperty& operator=(const ObservableProperty&) = delete;

    const T& Value() const { return _value; }
    void SetValue(T value) {
        if (_value == value) {
            return;
        }
        _value = std::move(value);
        _changed.Invoke(_value);
    }
    // Notifies the subscribers with the current value even though it did not change
    // (after changing the inside of a held object).
    void ForceNotify() { _changed.Invoke(_value); }

    [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> onValue) {
        auto subscription = _changed.Subscribe(onValue);
        onValue(_value);
        return subscription;
    }
    // Only later changes, not the current value.
    [[nodiscard]] Subscription SubscribeChanges(std::function<void(const T&)> onValue) {
        return _changed.Subscribe(std::move(onValue));
    }
    std::size_t SubscriberCount() const { return _changed.Count(); }

private:
    T _value{};
    Engine::Event<const T&> _changed;
};

// What changed in an ObservableCollection.
enum class CollectionChange { Add, Remove, Replace, Reset };

template <class T>
struct CollectionEvent {
    CollectionChange change;
    std::size_t index = 0;       // Add, Remove, Replace: the position concerned
    const T* oldItem = nullptr;  // Remove, Replace
    const T* newItem = nullptr;  // Add, Replace
};

// A list that notifies adds, removals, replacements and clears (Reset).
template <class T>
class ObservableCollection {
public:
    ObservableCollection() = default;
    ObservableCollection(const ObservableCollection&) = delete;
    ObservableCollection& operator=(const ObservableCollection&) = delete;

    std::size_t Count() const { return _items.size(); }
    bool Empty() const { return _items.empty(); }
    const T& operator[](std::size_t index) const { return _items.at(index); }
    const std::vector<T>& Items() const { return _items; }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

    void Add(T item) { Insert(_items.size(), std::move(item)); }
    void Insert(std::size_t index, T item) {
        if (index > _items.size()) {
            throw std::out_of_range("ObservableCollection::Insert: index out of range");
        }
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        _events.Invoke({CollectionChange::Add, index, nullptr, &_items[index]});
    }
    void RemoveAt(std::size_t index) {
        if (index >= _items.size()) {
            throw std::out_of_range("ObservableCollection::RemoveAt: index out of range");
        }
        T old = std::move(_items[index]);
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
        _events.Invoke({CollectionChange::Remove, index, &old, nullptr});
    }
    // Removes the first equal item; false when there is none.
    bool Remove(const T& item) {
        for (std::size_t i = 0; i < _items.size(); ++i) {
            if (_items[i] == item) {
                RemoveAt(i);
                return true;
            }
        }
        return false;
    }
    void Set(std::size_t index, T item) {
        T old = std::move(_items.at(index));
        _items[index] = std::move(item);
        _events.Invoke({CollectionChange::Replace, index, &old, &_items[index]});
    }
    void Clear() {
        _items.clear();
        _events.Invoke({CollectionChange::Reset, 0, nullptr, nullptr});
    }
    // Replaces every item at once; subscribers see one Reset.
    void Reset(std::vector<T> items) {
        _items = std::move(items);
        _events.Invoke({CollectionChange::Reset, 0, nullptr, nullptr});
    }

    [[nodiscard]] Subscription Subscribe(std::function<void(const CollectionEvent<T>&)> onChange) {
        return _events.Subscribe(std::move(onChange));
    }

private:
    std::vector<T> _items;
    Engine::Event<const CollectionEvent<T>&> _events;
};

}  // namespace Vesk::Common
