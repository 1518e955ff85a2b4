#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/common/Delegate.h"
#include "platform/core/Event.h"

namespace Vesk::Common {

// The subscriber lists of the framework's identity-based interfaces
// ("subscribe this action", later "unsubscribe the same action") over the engine's
// one kind of subscription: every delegate added holds an Engine::Subscription on
// an Engine::Event, and removing it drops that token. The event's list is
// immutable and replaced on every change, so an addition or removal made while
// the list is being invoked takes effect from the next invocation.
template <class... Args>
class DelegateList {
public:
    using Item = Delegate<Args...>;

    DelegateList() = default;
    DelegateList(const DelegateList&) = delete;
    DelegateList& operator=(const DelegateList&) = delete;

    bool Contains(const Item& item) const {
        return std::any_of(_entries.begin(), _entries.end(),
                           [&](const Entry& e) { return e.item == item; });
    }

    void Add(Item item) {
        auto token = _event.Subscribe(item);
        _entries.push_back(Entry{std::move(item), std::move(token)});
    }

    // Removes the last entry equal to `item`; false when there is none.
    bool RemoveLast(const Item& item) {
        auto it = std::find_if(_entries.rbegin(), _entries.rend(),
                               [&](const Entry& e) { return e.item == item; });
        if (it == _entries.rend()) {
            return false;
        }
        _entries.erase(std::next(it).base());  // the entry's token ends the subscription
        return true;
    }

    // Calls the list as it stood when the call began. An error escaping an item
    // ends the call there.
    void Invoke(Args... args) const { _event.Invoke(args...); }

    std::size_t Count() const { return _event.Count(); }

private:
    struct Entry {
        Item item;
        Engine::Subscription token;
    };
    // Declared first: the tokens end their subscriptions while the event still exists.
    // Holding the delegates themselves: one call per subscriber, no wrapper.
    Engine::BasicEvent<Item, Args...> _event;
    std::vector<Entry> _entries;
};

}  // namespace Vesk::Common
