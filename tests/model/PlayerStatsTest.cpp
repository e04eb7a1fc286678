// The daily play summary, the player archetype and the short number form.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessCommerce.h"
#include "support/GameTestFixture.h"

namespace {

class PlayerStatsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        // Events are sent only while analyticsReady is set, so the fixture turns it on; the end of
        // the summary test turns it off again.
        GameModel::analyticsReady = true;
    }
    Prefs& p() { return *GameModel::gamePrefs; }
    // The newest event is taken because a test may run several summaries without clearing the log.
    // With none sent the result is an empty text, and back() is not called on an empty list.
    std::string archetypeSent() {
        auto e = analytics().eventsNamed("update_archetype");
        return e.empty() ? "" : e.back().text("archetype");
    }
};

TEST_F(PlayerStatsTest, HistoriesKeepSevenDaysAndArchetypeComesFromTheirAverages) {
    // Seven days are already recorded, so the new day pushes out the oldest: 20 to 80 add up to
    // 350, or 50 words a day, and the 4 hints average below one.
    p().dWrds = "10,20,30,40,50,60,70,";
    p().dHnts = "0,0,0,0,0,0,0,";
    p().dW = 80;
    p().dH = 4;
    p().dL = 3;
    GameModel::updatePlayerAchetype();
    EXPECT_EQ(p().dWrds, "20,30,40,50,60,70,80,");
    EXPECT_EQ(p().dHnts, "0,0,0,0,0,0,4,");
    EXPECT_EQ(p().archT, 1);  // 50 words a day, hardly any hints
    EXPECT_EQ(p().atHst, "1,");
    EXPECT_EQ(p().dW + p().dH + p().dL, 0);

    // In these cases the number is 2 for many words plus 1 for few hints: 120 with 5 gives 3, and
    // 60 with 200 gives 0.
    struct Case {
        int32_t words, hints, archetype;
        const char* name;
    } cases[] = {{120, 5, 3, "HWHS"}, {120, 400, 2, "HWLS"}, {60, 100, 1, "LWHS"}, {60, 200, 0, "LWLS"}};
    for (const auto& c : cases) {
        // The first summary of a fresh record has one day recorded and uses it alone.
        p().dWrds = p().dHnts = p().atHst = "";
        p().dW = c.words;
        p().dH = c.hints;
        GameModel::updatePlayerAchetype();
        EXPECT_EQ(p().archT, c.archetype) << c.words << "/" << c.hints;
        EXPECT_EQ(archetypeSent(), c.name);
        EXPECT_EQ(GameModel::calcArchetype(static_cast<float>(c.words), static_cast<float>(c.hints)),
                  c.archetype);
    }
    // The list already holds 14 entries, its limit, so the new 0 drops the first one. The day's
    // counters were cleared by the call before, so this summary adds a day of zeros.
    p().atHst = "0,1,2,3,0,1,2,3,0,1,2,3,0,1,";
    GameModel::updatePlayerAchetype();
    EXPECT_EQ(p().atHst, "1,2,3,0,1,2,3,0,1,2,3,0,1,0,");
    EXPECT_EQ(GameModel::archetypeName(7), "UNKN");
}

