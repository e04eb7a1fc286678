// Currency and item awards, their cache during a score upload, the reward tables, ad pacing, store
// badges and the earn and spend analytics events.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "content/LandmarksDB.h"
#include "content/SkinsDB.h"
#include "platform/Log.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

// Hands out the given draws in order and remembers the range each one was asked for.
class ScriptedDraws {
  public:
    explicit ScriptedDraws(std::vector<int32_t> values) : values_(std::move(values)) {}
    gamemodel::Draw fn() {
        // The function holds a pointer to this object, so the object must outlive the call it is
        // passed to. The range is half open: for (0, 10) a scripted 9 is accepted and a 10 fails.
        return [this](int32_t lo, int32_t hi) {
            asked.emplace_back(lo, hi);
            EXPECT_LT(next_, values_.size()) << "more draws than scripted";
            // Past the end of the script it returns lo, which lets the code under test run to its
            // end while the test is marked as failed.
            const int32_t v = next_ < values_.size() ? values_[next_++] : lo;
            EXPECT_GE(v, lo);
            EXPECT_LT(v, hi);
            return v;
        };
    }
    // Counts scripted values only, whereas asked also grows with a draw beyond the script.
    size_t used() const { return next_; }
    std::vector<std::pair<int32_t, int32_t>> asked;

  private:
    std::vector<int32_t> values_;
    size_t next_ = 0;
};

// Starts from 100 gold, 5 tokens, empty records and analytics ready. A credit can show in three
// places that the tests compare: the balance in GameModel, the booking in gameScores and the
// cached code in gamePrefs.
class AwardsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::myGold = 100;
        GameModel::myMTokens = 5;
        GameModel::analyticsReady = true;
    }
    // s() and p() follow the current pointers, so they must not be called once a test has reset
    // the record behind them.
    GameScores& s() { return *GameModel::gameScores; }
    Prefs& p() { return *GameModel::gamePrefs; }
    void setGames(int32_t tgp) { s().local.tgp = tgp; }

    // Reads the preferences back as they were saved. An empty result means that no file was
    // written or that its text could not be turned into a record; the parser's reason is dropped.
    std::optional<Prefs> storedPrefs() {
        if (!fileExists(GameModel::kPrefsV2File)) return std::nullopt;
        std::string why;
        return recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
    }
    std::optional<GameScores> storedScores() {
        if (!fileExists(GameModel::kScoresV2File)) return std::nullopt;
        std::string why;
        return recordjson::fromJsonText<GameScores>(opened(readFile(GameModel::kScoresV2File)), why);
    }
    // Accepts a long long only: a parameter with the right name but another type counts as
    // missing. The -1 gives the caller something to compare after the failure has been recorded.
    static long long number(const engine::HeadlessAnalytics::Event& e, const std::string& name) {
        for (const auto& param : e.params)
            if (param.name == name) {
                if (const auto* v = std::get_if<long long>(&param.value)) return *v;
            }
        ADD_FAILURE() << "no number " << name << " in " << e.name;
        return -1;
    }
};

// ---- credits ----

TEST_F(AwardsTest, CreditOutsideAnUploadIsBookedInThePendingCopyAndSaved) {
    // The pointer to member lets one loop body check diff for a signed-in player and offline for a
    // signed-out one.
    struct Case {
        bool gold;
        bool signedIn;
        Scores GameScores::*pending;
    } cases[] = {{true, true, &GameScores::diff},
                 {true, false, &GameScores::offline},
                 {false, true, &GameScores::diff},
                 {false, false, &GameScores::offline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gold ? "gold" : "tokens") + (c.signedIn ? " signed in" : " signed out"));
        // Credits add up, so scores and balances go back to their start for each case.
        s() = GameScores{};
        GameModel::myGold = 100;
        GameModel::myMTokens = 5;
        GameModel::authenticated = c.signedIn;
        // Moves time on so that the timestamps compared below belong to this case and not to the
        // file saved by the one before.
        clock().advance(1);
        if (c.gold)
            GameModel::awardVC(true, 25, 41, true);
        else
            GameModel::awardMT(true, 3, 51, true);
        const Scores& pending = s().*c.pending;
        EXPECT_EQ(GameModel::myGold, c.gold ? 125 : 100);
        EXPECT_EQ(GameModel::myMTokens, c.gold ? 5 : 8);
        EXPECT_EQ(pending.gps, c.gold ? 25 : 0);
        EXPECT_EQ(pending.mts, c.gold ? 0 : 3);
        EXPECT_EQ(pending.timestamp, GameModel::timestamp());
        // local takes the whole balance while the pending copy takes the difference: a credit of
        // 25 on 100 gold leaves local.gps at 125 and pending.gps at 25.
        EXPECT_EQ(c.gold ? s().local.gps : s().local.mts, c.gold ? 125 : 8);
        EXPECT_EQ(s().local.timestamp, GameModel::timestamp());
        // Codes are cached only for credits made during an upload; one here would count the same
        // credit twice on replay.
        EXPECT_TRUE(p().vcC.empty());
        auto onDisk = storedScores();
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(*onDisk, s());
    }
}

