// Static multicast events: order, changes during a raise, listeners tied to components, threads.
#include <gtest/gtest.h>

#include <thread>

#include "platform/Event.h"
#include "platform/Scene.h"

namespace {

// Gives subscriptions a component to be tied to; it has no behaviour of its own. The tests
// subscribe lambdas that record their calls, raise the event and compare what was recorded. A
// plain subscription lasts until its token is handed back, while a tied one also ends with its
// component's disabling or destruction.
struct Listener : engine::Behaviour<Listener> {
    const char* typeName() const override { return "Listener"; }
};

TEST(EventTest, ListenersGetTheArgumentsInSubscriptionOrder) {
    engine::Event<int, bool> loaded;
    std::vector<std::string> calls;
    loaded.subscribe(
        [&](int pack, bool ok) { calls.push_back("a" + std::to_string(pack) + (ok ? "+" : "-")); });
    const auto b = loaded.subscribe([&](int pack, bool) { calls.push_back("b" + std::to_string(pack)); });
    loaded.subscribe([&](int, bool) { calls.push_back("c"); });
    loaded.raise(3, true);
    EXPECT_TRUE(loaded.unsubscribe(b));
    EXPECT_FALSE(loaded.unsubscribe(b));
    loaded.raise(4, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3+", "b3", "c", "a4-", "c"}));
}

TEST(EventTest, ChangesDuringARaiseAreSafe) {
    engine::Event<> tick;
    std::vector<std::string> calls;
    // Declared ahead of the lambdas, which capture them by reference: the remover is subscribed
    // before "later" has its token and reads it only during the raise.
    engine::EventToken self = 0, later = 0;
    self = tick.subscribe([&] {
        calls.push_back("self");
        tick.unsubscribe(self);
    });
    tick.subscribe([&] {
        calls.push_back("remover");
        tick.unsubscribe(later);
        // A listener added during a raise waits for the next one. The second raise adds another
        // copy, which is not called either, so "added" appears once.
        tick.subscribe([&] { calls.push_back("added"); });
    });
    later = tick.subscribe([&] { calls.push_back("later"); });
    tick.raise();
    // Unsubscribed by an earlier listener: not called, though it was in the list when the raise began.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
    calls.clear();
    tick.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(EventTest, ATiedSubscriptionEndsWhenItsComponentIsDisabledOrDestroyed) {
    engine::Event<int> changed;
    engine::Scene scene;
    auto* pane = scene.createRoot("Pane");
    auto* listener = pane->addComponent<Listener>();
    auto* other = scene.createRoot("Other")->addComponent<Listener>();
    int paneCalls = 0, otherCalls = 0;
    changed.subscribe(listener, [&](int) { ++paneCalls; });
    changed.subscribe(other, [&](int) { ++otherCalls; });
    changed.raise(1);
    // Switching off the object disables its component, which drops the subscription altogether, so
    // the count falls to 1 instead of keeping a silent entry.
    pane->setActive(false);
    changed.raise(2);
    EXPECT_EQ(paneCalls, 1);
    EXPECT_EQ(changed.listenerCount(), 1u);
    scene.detachRoot(other->gameObject());  // destroyed at once
    changed.raise(3);
    // The second listener heard raises 1 and 2 and was gone before 3.
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(changed.listenerCount(), 0u);
}

TEST(EventTest, SubscribingFromSeveralThreadsLosesNoListener) {
    engine::Event<> e;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) e.subscribe([&] { ++calls; });
        });
    // The raise must wait for all subscribers: 4 threads with 250 each give exactly 1000 calls,
    // and a lost insertion would show as fewer.
    for (auto& t : threads) t.join();
    e.raise();
    EXPECT_EQ(calls.load(), 1000);
}

}  // namespace
