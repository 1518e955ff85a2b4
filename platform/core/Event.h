#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// An RAII token for one subscription. Dropping it (or calling Reset) ends the
// subscription; it is safe to outlive the thing it subscribed to.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto cancel = std::exchange(_cancel, nullptr)) {
            cancel();
        }
    }
    explicit operator bool() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

// A list of subscribers invoked in subscription order. The list is immutable and
// replaced as a whole on every change, so subscribing or unsubscribing from inside
// a handler never disturbs the invocation under way: changes take effect from the
// next invocation. `H` is the stored callable (any copyable callable taking Args).
template <class H, class... Args>
class BasicEvent {
public:
    using Handler = H;

    BasicEvent() : _impl(std::make_shared<Impl>()) {}
    BasicEvent(const BasicEvent&) = delete;
    BasicEvent& operator=(const BasicEvent&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        auto id = _impl->Add(std::move(handler));
        std::weak_ptr<Impl> weak = _impl;
        return Subscription([weak, id] {
            if (auto impl = weak.lock()) {
                impl->Remove(id);
            }
        });
    }

    void Invoke(Args... args) const {
        auto snapshot = _impl->list;  // keeps the list alive while handlers run
        for (const auto& entry : *snapshot) {
            entry.handler(args...);
        }
    }

    void Clear() { _impl->list = std::make_shared<const List>(); }
    std::size_t Count() const { return _impl->list->size(); }
    bool Empty() const { return _impl->list->empty(); }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    struct Impl {
        std::shared_ptr<const List> list = std::make_shared<const List>();
        std::uint64_t next = 1;
        std::uint64_t Add(Handler handler) {
            auto copy = std::make_shared<List>(*list);
            copy->push_back({next, std::move(handler)});
            list = std::move(copy);
            return next++;
        }
        void Remove(std::uint64_t id) {
            auto it = std::find_if(list->begin(), list->end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == list->end()) {
                return;
            }
            auto copy = std::make_shared<List>();
            copy->reserve(list->size() - 1);
            for (const auto& e : *list) {
                if (e.id != id) {
                    copy->push_back(e);
                }
            }
            list = std::move(copy);
        }
    };
    std::shared_ptr<Impl> _impl;
};

template <class... Args>
using Event = BasicEvent<std::function<void(Args...)>, Args...>;

}  // namespace Engine