TEST_F(AwardsTest, CreditWithoutSavingLeavesTheScoreFileForTheCaller) {
    // The last argument decides about saving. With false the 10 gold is booked in memory, and the
    // file is left to whoever makes the next save.
    GameModel::awardVC(true, 10, 1, false);
    EXPECT_EQ(s().offline.gps, 10);
    EXPECT_FALSE(fileExists(GameModel::kScoresV2File));
}

TEST_F(AwardsTest, CreditDuringAnUploadIsCachedWithItsReplayCode) {
    // The code is GP or MT, then the source padded to three digits and the amount padded to five:
    // gold from source 61 and amount 20 give GP, 061, 00020. The widths are minimums, so the
    // source 1234 and the amount 123456 appear in full.
    struct Case {
        bool gold;
        int32_t amount, source;
        const char* code;
        const char* failure;
        const char* name;
    } cases[] = {
        {true, 20, 61, "GP06100020", "fail_awardcur", "RewardAd"},
        {true, 123456, 1, "GP001123456", "fail_awardcur", "Game"},  // longer amounts in full
        {true, 7, 1234, "GP123400007", "fail_awardcur", "Unknown"},
        {false, 3, 51, "MT05100003", "fail_awardmtok", "DailyReward"},
        {false, 100, 199, "MT19900100", "fail_awardmtok", "Purchase"},
    };
    GameModel::inCloudUpdate = true;
    GameModel::authenticated = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // One older entry is already waiting, which shows that the new code is added behind it and
        // does not replace it.
        p().vcC = {"GP00100001"};
        analytics().clear();
        GameModel::myGold = 100;
        GameModel::myMTokens = 5;
        // A copy taken before the credit, since s() refers to the live record.
        const GameScores before = s();
        engine::LogCapture log;
        (c.gold ? GameModel::awardVC : GameModel::awardMT)(true, c.amount, c.source, true);

        // The balance rises at once although the booking has to wait: 100 gold and a credit of 20
        // make 120.
        EXPECT_EQ(c.gold ? GameModel::myGold : GameModel::myMTokens, (c.gold ? 100 : 5) + c.amount);
        EXPECT_EQ(s(), before) << "the upload's reply would overwrite a booking";
        EXPECT_EQ(p().vcC, (std::vector<std::string>{"GP00100001", c.code}));
        // With the scores untouched, the cached code is the lasting record of this credit, so it
        // must be on disk straight away.
        auto saved = storedPrefs();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->vcC, p().vcC);
        EXPECT_EQ(saved->timestamp, GameModel::timestamp());
        const std::string adu = "ADU-" + std::to_string(c.source);
        EXPECT_TRUE(log.contains(std::string(c.gold ? "Currency" : "Mosaic Tokens") +
                                 " awarded during Cloud Update... " + adu));

        const auto& events = analytics().events();
        // A cached credit sends two events in this order: the failure event with the unpadded
        // source, such as ADU-61, and then the normal earn event.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, c.failure);
        EXPECT_EQ(events[0].text("condition"), adu);
        EXPECT_EQ(events[0].text("player_id"), GameModel::myProfileID);
        EXPECT_EQ(events[1].name, "earn_virtual_currency");
        EXPECT_EQ(number(events[1], "value"), c.amount);
        EXPECT_EQ(events[1].text("virtual_currency_name"), c.gold ? "GP" : "MT");
        EXPECT_EQ(events[1].text("cur_source"), c.name);
    }
}

TEST_F(AwardsTest, CachedCreditBeforeAnalyticsIsReadyQueuesOnlyTheFailureEvent) {
    GameModel::analyticsReady = false;
    GameModel::inCloudUpdate = true;
    GameModel::myProfileID = "P1";
    GameModel::awardVC(true, 20, 61, true);
    GameModel::awardMT(true, 1, 51, true);
    EXPECT_TRUE(analytics().events().empty());
    // Both failures wait in order. The earn events are not kept, so they will be missing after
    // analytics becomes ready.
    EXPECT_EQ(GameModel::analyticsCache,
              (gamemodel::FailureQueue{{"fail_awardcur", "ADU-61"}, {"fail_awardmtok", "ADU-51"}}));
    GameModel::analyticsReady = true;
    GameModel::flushAnalyticsCache();
    // One flush sends one event, so the token failure is still in the queue.
    ASSERT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(analytics().events()[0].text("player_id"), "P1");
}

