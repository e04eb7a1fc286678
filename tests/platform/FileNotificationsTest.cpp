// The desktop's notification plan in the data folder: the whole plan as it stands after each change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/desktop/FileNotifications.h"
#include "support/GameTestFixture.h"

namespace {

// Schedules and cancels notifications, then parses the plan file afresh to check what reached the
// disk and not just what the object holds in memory.
class FileNotificationsTest : public GameTest {
  protected:
    nlohmann::json plan() { return nlohmann::json::parse(readFile(engine::FileNotifications::kPlanFile)); }
};

TEST_F(FileNotificationsTest, ThePlanFileHoldsWhatIsScheduledAndRefusesUnknownChannels) {
    engine::FileNotifications n;
    n.registerChannel({"PleaseComeBack", "Please Come Back", "Been gone for a while"});
    EXPECT_GT(n.schedule({"PleaseComeBack", "Title", "Text", 1800000000}), 0);
    // Zero means refused, while accepted requests get a positive id. The refused one must leave no
    // trace in the file, hence the single entry below.
    EXPECT_EQ(n.schedule({"DailyPuzzle", "Title", "Text", 1800000001}), 0) << "channel not registered";
    auto p = plan();
    ASSERT_EQ(p["scheduled"].size(), 1u);
    EXPECT_EQ(p["scheduled"][0]["channel"], "PleaseComeBack");
    EXPECT_EQ(p["scheduled"][0]["fireTimeUtc"], 1800000000);
    EXPECT_EQ(p["channels"][0]["description"], "Been gone for a while");
    n.cancelAll();
    EXPECT_TRUE(plan()["scheduled"].empty());
}

}  // namespace