TEST_F(PlayerStatsTest, SummaryEventsCarrySettingsCoinIndexAndMilestone) {
    // The coin index counts hundreds, but more coarsely for large sums: 3999 gives 39, while 12345
    // is cut to 12000 and gives 120, not 123.
    struct Case {
        int32_t gold;
        const char* coinIndex;
        int32_t levels;
        const char* milestone;
    } cases[] = {{3999, "39", 50, "levels_50"},
                 {4000, "40", 25, "levels_25"},
                 {12345, "120", 10, "levels_10"},
                 {0, "0", 9, nullptr}};
    auto& attribution = static_cast<engine::HeadlessAttribution&>(engine::Services::attribution());
    for (const auto& c : cases) {
        analytics().clear();
        // Clearing the analytics log leaves the attribution list alone, so its length is noted
        // here and compared after the summary.
        const size_t reported = attribution.milestones().size();
        GameModel::myGold = c.gold;
        GameModel::gameScores->local.tgp = 345;
        p().skill = -1;
        p().mSus = true;
        // Bit n stands for season n, and bit 0 is not sent. The text lists season 12 first and
        // season 1 last, which gives 101000000001.
        p().estf = 0b1010000000010;  // seasons 1 and 10 and 12
        p().dL = c.levels;
        p().dW = 77;
        GameModel::updatePlayerAchetype();
        const auto summary = analytics().eventsNamed("update_archetype");
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0].text("coin_idx"), c.coinIndex);
        EXPECT_EQ(summary[0].text("skill_sel"), "Easy");
        EXPECT_EQ(summary[0].text("mosaic_on"), "No");
        EXPECT_EQ(summary[0].text("show_seasonals"), "101000000001");
        EXPECT_EQ(summary[0].text("skin_id"), "-1");
        const auto solved = analytics().eventsNamed("level_solved");
        ASSERT_EQ(solved.size(), 1u);
        EXPECT_EQ(solved[0].text("slevel"), "3");
        EXPECT_EQ(std::get<long long>(solved[0].params[1].value), c.levels);
        EXPECT_EQ(std::get<long long>(solved[0].params[2].value), 77);
        // All three names are counted, so that a day of 50 levels is seen to send levels_50 alone,
        // without levels_25 and levels_10.
        size_t milestones = 0;
        for (const char* m : {"levels_50", "levels_25", "levels_10"})
            milestones += analytics().eventsNamed(m).size();
        EXPECT_EQ(milestones, c.milestone ? 1u : 0u);
        if (c.milestone) {
            EXPECT_EQ(analytics().eventsNamed(c.milestone).size(), 1u);
            // The same milestone goes to the attribution service.
            ASSERT_EQ(attribution.milestones().size(), reported + 1);
            EXPECT_EQ(attribution.milestones().back(), c.milestone);
        } else {
            EXPECT_EQ(attribution.milestones().size(), reported);
        }
    }
    // Not ready: the summary still happens, the events are simply not sent.
    GameModel::analyticsReady = false;
    analytics().clear();
    p().dW = 5;
    GameModel::updatePlayerAchetype();
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_EQ(p().dW, 0);
}

TEST_F(PlayerStatsTest, ShortNumberFormForFiveAndThreeDigitDisplays) {
    // Width 5 keeps four significant figures (1234567 becomes 1.235M) and width 3 keeps two (1250
    // becomes 1.3K), with trailing zeros after the point dropped. The unit is chosen before
    // rounding, so 999999 becomes 1000K and not 1M. Numbers that already fit stay as plain digits,
    // and so does the one at width 4.
    struct Case {
        int32_t num, width;
        const char* text;
    } cases[] = {
        {99999, 5, "99999"},     {123456, 5, "123.5K"},    {100000, 5, "100K"},     {1234567, 5, "1.235M"},
        {12345678, 5, "12.35M"}, {123456789, 5, "123.5M"}, {1500000000, 5, "1.5B"}, {-5, 5, "-5"},
        {999, 3, "999"},         {1250, 3, "1.3K"},        {99999, 3, "100K"},      {999999, 3, "1000K"},
        {2500000, 3, "2.5M"},    {12345678, 3, "12M"},     {123456, 4, "123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameModel::numberToShorterString(c.num, c.width), c.text) << c.num;
}

TEST_F(PlayerStatsTest, StatGameIndexFormula) {
    EXPECT_EQ(GameModel::statGameIndex(0, 5, 10), 9);
    EXPECT_EQ(GameModel::statGameIndex(2, 5, 10), 12);
    EXPECT_EQ(GameModel::statGameIndex(3, 2, 10), 10 + 54 + 6 - 49);
}

}  // namespace