TEST_F(AwardsTest, ReportedOnlyAndCrossingCoinCreditsDifferInWhatTheyTouch) {
    // A tournament result: its gold already came with the backend balance.
    GameModel::awardVC(false, 500, 31, true);
    // With false as the first argument the balance, the records and the file stay as they were,
    // even though saving was asked for; the earn event is all that remains.
    EXPECT_EQ(GameModel::myGold, 100);
    EXPECT_EQ(s(), GameScores{});
    EXPECT_FALSE(fileExists(GameModel::kScoresV2File));
    ASSERT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(analytics().events()[0].text("cur_source"), "Tournament");
    EXPECT_EQ(number(analytics().events()[0], "value"), 500);

    // A coin under a crossing cell is booked like any credit but never reported.
    analytics().clear();
    GameModel::awardVC(true, 1, 3, true);
    EXPECT_EQ(GameModel::myGold, 101);
    EXPECT_EQ(s().offline.gps, 1);
    EXPECT_TRUE(analytics().events().empty());
    // Every token source is reported, and nothing is sent before analytics is ready.
    GameModel::awardMT(false, 1, 3, false);
    // Source 3 stays silent for gold but is reported for tokens. The false here also shows that
    // reporting does not depend on a credit being made.
    EXPECT_EQ(analytics().eventsNamed("earn_virtual_currency").size(), 1u);
    GameModel::analyticsReady = false;
    GameModel::awardVC(true, 5, 1, false);
    // Still the one event from before: the gold from source 1 was credited, but its event was not
    // sent.
    EXPECT_EQ(analytics().events().size(), 1u);
}

TEST_F(AwardsTest, CreditBeforeTheRecordsAreLoadedChangesNoFile) {
    GameModel::gameScores.reset();
    GameModel::awardVC(true, 10, 1, true);
    // The balance does not depend on the records, so it rises even when there is nowhere to book
    // the credit.
    EXPECT_EQ(GameModel::myGold, 110);
    EXPECT_FALSE(fileExists(GameModel::kScoresV2File));
    GameModel::gamePrefs.reset();
    // During an upload the credit would go into the preferences, so this covers the same case for
    // that path with gamePrefs empty.
    GameModel::inCloudUpdate = true;
    GameModel::awardVC(true, 10, 1, true);
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));
}

TEST_F(AwardsTest, EarnEventsNameTheirSource) {
    const std::pair<int32_t, const char*> gold[] = {
        {1, "Game"},          {2, "GameDP"},       {4, "PuzzlePiece"},  {5, "GameTour"},
        {11, "Onboard"},      {21, "Achievement"}, {31, "Tournament"},  {32, "TourCompletion"},
        {33, "InstallPromo"}, {41, "Chest"},       {51, "DailyReward"}, {61, "RewardAd"},
        {71, "WelcomeGift"},  {81, "DPSeries"},    {91, "Referral"},    {101, "LMBuildStage"},
        {102, "LMCollector"}, {0, "Unknown"},      {199, "Unknown"}};
    for (const auto& [source, name] : gold) EXPECT_EQ(GameModel::vcSourceName(source), name) << source;
    // Gold and tokens need their own tables because the same number can mean different things: 199
    // is Purchase for tokens and Unknown for gold, while 1 is Game for gold and Unknown for
    // tokens.
    const std::pair<int32_t, const char*> tokens[] = {{51, "DailyReward"}, {199, "Purchase"},
                                                      {21, "Achievement"}, {41, "Chest"},
                                                      {81, "DPSeries"},    {1, "Unknown"}};
    for (const auto& [source, name] : tokens) EXPECT_EQ(GameModel::mtSourceName(source), name) << source;
}

// ---- items and spends ----

TEST_F(AwardsTest, ItemAwardsAddToTheStockAndAreReported) {
    GameModel::awardItem(7, 2);
    EXPECT_EQ(p().nItems[7], 2);
    ASSERT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(analytics().events()[0].name, "reward_item");
    EXPECT_EQ(analytics().events()[0].text("item_name"), "MWand");
    EXPECT_EQ(number(analytics().events()[0], "value"), 2);

    // An id outside the stock is refused instead of writing past it.
    analytics().clear();
    // A copy, so that a write to any slot would show in the comparison.
    const auto stock = p().nItems;
    // Id 7 was accepted above, so 8 and -1 are the nearest ids on either side of the stock.
    GameModel::awardItem(8, 1);
    GameModel::awardItem(-1, 1);
    EXPECT_EQ(p().nItems, stock);
    EXPECT_TRUE(analytics().events().empty());

    GameModel::analyticsUseItem(2);
    ASSERT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(analytics().events()[0].name, "use_item");
    EXPECT_EQ(analytics().events()[0].text("item_name"), "Glass");
}

