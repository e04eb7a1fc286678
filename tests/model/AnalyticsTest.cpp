// Analytics readiness and the queue of failure events that wait for it.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/GameTestFixture.h"

namespace {

// Checks how GameModel becomes ready for analytics and what happens to failure events before that.
// reportFailure puts an event in analyticsCache while the service is not ready and sends it
// directly afterwards; flushAnalyticsCache sends one waiting event per call, oldest first. The
// headless analytics service records what arrives, so the tests compare that record with the
// queue.
class AnalyticsTest : public GameTest {};

TEST_F(AnalyticsTest, ReadinessFollowsTheDependencyCheck) {
    struct Case {
        int status;
        bool ready;
    } cases[] = {{0, true}, {2, false}};
    for (const auto& c : cases) {
        // Starts from the opposite of the expected value, so a call that changes nothing fails.
        GameModel::analyticsReady = !c.ready;
        engine::LogCapture log;
        GameModel::initAnalytics();
        ASSERT_TRUE(analytics().checkStarted());
        ASSERT_TRUE(analytics().completeCheck(c.status));
        EXPECT_EQ(GameModel::analyticsReady, c.ready);
        EXPECT_EQ(log.containsError("status 2"), !c.ready);
    }
}

TEST_F(AnalyticsTest, QueuedFailuresAreSentOnePerRunInOrderWithTheProfileKnownThen) {
    GameModel::reportFailure("corrupt_prefs", "3 - Padding is invalid");
    GameModel::reportFailure("corrupt_scores", "4 - bad");
    GameModel::reportFailure("fail_consumecur", "ADU-201-1");
    // Dropped, not queued, while the service is not ready.
    GameModel::reportFailureIfReady("fail_pswrite", "disk full");
    EXPECT_EQ(GameModel::analyticsCache.size(), 3u);
    // Flushing before the service is ready sends nothing.
    GameModel::flushAnalyticsCache();
    EXPECT_TRUE(analytics().events().empty());

    GameModel::analyticsReady = true;
    // Set after the events were queued, so finding it in them shows that player_id is filled in on
    // sending.
    GameModel::myProfileID = "PROFILE9";
    std::vector<std::string> order;
    for (int run = 0; run < 4; ++run) {
        GameModel::flushAnalyticsCache();
        // The four runs leave 1, 2, 3 and 3 events; the last one finds the queue empty.
        EXPECT_EQ(analytics().events().size(), static_cast<size_t>(std::min(run + 1, 3)));
    }
    for (const auto& e : analytics().events()) {
        order.push_back(e.name + ":" + e.text("condition"));
        EXPECT_EQ(e.text("player_id"), "PROFILE9");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"corrupt_prefs:3 - Padding is invalid",
                                               "corrupt_scores:4 - bad", "fail_consumecur:ADU-201-1"}));
    EXPECT_TRUE(GameModel::analyticsCache.empty());

    GameModel::reportFailure("corrupt_prefs", "2 - No Data");
    EXPECT_EQ(analytics().events().size(), 4u);  // ready: sent at once
    EXPECT_TRUE(GameModel::analyticsCache.empty());
}

}  // namespace
