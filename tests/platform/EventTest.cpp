// Events and their RAII subscriptions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace {

using Engine::Event;
using Engine::Subscription;
using Lines = std::vector<std::string>;

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    Lines calls;
    // Built with append: g++ 12 at -O3 reports a false -Wrestrict overlap inside
    // `"literal" + std::string&&` (its inlined insert at position 0).
    auto a = event.Subscribe([&](int n, const std::string& s) {
        calls.push_back(std::string("a").append(std::to_string(n)).append(s));
    });
    // Both subscriptions are held in variables, since a discarded one would end before Invoke.
    auto b = event.Subscribe([&](int n, const std::string& s) {
        calls.push_back(std::string("b").append(std::to_string(n)).append(s));
    });
    event.Invoke(1, "x");
    EXPECT_EQ(calls, (Lines{"a1x", "b1x"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(EventTest, DroppingTheSubscriptionEndsIt) {
    Event<> event;
    int calls = 0;
    {
        auto subscription = event.Subscribe([&] { ++calls; });
        // Runs the handler once; leaving the scope then destroys the subscription, and the next
        // Invoke finds nobody.
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());

    auto subscription = event.Subscribe([&] { ++calls; });
    EXPECT_TRUE(subscription);
    subscription.Reset();
    // A second Reset does nothing.
    subscription.Reset();
    EXPECT_FALSE(subscription);
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(EventTest, MovingASubscriptionKeepsItMovingOverOneEndsTheOldOne) {
    Event<> event;
    Lines calls;
    auto first = event.Subscribe([&] { calls.push_back("first"); });
    // `first` lives on until the end of the test, but is empty and no longer ends anything.
    Subscription moved(std::move(first));
    event.Invoke();
    EXPECT_EQ(calls, (Lines{"first"}));

    // Assigning over a live subscription drops the one it held. Otherwise "first" would be called
    // again and the count would be 2.
    moved = event.Subscribe([&] { calls.push_back("second"); });
    event.Invoke();
    EXPECT_EQ(calls, (Lines{"first", "second"}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, SubscribingDuringInvocationTakesEffectNextTime) {
    Event<> event;
    Lines calls;
    // Keeps the new subscriptions alive; without it each would end as soon as the handler
    // returned.
    std::vector<Subscription> added;
    auto adder = event.Subscribe([&] {
        calls.push_back("adder");
        added.push_back(event.Subscribe([&] { calls.push_back("added"); }));
    });
    event.Invoke();
    EXPECT_EQ(calls, (Lines{"adder"}));
    calls.clear();
    // The adder subscribes another handler in this round too, yet "added" appears once: the newest
    // again has to wait.
    event.Invoke();
    EXPECT_EQ(calls, (Lines{"adder", "added"}));
}

TEST(EventTest, UnsubscribingDuringInvocationTakesEffectNextTime) {
    Event<> event;
    Lines calls;
    // Declared ahead of the handler, which captures both by reference and resets them while it
    // runs.
    Subscription self, later;
    self = event.Subscribe([&] {
        calls.push_back("self");
        self.Reset();   // itself
        later.Reset();  // one further down the list
    });
    later = event.Subscribe([&] { calls.push_back("later"); });
    event.Invoke();
    // `later` was dropped before its turn but still runs: a round finishes with the handlers it
    // began with.
    EXPECT_EQ(calls, (Lines{"self", "later"}));
    calls.clear();
    event.Invoke();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(event.Empty());
}

TEST(EventTest, HandlerMayDestroyTheEventItRunsIn) {
    auto event = std::make_unique<Event<>>();
    Lines calls;
    auto first = event->Subscribe([&] {
        calls.push_back("first");
        // Destroys the event while its Invoke is still on the stack. The handlers must outlive it
        // until the round is over, as "second" is still called.
        event.reset();
    });
    auto second = event->Subscribe([&] { calls.push_back("second"); });
    event->Invoke();
    EXPECT_EQ(calls, (Lines{"first", "second"}));
}

TEST(EventTest, SubscriptionMayOutliveItsEvent) {
    Subscription subscription;
    {
        Event<> event;
        subscription = event.Subscribe([] {});
    }
    // The subscription tests true until it is reset, even with its event gone, so this doesn't
    // tell whether the event still exists.
    EXPECT_TRUE(subscription);
    subscription.Reset();  // nothing left to leave
    EXPECT_FALSE(subscription);
}

TEST(EventTest, ClearEndsEverySubscription) {
    Event<> event;
    int calls = 0;
    auto a = event.Subscribe([&] { ++calls; });
    auto b = event.Subscribe([&] { ++calls; });
    event.Clear();
    event.Invoke();
    EXPECT_EQ(calls, 0);
    a.Reset();  // already gone: nothing
    // A cleared event can be used again; the one call counted below comes from this handler.
    auto c = event.Subscribe([&] { ++calls; });
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