TEST_F(AwardsTest, SpendEventsNameWhatWasBought) {
    // Types 1 to 3 add the item number as it is, and 301 to 303 pad it to two digits, so 301 with
    // item 3 becomes LMUnveil-03. The types from 201 to 208 shown here have fixed names and ignore
    // the item. 200 and 209 lie just outside that group and give an empty name.
    struct Case {
        int32_t type, item;
        const char* name;
    } cases[] = {{1, 905, "Skin-905"},
                 {2, 31, "WordPack-31"},
                 {3, 2, "MosToken-2"},
                 {201, 0, "Bulb"},
                 {204, 0, "Swap"},
                 {208, 0, "MWand"},
                 {301, 3, "LMUnveil-03"},
                 {302, 12, "LMUpgrade2-12"},
                 {303, 7, "LMUpgrade3-07"},
                 {209, 0, ""},
                 {0, 4, ""},
                 {200, 1, ""}};
    for (const auto& c : cases) {
        analytics().clear();
        GameModel::analyticsConsumeVC(40, c.type, c.item);
        // An unknown type still sends its event, so the amount spent is reported even without a
        // name.
        ASSERT_EQ(analytics().events().size(), 1u);
        const auto& e = analytics().events()[0];
        EXPECT_EQ(e.name, "spend_virtual_currency");
        EXPECT_EQ(e.text("item_name"), c.name) << c.type;
        EXPECT_EQ(e.text("virtual_currency_name"), "GP");
        EXPECT_EQ(number(e, "value"), 40);
    }
    // 0 and 14 are the ends of the named paths; the values just beyond them must give Unknown and
    // not read outside the table.
    const std::pair<int32_t, const char*> paths[] = {
        {0, "Crit"}, {14, "Asia"}, {15, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [item, name] : paths) {
        analytics().clear();
        GameModel::analyticsConsumeMT(item);
        ASSERT_EQ(analytics().eventsNamed("spend_mt").size(), 1u);
        EXPECT_EQ(analytics().events()[0].text("mospath"), name);
    }
    analytics().clear();
    // Spend and use events are dropped while analytics is not ready.
    GameModel::analyticsReady = false;
    GameModel::analyticsConsumeVC(1, 1, 1);
    GameModel::analyticsConsumeMT(1);
    GameModel::analyticsUseItem(1);
    EXPECT_TRUE(analytics().events().empty());
}

TEST_F(AwardsTest, ImmediateSpendsAreReportedWhetherBookedOrCached) {
    // Outside an upload the spend is booked and during one it is cached. Either way it must be
    // reported exactly once, neither lost nor sent twice.
    for (bool uploading : {false, true}) {
        analytics().clear();
        GameModel::inCloudUpdate = uploading;
        // The arguments are amount, type and item. Type 201 has a fixed name, so the item 1 does
        // not appear in Bulb.
        GameCore::consumeVirtualCurrencyImmediate(30, 201, 1);
        GameCore::consumeMosaicTokenImmediate(2);
        const auto spends = analytics().eventsNamed("spend_virtual_currency");
        ASSERT_EQ(spends.size(), 1u) << uploading;
        EXPECT_EQ(spends[0].text("item_name"), "Bulb");
        EXPECT_EQ(number(spends[0], "value"), 30);
        const auto tokens = analytics().eventsNamed("spend_mt");
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].text("mospath"), "Food");
    }
}

// ---- reward tables ----

TEST_F(AwardsTest, SkillTierGrowsWithGamesPlayedAndIsNeverBelowOne) {
    // The tier is skill + 1, plus one above 100 games and one more above 500, and at least 1.
    // Skill 2 with 501 games gives 2 + 1 + 2 = 5, while skill -3 with 50 games gives -2, which is
    // raised to 1.
    struct Case {
        int32_t skill, tgp, tier;
    } cases[] = {{0, 0, 1},   {0, 100, 1}, {0, 101, 2}, {0, 500, 2}, {0, 501, 3},
                 {2, 100, 3}, {2, 501, 5}, {-3, 50, 1}, {-1, 501, 2}};
    for (const auto& c : cases) {
        p().skill = c.skill;
        setGames(c.tgp);
        EXPECT_EQ(GameModel::maxSkillTier(), c.tier) << c.skill << " " << c.tgp;
    }
}

TEST_F(AwardsTest, ChestGoldAtEveryRowBoundary) {
    // Tiers come from the skill setting: up to 100 games the tier is skill + 1.
    struct Case {
        // The columns hold the gold before the draw is added. The rows change at 2, 8 and 32
        // games. Below 32 the skill makes no difference, as the pairs with skill 0 and 3 show;
        // from 32 on the tier decides.
        int32_t tgp, skill, apple, android;
    } cases[] =
        {
            {0, 0, 8, 12},   {1, 3, 8, 12},    {2, 0, 17, 22},  {7, 3, 17, 22},
            {8, 0, 20, 20},  {31, 3, 20, 20},  {32, 0, 20, 25}, {32, 1, 25, 30},
            {32, 2, 35, 40}, {100, 3, 45, 50}, {32, 4, 45, 50},  // a tier above 4 pays like tier 4
        };
    for (const auto& c : cases) {
        setGames(c.tgp);
        p().skill = c.skill;
        // Device ids below 3 take the Apple column and 3 and 4 the Android one, so 2 and 3 sit on
        // either side of the border.
        for (int32_t device : {0, 2, 3, 4}) {
            GameModel::deviceID = device;
            const int32_t base = device < 3 ? c.apple : c.android;
            // The lowest and highest draw: an Apple player in tier 1 with 32 games gets from 20 to
            // 29 gold.
            for (int32_t d : {0, 9}) {
                ScriptedDraws draws({d});
                EXPECT_EQ(GameModel::gameGoldReward(draws.fn()), base + d)
                    << "games " << c.tgp << " skill " << c.skill << " device " << device;
                EXPECT_EQ(draws.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 10}}));
            }
        }
    }
}

