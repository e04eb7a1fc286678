// The plan of local notifications: which reminders are scheduled when, on a set clock and time zone.
#include <gtest/gtest.h>

#include "support/GameTestFixture.h"

namespace {

// The plan depends on the clock, the zone offset, the number of games and two flags in the player
// record. The test sets all of these, calls setComeBackNotification() and reads the fire times
// back per channel from the headless service.
class GameCoreNotificationsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
    }
    engine::HeadlessNotifications& notifications() {
        return engine::Services::headless<engine::HeadlessNotifications>();
    }
    std::vector<int64_t> firesOn(const std::string& channel) {
        std::vector<int64_t> out;
        for (const auto& n : notifications().scheduledOn(channel)) out.push_back(n.fireTimeUtc);
        return out;
    }
};

// The daily reminder is due at 19:00 local time, today and tomorrow. Today's is left out once
// 19:00 has passed or the puzzle is solved. A player with 12 games gets none, one with 20 does.
TEST_F(GameCoreNotificationsTest, TheDailyReminderFollowsTheLocalHourGamesPlayedAndTodaysPuzzle) {
    constexpr int64_t kHour = 3600, kDay = 86400;
    const int64_t midnightUtc = static_cast<int64_t>(kNow);  // a UTC midnight
    struct Case {
        const char* what;
        int64_t zone;       // local minus UTC, seconds
        int64_t localHour;  // of "now"
        int32_t games;
        bool dailySolved, firstGameDone;
        // Hours may run past 24: 19 + 24 = 43 is 19:00 tomorrow.
        std::vector<int64_t> dailyAtLocalHour;  // hours after today's local midnight
        bool tutorialReminder;
    } cases[] = {
        {"new player", 2 * kHour, 18, 0, false, false, {}, true},
        {"18:00, 12 games", 2 * kHour, 18, 12, false, true, {}, false},
        {"18:00, 20 games", 2 * kHour, 18, 20, false, true, {19, 19 + 24}, false},
        {"18:00, solved today", 2 * kHour, 18, 20, true, true, {19 + 24}, false},
        {"20:00, 20 games", 2 * kHour, 20, 20, false, true, {19 + 24}, false},
        {"18:00, west of Greenwich", -5 * kHour, 18, 20, false, true, {19, 19 + 24}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The zone is local minus UTC, so local midnight in UTC is found by subtracting it. At +2
        // hours it falls at 22:00 UTC the day before, and 18:00 local is 16:00 UTC. At -5 hours it
        // falls at 05:00 UTC, and 18:00 local is 23:00 UTC.
        const int64_t localMidnightUtc = midnightUtc - c.zone;
        const int64_t now = localMidnightUtc + c.localHour * kHour;
        clock().set(static_cast<double>(now));
        clock().setOffset(c.zone);
        GameModel::gameScores->local.tgp = c.games;
        GameModel::gamePrefs->dpFlg = c.dailySolved ? 3 : 1;
        GameModel::gamePrefs->obFlag = c.firstGameDone ? 1 : 0;
        // Twice in a row: the second plan replaces the first.
        GameCore::setComeBackNotification();
        GameCore::setComeBackNotification();
        // Counted from now rather than from a local hour, and the same for new and regular
        // players.
        EXPECT_EQ(firesOn("PleaseComeBack"), std::vector<int64_t>{now + 4 * kDay});
        EXPECT_EQ(firesOn("CompleteOnboarding"),
                  c.tutorialReminder ? std::vector<int64_t>{now + kDay} : std::vector<int64_t>{});
        std::vector<int64_t> daily;
        for (int64_t h : c.dailyAtLocalHour) daily.push_back(localMidnightUtc + h * kHour);
        EXPECT_EQ(firesOn("DailyPuzzle"), daily);
    }
    // This reads what the last case planned, so that case has to be one that schedules a daily
    // reminder.
    const auto* channel = notifications().channel("DailyPuzzle");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Daily Puzzle");
    EXPECT_EQ(channel->description, "Complete Daily Puzzle");
    const auto daily = notifications().scheduledOn("DailyPuzzle");
    ASSERT_FALSE(daily.empty());
    EXPECT_EQ(daily[0].title, "Don't Forget Your Daily Puzzle");
}

}  // namespace
