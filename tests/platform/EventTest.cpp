// The game's static multicast events: order, tokens and raising over a snapshot.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"

namespace {

TEST(EventTest, RaiseCallsSubscribersInOrderOverTheListOfThatMoment) {
    engine::Event<std::string, int> ev;
    std::vector<std::string> calls;
    int second = 0;
    ev.subscribe([&](std::string code, int dir) { calls.push_back("a" + code + std::to_string(dir)); });
    second = ev.subscribe([&](std::string, int) {
        calls.push_back("b");
        // Changes made during a raise apply from the next raise on.
        ev.unsubscribe(second);
        ev.subscribe([&](std::string, int) { calls.push_back("late"); });
    });
    ev.subscribe([&](std::string, int) { calls.push_back("c"); });

    ev.raise("gp", -1);
    EXPECT_EQ(calls, (std::vector<std::string>{"agp-1", "b", "c"}));
    calls.clear();
    ev.raise("", -99);
    EXPECT_EQ(calls, (std::vector<std::string>{"a-99", "c", "late"}));
}

TEST(EventTest, UnknownTokenLeavesListAndClearDropsAll) {
    engine::Event<> ev;
    int calls = 0;
    int token = ev.subscribe([&] { ++calls; });
    ev.unsubscribe(token + 100);
    ev.unsubscribe(-1);
    ev.raise();
    EXPECT_EQ(calls, 1);
    ev.unsubscribe(token);
    ev.unsubscribe(token);
    ev.raise();
    EXPECT_EQ(calls, 1);
    ev.subscribe([&] { ++calls; });
    ev.clear();
    ev.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ev.subscriberCount(), 0u);
}

TEST(EventTest, SubscribersFromManyThreadsAreAllKept) {
    engine::Event<int> ev;
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                int token = ev.subscribe([&](int v) { total += v; });
                if (i % 2) ev.unsubscribe(token);
                ev.raise(0);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ev.subscriberCount(), 400u);
    ev.raise(1);
    EXPECT_EQ(total.load(), 400);
}

}  // namespace