TEST_F(AwardsTest, ChestItemQuantityAtEveryRowBoundary) {
    // The column a is the draw from 0 to 99, mostly given as the last value of one quantity and
    // the first of the next. For skill 2 on Apple, draws up to 65 give one item, 66 to 95 two, and
    // 96 or more three.
    struct Case {
        int32_t skill;
        bool apple;
        int32_t a, quant;
    } cases[] = {
        {0, true, 85, 1},  {0, true, 86, 2},  {0, true, 99, 2},  {0, false, 75, 1}, {0, false, 76, 2},
        {1, true, 65, 1},  {1, true, 66, 2},  {1, true, 99, 2},  {1, false, 55, 1}, {1, false, 56, 2},
        {2, true, 65, 1},  {2, true, 66, 2},  {2, true, 95, 2},  {2, true, 96, 3},  {2, false, 55, 1},
        {2, false, 56, 2}, {2, false, 85, 2}, {2, false, 86, 3}, {3, true, 55, 1},  {3, true, 56, 2},
        {3, true, 85, 2},  {3, true, 86, 3},  {3, false, 45, 1}, {3, false, 46, 2}, {3, false, 75, 2},
        {3, false, 76, 3}, {5, false, 76, 3}, {0, true, 0, 1},
    };
    // The lowest number of games at which the table applies, and low enough to keep the tier at
    // skill + 1.
    setGames(4);
    for (const auto& c : cases) {
        p().skill = c.skill;
        GameModel::deviceID = c.apple ? 1 : 3;
        ScriptedDraws draws({c.a});
        EXPECT_EQ(GameModel::gameItemReward(draws.fn()), c.quant)
            << "skill " << c.skill << (c.apple ? " Apple " : " Android ") << c.a;
        EXPECT_EQ(draws.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}}));
    }
    // Early players get one item, but the draw is still taken.
    setGames(3);
    p().skill = 3;
    // In the table a 99 at this skill would give three items, so a result of 1 shows that the
    // early rule comes first.
    ScriptedDraws draws({99});
    EXPECT_EQ(GameModel::gameItemReward(draws.fn()), 1);
    EXPECT_EQ(draws.used(), 1u);
}

TEST_F(AwardsTest, DailySeriesGold) {
    // Series 0 to 3 have a value; the neighbours -1 and 4 must pay nothing.
    const std::pair<int32_t, int32_t> cases[] = {{0, 50}, {1, 100}, {2, 200}, {3, 500}, {-1, 0}, {4, 0}};
    for (const auto& [series, gold] : cases) EXPECT_EQ(GameModel::dailyPuzzleSeriesGoldVal(series), gold);
}

TEST_F(AwardsTest, RewardWheelPrizeAtEveryRowBoundary) {
    // Both from and to belong to the row: {14, 19, 31, 50} means that the draws 14 to 19 give item
    // 31 in a quantity of 50.
    struct Row {
        int32_t from, to, item, quant;
    };
    const std::vector<Row> early = {
        {0, 24, 31, 50}, {25, 44, 201, 2}, {45, 64, 204, 2}, {65, 84, 203, 2}, {85, 99, 202, 2}};
    const std::vector<Row> apple = {{0, 13, 31, 25},  {14, 19, 31, 50}, {20, 22, 31, 75}, {23, 35, 201, 1},
                                    {36, 38, 201, 2}, {39, 50, 204, 1}, {51, 53, 204, 2}, {54, 65, 203, 1},
                                    {66, 67, 203, 2}, {68, 77, 202, 1}, {78, 79, 202, 2}, {80, 84, 205, 1},
                                    {85, 87, 206, 1}, {88, 90, 207, 1}, {91, 92, 207, 2}, {93, 94, 32, 1},
                                    {95, 96, 208, 1}, {97, 99, 39, 1}};
    const std::vector<Row> android = {{0, 8, 31, 25},   {9, 15, 31, 50},  {16, 19, 31, 75}, {20, 29, 201, 1},
                                      {30, 35, 201, 2}, {36, 44, 204, 1}, {45, 50, 204, 2}, {51, 59, 203, 1},
                                      {60, 64, 203, 2}, {65, 73, 202, 1}, {74, 79, 202, 2}, {80, 84, 205, 1},
                                      {85, 87, 206, 1}, {88, 90, 207, 1}, {91, 93, 207, 2}, {94, 95, 32, 1},
                                      {96, 97, 208, 1}, {98, 99, 39, 1}};
    // 11 games is the last count that uses the early table, which is the same on both platforms;
    // at 12 the device chooses between the two longer ones.
    struct Table {
        const char* name;
        int32_t tgp, device;
        const std::vector<Row>* rows;
    } tables[] = {{"early Apple", 11, 0, &early},
                  {"early Android", 0, 4, &early},
                  {"Apple", 12, 1, &apple},
                  {"Android", 12, 3, &android}};
    for (const auto& t : tables) {
        setGames(t.tgp);
        GameModel::deviceID = t.device;
        // Runs along the rows to prove that they cover the draws without gap or overlap. After a
        // row ending at 13 the next must start at 14, and the last must end at 99, which leaves
        // 100 here.
        int32_t expectedFrom = 0;
        for (const Row& row : *t.rows) {
            EXPECT_EQ(row.from, expectedFrom) << "gap in the test's own table";
            expectedFrom = row.to + 1;
            for (int32_t a : {row.from, row.to}) {
                // Cleared before each draw, so the true expected below must come from this call.
                GameModel::dailyDealsUpdated = false;
                ScriptedDraws draws({a});
                GameModel::setDailyDeal(draws.fn());
                EXPECT_EQ(p().ddItem, row.item) << t.name << " a=" << a;
                EXPECT_EQ(p().ddQuant, row.quant) << t.name << " a=" << a;
                EXPECT_TRUE(GameModel::dailyDealsUpdated);
                EXPECT_EQ(draws.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 100}}));
            }
        }
        EXPECT_EQ(expectedFrom, 100);
    }
    // Players who removed ads get gold instead of a day without them.
    p().gul = true;
    setGames(12);
    for (int32_t device : {0, 3}) {
        GameModel::deviceID = device;
        // A 99 falls in the last row of both tables, which is item 39. With gul set the same draw
        // has to give item 31 and a quantity of 100 on either platform.
        ScriptedDraws draws({99});
        GameModel::setDailyDeal(draws.fn());
        EXPECT_EQ(p().ddItem, 31);
        EXPECT_EQ(p().ddQuant, 100);
    }
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File)) << "the caller saves";
}

// Adds an empty landmark table to the award fixture. Ids start at 1 while p().lmSt is indexed from
// 0, so the state of landmark 5 is in lmSt[4]; a test must set both the table entry and the state.
class LandmarkRewardTest : public AwardsTest {
  protected:
    void SetUp() override {
        AwardsTest::SetUp();
        GameModel::theLandmarksDB = std::make_shared<LandmarksDB>();
    }
    // A landmark of `stages` build stages; buildCost[1] / (cpd[0] x 1.75) sets the extra range.
    void addLandmark(int32_t id, int32_t stages, int32_t upgradeCost, int32_t cpd) {
        LandmarkElement lm;
        lm.id = id;
        lm.stgLevels.assign(static_cast<size_t>(stages), 5);
        lm.buildCost = {100, upgradeCost, 400};
        lm.cpd = {cpd, cpd * 2, cpd * 3};
        lm.colSize = {50, 100, 150};
        GameModel::theLandmarksDB->landmarks[id] = lm;
    }
};

TEST_F(LandmarkRewardTest, OnlyDiscoveredLandmarksBelowTheirTopLevelAreCandidates) {
    addLandmark(1, 3, 35, 2);  // top production level: state 3 + 4 = 7
    addLandmark(2, 3, 35, 2);
    addLandmark(3, 2, 35, 2);
    addLandmark(4, 3, 35, 2);
    p().lmSt[0] = 7;  // at its top level
    p().lmSt[1] = 6;  // producing, one upgrade left
    p().lmSt[2] = 1;  // building its first stage
    p().lmSt[3] = 0;  // undiscovered
    p().lmSt[9] = 2;  // not in the table
    // Candidates in id order: 2, 3.
    for (auto [pick, id] : {std::pair{0, 2}, std::pair{1, 3}}) {
        // The first draw is an index into the list of candidates, not an id: 0 picks landmark 2
        // and 1 picks landmark 3. The two zeros serve the draws for extra coins and for the bonus.
        ScriptedDraws draws({pick, 0, 0});
        EXPECT_EQ(GameModel::gameLandmarkReward(draws.fn()).first, id);
        EXPECT_EQ(draws.asked[0], (std::pair<int32_t, int32_t>{0, 2}));
    }

    p().lmSt[1] = 7;
    p().lmSt[2] = 6;  // 2 stages: top is 6
    // Landmarks 1 to 3 are now at their top and 4 is undiscovered, so no candidate is left. The
    // empty script turns any draw into a failure: there is no valid range to pick from.
    ScriptedDraws none({});
    EXPECT_EQ(GameModel::gameLandmarkReward(none.fn()), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(none.used(), 0u);
}

TEST_F(LandmarkRewardTest, CoinsAtEveryBonusBoundary) {
    addLandmark(5, 3, 35, 2);  // 35 / 3.5: an extra 0 to 9 coins
    p().lmSt[4] = 2;
    // r is the draw for extra coins and e the one for the bonus. The coins are id + 1 + r, times
    // 1.2 for e from 76 and 1.4 from 91, cut to a whole number. For landmark 5, r 4 and e 76 give
    // 10 x 1.2 = 12, and r 0 with e 91 gives 6 x 1.4 = 8.4, so 8.
    struct Case {
        int32_t r, e, coins;
    } cases[] = {
        {0, 0, 6},   {9, 0, 15},  {9, 75, 15}, {9, 76, 18}, {4, 76, 12},
        {9, 90, 18}, {9, 91, 21}, {0, 91, 8},  {9, 99, 21},
    };
    for (const auto& c : cases) {
        ScriptedDraws draws({0, c.r, c.e});
        EXPECT_EQ(GameModel::gameLandmarkReward(draws.fn()), (std::pair<int32_t, int32_t>{5, c.coins}))
            << "r " << c.r << " e " << c.e;
        // The order of the draws is fixed: candidate, extra coins, bonus. Changing it would hand
        // the scripted values to the wrong step.
        EXPECT_EQ(draws.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 10}, {0, 100}}));
    }
}

TEST_F(LandmarkRewardTest, LandmarkThatProducesNothingStillPaysItsBaseWithoutDividingByZero) {
    // Each pair leaves no positive range for extra coins, through a zero or negative divisor, a
    // zero cost or a quotient below 1.
    struct Case {
        int32_t upgradeCost, cpd;
    } cases[] = {{35, 0}, {35, -4}, {0, 2}, {1, 2}};  // the last: 1 / 3.5 truncates to no range
    for (const auto& c : cases) {
        addLandmark(6, 3, c.upgradeCost, c.cpd);
        p().lmSt[5] = 5;
        // Two values are enough because the draw for extra coins is left out. Landmark 6 has a
        // base of 7, and the 91 makes it 7 x 1.4 = 9.8, cut to 9.
        ScriptedDraws draws({0, 91});
        EXPECT_EQ(GameModel::gameLandmarkReward(draws.fn()), (std::pair<int32_t, int32_t>{6, 9}))
            << c.upgradeCost << "/" << c.cpd;
        EXPECT_EQ(draws.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 100}}));
    }
    // Damaged table entries with missing lists are treated the same way.
    GameModel::theLandmarksDB->landmarks[6].cpd.clear();
    // A bonus draw of 0 adds nothing, so the plain base of 7 remains.
    ScriptedDraws draws({0, 0});
    EXPECT_EQ(GameModel::gameLandmarkReward(draws.fn()), (std::pair<int32_t, int32_t>{6, 7}));
}

TEST_F(LandmarkRewardTest, SharedGeneratorDrawsStayInRange) {
    addLandmark(1, 3, 35, 2);
    p().lmSt[0] = 4;
    for (int i = 0; i < 200; ++i) {
        // Called without a draw function it uses the shared generator, so only limits can be
        // checked: the lowest result is the base of 2 for landmark 1.
        const auto [id, coins] = GameModel::gameLandmarkReward();
        EXPECT_EQ(id, 1);
        EXPECT_GE(coins, 2);
        EXPECT_LE(coins, 15);  // (1 + 9 + 1) x 1.4
    }
    // Without a landmark table the answer is the same pair of zeros as with no candidate.
    GameModel::theLandmarksDB.reset();
    EXPECT_EQ(GameModel::gameLandmarkReward(), (std::pair<int32_t, int32_t>{0, 0}));
}

// ---- ad pacing ----

TEST_F(AwardsTest, AdPacingFromGamesPlayedAndTheLastPurchase) {
    constexpr int64_t kDay = 86400;
    // The delay starts at 400, falls to 380 from 20 games and 360 from 30, and is 30 less on
    // Android: 25 games there give 380 - 30 = 350. A purchase less than a day old adds 420 and
    // sets adsShown to 1; at exactly one day it adds 390 and adsShown is 0. At 14 days nothing is
    // added any more.
    struct Case {
        const char* what;
        int32_t device, tgp;
        int64_t purchaseAgo;  // seconds; -1 never
        int32_t delay, shown;
    } cases[] = {
        {"Android, 25 games, purchase 20 days ago", 3, 25, 20 * kDay, 350, 0},
        {"Apple, new player, never bought", 0, 0, -1, 400, 0},
        {"Android, 19 games", 4, 19, -1, 370, 0},
        {"Apple, 20 games", 2, 20, -1, 380, 0},
        {"Apple, 29 games", 1, 29, -1, 380, 0},
        {"Apple, 30 games", 0, 30, -1, 360, 0},
        {"Android, 30 games", 3, 30, -1, 330, 0},
        {"purchase just now", 0, 30, 0, 360 + 420, 1},
        {"purchase almost a day ago", 0, 30, kDay - 1, 360 + 420, 1},
        {"purchase one day ago", 0, 30, kDay, 360 + 390, 0},
        {"purchase 14 days ago", 3, 30, 14 * kDay, 330, 0},
        {"purchase just under 15 days ago", 3, 30, 15 * kDay - 1, 330, 0},
        {"purchase stamped in the future", 3, 30, -2 * kDay, 330, 0},
    };
    const uint32_t now = GameModel::timestamp();
    for (const auto& c : cases) {
        GameModel::deviceID = c.device;
        setGames(c.tgp);
        // -1 marks a player who never bought and gives a stamp of 0. Other values are taken off
        // the present time, so -2 days puts the stamp two days ahead, which must not count as a
        // recent purchase.
        p().lpt = c.purchaseAgo == -1 ? 0 : static_cast<uint32_t>(now - c.purchaseAgo);
        // Neither 5 here nor 1 for adFire is an expected result, so both must be overwritten by
        // the call.
        GameModel::adsShown = 5;
        GameModel::adFire = 1;
        GameModel::setAdParams();
        EXPECT_EQ(GameModel::adDelay, c.delay) << c.what;
        EXPECT_EQ(GameModel::adsShown, c.shown) << c.what;
        EXPECT_EQ(GameModel::adFire, 0) << c.what;
    }
}

// ---- store badges ----

class StoreBadgeTest : public AwardsTest {
  protected:
    void SetUp() override {
        AwardsTest::SetUp();
        GameModel::wordPacks = {13, 14, 15, 21, 22, 31, 32, 33, 34, 35, 36, 37, 38, 39};
        auto db = std::make_shared<SkinsDB>();
        // Skins 1 and 901 cost nothing, which lets the tests show that free skins are left out of
        // the badge.
        for (auto [id, cost] : {std::pair{1, 0}, std::pair{10, 500}, std::pair{11, 500}, std::pair{12, 800},
                                std::pair{901, 0}}) {
            SkinElement skin;
            skin.id = id;
            skin.cost = cost;
            db->skins.insert(id, skin);
        }
        GameModel::theSkinsDB = db;
    }
};

TEST_F(StoreBadgeTest, CountsUnviewedItemsAndMarksOwnedOnesViewed) {
    p().vWPs = {13, 14};
    p().oWPs = {15, 14};
    p().vSkn = {10};
    p().oSkin = {1, 11};
    GameModel::updateStoreBadgeValues();
    // Of the 14 packs, 13 and 14 were viewed and 15 is owned, which counts as viewed: 14 - 3 = 11.
    EXPECT_EQ(GameModel::newWPs, 11);
    EXPECT_EQ(GameModel::newSkins, 1);  // skin 12; free skins never count
    // Pack 14 is both viewed and owned and must not be listed twice.
    EXPECT_EQ(p().vWPs, (std::vector<int32_t>{13, 14, 15}));
    // Owned skin 11 is added, but owned skin 1 is free and stays out of the list.
    EXPECT_EQ(p().vSkn, (std::vector<int32_t>{10, 11}));
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));

    GameModel::theSkinsDB.reset();
    GameModel::updateStoreBadgeValues();
    EXPECT_EQ(GameModel::newSkins, 0);
    // The second count gives 11 again: pack 15 is already marked, and a missing skins table does
    // not affect the packs.
    EXPECT_EQ(GameModel::newWPs, 11);
}

TEST_F(StoreBadgeTest, ClearingMarksEverythingViewedAndSavesOnlyWhenSomethingChanged) {
    // No badge value has been worked out yet, so there is nothing to clear and no reason to write
    // the file.
    GameModel::clearStoreBadgeValues();
    EXPECT_TRUE(p().vWPs.empty());
    EXPECT_TRUE(p().vSkn.empty());
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));

    p().vSkn = {12};
    // One count above zero is enough: with no new packs and two new skins, both lists are still
    // filled completely.
    GameModel::newWPs = 0;
    GameModel::newSkins = 2;
    GameModel::clearStoreBadgeValues();
    EXPECT_EQ(GameModel::newWPs, 0);
    EXPECT_EQ(GameModel::newSkins, 0);
    EXPECT_EQ(p().vWPs.size(), GameModel::wordPacks.size());
    // 12 was there already and keeps its place, with the other priced skins added behind it; the
    // free ones 1 and 901 are left out.
    EXPECT_EQ(p().vSkn, (std::vector<int32_t>{12, 10, 11}));
    auto saved = storedPrefs();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->vSkn, p().vSkn);

    // A new count from the lists just filled must find nothing, or the badges would come back.
    GameModel::updateStoreBadgeValues();
    EXPECT_EQ(GameModel::newWPs + GameModel::newSkins, 0);
}

}  // namespace
