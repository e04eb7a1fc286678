// The leaderboard pane in the shipped main scene: rank texts and tournament values, badges at their
// edges, the shared last slot, the player's row and the scroll to it, the page cache, the countdown,
// tabs during a tutorial step, and what a phone and a tablet draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "commerce/LeaderboardController.h"
#include "content/SkinsDB.h"
#include "content/Tournaments.h"
#include "online/Leaderboard.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Log.h"
#include "ui/InterfaceTestFixture.h"
#include "ui/UIGradient.h"

namespace {

using engine::DrawItem;
using engine::GameObject;

// Ordinals look at the last two digits before the last one, so 11, 12, 13 and 111 take "th" while
// 21 and 101 do not. From 1,000 on, three digits and a suffix are shown, cut and not rounded:
// 1,999 gives "1.99k" and 999,999 gives "999k", never "1000k".
TEST(LeaderboardTexts, RanksAndTournamentValues) {
    struct Case {
        int32_t n;
        const char* text;
    } ranks[] = {{1, "1st"},           {2, "2nd"},        {3, "3rd"},           {4, "4th"},
                 {11, "11th"},         {12, "12th"},      {13, "13th"},         {21, "21st"},
                 {22, "22nd"},         {101, "101st"},    {111, "111th"},       {112, "112th"},
                 {999, "999th"},       {1000, "1.00k"},   {1234, "1.23k"},      {1999, "1.99k"},
                 {99'999, "99.9k"},    {999'999, "999k"}, {1'000'000, "1.00m"}, {12'345'678, "12.3m"},
                 {123'456'789, "123m"}};
    for (const auto& c : ranks) EXPECT_EQ(LeaderboardController::numberToString(c.n), c.text) << c.n;

    // A score below 10,000,000 means completed and is marked (C); its moves are the remainder by
    // 100,000, so 9,999,999 gives 99,999. From 10,000,000 on, the hundred thousands above that
    // base are the number in brackets and the rest the moves: 12,512,345 leaves 2,512,345, which
    // is 25 and 12,345.
    struct Value {
        int32_t score;
        const char* name;
        const char* moves;
    } values[] = {{9'999'999, "Ann (C)", "99,999"},
                  {0, "Ann (C)", "0"},
                  {10'300'042, "Ann (3)", "42"},
                  {10'000'000, "Ann (0)", "0"},
                  {12'512'345, "Ann (25)", "12,345"}};
    for (const auto& v : values) {
        const auto [name, moves] = LeaderboardController::tournamentNameAndScore("Ann", v.score);
        EXPECT_EQ(name, v.name) << v.score;
        EXPECT_EQ(moves, v.moves) << v.score;
    }
}

TEST(LeaderboardTexts, Countdowns) {
    const double now = 1'800'000'000;
    // The reset is passed as a file time and `now` as UTC seconds. Deriving the one from the other
    // keeps the difference exact.
    const auto at = [&](double secondsAhead) { return GameCore::fileTimeOfUtc(now + secondsAhead); };
    // The daily board counts hours, minutes and seconds, the monthly one days, hours and minutes.
    // A passed reset and an unknown board share the same zero text, while board 1 has no countdown
    // at all.
    struct Case {
        const char* what;
        int32_t selLB;
        int64_t reset;
        const char* text;
    } cases[] = {
        {"daily, reset passed", 3, at(-1), "0d 0m 0h 0s"},
        {"daily, hours left", 3, at(3 * 3600 + 5 * 60 + 9), "3h 5m 9s Remaining"},
        {"daily, a second left", 3, at(1), "0h 0m 1s Remaining"},
        {"monthly, days left", 2, at(2 * 86400 + 4 * 3600 + 10 * 60 + 30), "2d 4h 10m Remaining"},
        {"monthly, exactly a day", 2, at(86400), "1d 0h 0m Remaining"},
        {"standing board", 1, at(100), ""},
        {"board outside 1 to 3", 7, at(100), "0d 0m 0h 0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeaderboardController::countdownText(c.selLB, c.reset, now), c.text) << c.what;
}

// One screen to run the tests on: deviceType 0 is the phone layout and 1 the tablet's, the size is
// in pixels, and the name becomes the suffix of the test's name.
struct Device {
    int32_t deviceType;
    int width, height;
    const char* name;
};
const Device kPhone{0, 1080, 2340, "phone"};
const Device kTablet{1, 1536, 2048, "tablet"};

// Every test here runs once per device. A test fills the page cache with putPage first and then
// calls open(), so the pane's first draw already finds its data; later changes need
// redrawLeaderboard or showLB.
class LeaderboardPaneTest : public InterfaceTest, public ::testing::WithParamInterface<Device> {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Screen size and device type are set before open() loads the scene, so the pane is laid
        // out for the right device from the start.
        engine::Screen::set(GetParam().width, GetParam().height, 320);
        GameModel::deviceType = GetParam().deviceType;
        // The skins give the player's row its colours.
        ASSERT_TRUE(GameModel::loadSkinsDB());
    }
    void TearDown() override {
        engine::Screen::reset();
        InterfaceTest::TearDown();
    }
    // A page of `id` with rows at these ranks; the player's at `mine` (0: none).
    static void putPage(const std::string& id, const std::vector<int32_t>& rankList, int32_t mine = 0,
                        uint32_t age = 0) {
        Leaderboard page;
        page.id = id;
        // Backdating the stamp by `age` seconds lets a test place a page on either side of the
        // cache's age limit.
        page.timestamp = GameModel::timestamp() - age;
        for (int32_t r : rankList) {
            LeaderboardEntry e;
            e.rank = r;
            e.playerID = r == mine ? "ME" : "P" + std::to_string(r);
            e.name = "Player" + std::to_string(r);
            e.avatar = "4002";
            // Scores fall as ranks rise, as on a real board: rank 1 has 99,999 and rank 60 has
            // 99,940.
            e.score = 100'000 - r;
            page.entries[r] = e;
        }
        // Replaces the whole page held under this id, so rows of an earlier putPage do not linger
        // in the data.
        GameModel::leaderboards[id] = page;
    }
    static std::vector<int32_t> upTo(int32_t n) {
        std::vector<int32_t> v;
        for (int32_t r = 1; r <= n; ++r) v.push_back(r);
        return v;
    }
    // The profile id is set before the pane opens because the player's row is the one whose
    // playerID equals it, "ME" in putPage. A failed ASSERT in here ends only this helper, not the
    // test that called it.
    void open() {
        load();
        GameModel::myProfileID = "ME";
        press("leaderboard");
        seconds(0.3);
        ASSERT_EQ(ui_->curState, UIController::UI_IN_LEADERBOARDS);
        pane = driver_->engine().findQuiet("Canvas/LeaderboardPane");
        ASSERT_NE(pane, nullptr);
        lb = pane->getComponent<LeaderboardController>();
        ASSERT_NE(lb, nullptr);
    }
    // Slots count from 0, so rank 1 is in slot 0 and rank 31 in slot 30. The result is null for a
    // slot that has no row object.
    GameObject* row(size_t slot) {
        return driver_->engine().findQuiet("Canvas/LeaderboardPane/Scroll View/Viewport/LBScoreList/" +
                                           std::to_string(slot));
    }
    static std::string text(GameObject* r, const char* child) {
        GameObject* go = r ? r->findQuiet(child) : nullptr;
        auto* t = go ? go->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Looks at the child's own flag only; a row that is itself put away does not change the
    // answer.
    static bool active(GameObject* r, const char* child) {
        GameObject* go = r ? r->findQuiet(child) : nullptr;
        return go && go->activeSelf();
    }
    // Counts both leaderboard scripts over all calls recorded so far, so the tests compare running
    // totals.
    size_t fetches() {
        size_t n = 0;
        for (const auto& c : backend().calls())
            if (c.script == "GetLeaderboard" || c.script == "GetLeaderboardMM") ++n;
        return n;
    }
    // Both stay null until open() has succeeded.
    GameObject* pane = nullptr;
    LeaderboardController* lb = nullptr;
};

TEST_P(LeaderboardPaneTest, BadgesStopAtTheirEdgesAndHighRanksShareTheLastSlot) {
    putPage("DWF", upTo(60), 0);
    open();
    // On this board the badges end at rank 30: slot 29 still shows its gold value, slot 30 shows
    // "31st" instead.
    struct Case {
        size_t slot;
        bool badge;
        const char* shown;
    } daily[] = {
        {0, true, "800"}, {10, true, "150"}, {29, true, "100"}, {30, false, "31st"}, {59, false, "60th"}};
    for (const auto& c : daily) {
        SCOPED_TRACE("DWF slot " + std::to_string(c.slot));
        EXPECT_EQ(active(row(c.slot), "LBGold"), c.badge);
        EXPECT_EQ(active(row(c.slot), "LBRank"), !c.badge);
        // A row shows either the badge or the rank text, so the expected string is looked up in
        // whichever child should be active.
        EXPECT_EQ(text(row(c.slot), c.badge ? "LBGold/GoldValue" : "LBRank"), c.shown);
    }
    // The standing board: ranks, no badges, the names back in place; a picture that is no avatar id
    // shows the default avatar.
    putPage("TWF", {1, 2, 3});
    GameModel::leaderboards["TWF"].entries[2].avatar = "http://elsewhere/x.png";
    lb->redrawLeaderboard("TWF");
    EXPECT_EQ(row(1)->findQuiet("LBAvatar")->getComponent<engine::Image>()->spriteAsset,
              GameModel::getAvatarSprite("4001"));
    EXPECT_EQ(row(0)->findQuiet("LBAvatar")->getComponent<engine::Image>()->spriteAsset,
              GameModel::getAvatarSprite("4002"));
    EXPECT_NE(GameModel::getAvatarSprite("4002"), GameModel::getAvatarSprite("4001"));
    EXPECT_EQ(text(row(0), "LBRank"), "1st");
    EXPECT_FALSE(active(row(0), "LBGold"));
    ASSERT_NE(row(3), nullptr);
    EXPECT_FALSE(row(3)->activeSelf()) << "rows of the last draw beyond this page are put away";
    // Only the phone's name position is checked: dxName on a board without badges, and 56 further
    // right on the tournament board below. Rows are reused between boards, so a draw has to set
    // the position back as well.
    if (GameModel::deviceType == 0) {
        EXPECT_FLOAT_EQ(row(0)->findQuiet("LBName")->rect().anchoredPosition.x, lb->dxName);
    }

    // The tournament board: badges to 50, decoded values; ranks above 100 share slot 100, the last
    // drawn showing; ranks below 1 are skipped.
    std::vector<int32_t> ranks = upTo(100);
    ranks.insert(ranks.end(), {250, 251, 0, -3});
    putPage("LMT", ranks);
    // Not completed, no boards left, 100,000 - rank moves; the leader completed.
    for (auto& [rank, e] : GameModel::leaderboards["LMT"].entries) e.score = 10'000'000 + 100'000 - rank;
    // 9,999,999 is just below the ten million that marks an unfinished run, so the leader shows
    // (C). Rank 2 has 10,099,998, which decodes to 0 in brackets and 99,998 moves.
    GameModel::leaderboards["LMT"].entries[1].score = 9'999'999;
    GameModel::inTournament = true;
    lb->redrawLeaderboard("LMT");
    EXPECT_EQ(text(row(49), "LBGold/GoldValue"), "100");
    EXPECT_EQ(text(row(50), "LBRank"), "51st");
    EXPECT_EQ(text(row(0), "LBName"), "Player1 (C)");
    EXPECT_EQ(text(row(1), "LBName"), "Player2 (0)");
    EXPECT_EQ(text(row(1), "LBScore"), "99,998");
    EXPECT_EQ(text(row(100), "LBName"), "Player251 (0)");
    EXPECT_EQ(text(row(100), "LBRank"), "251st");
    // A hundred rows for ranks 1 to 100 and one shared by 250 and 251; the ranks 0 and -3 take no
    // slot.
    EXPECT_EQ(lb->pooledEntries.size(), 101u);
    if (GameModel::deviceType == 0) {
        EXPECT_FLOAT_EQ(row(0)->findQuiet("LBName")->rect().anchoredPosition.x, lb->dxName + 56);
    }
}

TEST_P(LeaderboardPaneTest, ThePlayersRowIsHighlightedScrolledToAndOpensTheProfile) {
    putPage("DWF", upTo(40), 12);
    open();
    GameObject* mine = row(11);
    EXPECT_EQ(lb->myLBEntry, mine);
    // This is the slot, not the rank: rank 12 is held as 11.
    EXPECT_EQ(GameModel::leaderboardMyID, 11);
    EXPECT_TRUE(GameModel::leaderboardUp);
    ASSERT_TRUE(active(mine, "LBBG"));
    EXPECT_FALSE(active(row(10), "LBBG"));
    EXPECT_FALSE(active(row(10), "LBNameButton"));
    auto* g = mine->findQuiet("LBBG")->getComponent<UIGradient>();
    ASSERT_NE(g, nullptr);
    // Both ends of the highlight's gradient come from the current skin, which is why SetUp has to
    // load the skins first.
    EXPECT_EQ(g->m_color1, GameModel::theSkinsDB->elementColor(GameModel::currentSkin(), "lbhl", 1));
    EXPECT_EQ(g->m_color2, GameModel::theSkinsDB->elementColor(GameModel::currentSkin(), "lbhl", 2));
    // The player's row 12 is the fifth in view: seven cell heights down.
    const float cell = GameModel::deviceType == 0 ? 100.0f : 66.0f;
    // Slot 11 less the four rows kept above it gives 7 cells, 700 on the phone and 462 on the
    // tablet.
    EXPECT_FLOAT_EQ(lb->requestedScrollOffset, 7 * cell);
    const auto* scroll = pane->findQuiet("Scroll View")->getComponent<engine::ScrollView>();
    // The scroll view may not be able to go that far, so the offset reached is the request limited
    // to the scroll range.
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, std::min(7 * cell, scroll->scrollRange().y));

    // The name changed in the profile pane shows on the row at once.
    prefs().nickname = "Renamed";
    lb->updateLeaderboardNameAvatar();
    EXPECT_EQ(text(mine, "LBName"), "Renamed");

    // The name button is active on the player's own row only, and from there it leads to the
    // profile pane; the wait gives the state change time to finish.
    mine->findQuiet("LBNameButton")->getComponent<engine::Button>()->press();
    seconds(0.6);
    EXPECT_EQ(ui_->curState, UIController::UI_IN_AVATAR);

    // Without the player's row: nothing highlighted, the list at its top.
    putPage("DWF", upTo(3));
    lb->redrawLeaderboard("DWF");
    seconds(0.1);
    EXPECT_EQ(lb->myLBEntry, nullptr);
    // With no row of the player's, the request is -5 cells, what slot -1 less four would give. The
    // view does not scroll above its top, so the offset reached is 0.
    EXPECT_FLOAT_EQ(lb->requestedScrollOffset, -5 * cell);
    EXPECT_FLOAT_EQ(scroll->contentOffset().y, 0);
}

TEST_P(LeaderboardPaneTest, PagesComeFromTheCacheUntilOldOrDirtyAndTabsWaitForTheTutorial) {
    // The first two ages sit on either side of the limit: 899 seconds is still drawn from the
    // cache, 900 is fetched. The third page is only 10 seconds old, so nothing but the dirty mark
    // can cause its fetch.
    putPage("DWF", upTo(5), 0, 899);
    putPage("TWF", upTo(5), 0, 900);
    putPage("MWF", upTo(5), 0, 10);
    open();
    EXPECT_EQ(fetches(), 0u) << "899 s old: drawn from the cache";
    lb->showLB(1);
    EXPECT_EQ(fetches(), 1u) << "900 s old: fetched";
    EXPECT_EQ(prefs().selLB, 1);
    GameModel::markLeaderboardDirty("MWF");
    lb->showLB(2);
    EXPECT_EQ(fetches(), 2u) << "dirty: fetched";

    auto colour = [&](int n) {
        return pane->findQuiet("LBTab" + std::to_string(n) + "/LBTabLabel")
            ->getComponent<engine::Text>()
            ->color;
    };
    EXPECT_EQ(colour(2), (engine::Color{1, 0.7058824f, 0, 1}));
    EXPECT_EQ(colour(3), (engine::Color{1, 1, 1, 1}));
    // While this is set, showLB must return before it changes anything: the selected board, the
    // tab colours and the number of fetches all stay as the second tab left them.
    GameModel::runningOB = true;
    lb->showLB(3);
    EXPECT_EQ(prefs().selLB, 2) << "a tab press during a tutorial step is ignored";
    EXPECT_EQ(colour(2), (engine::Color{1, 0.7058824f, 0, 1}));
    EXPECT_EQ(colour(3), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(fetches(), 2u);
}

TEST_P(LeaderboardPaneTest, TheCountdownFollowsTheBoardAndTheTournament) {
    // Selects the daily board and puts its reset 3 h 5 min 9 s ahead of the test's clock.
    prefs().selLB = 3;
    prefs().lbDayResetDate =
        GameCore::fileTimeOfUtc(engine::WallClock::current().utcNow() + 3 * 3600 + 5 * 60 + 9);
    putPage("DWF", upTo(3));
    open();
    auto shown = [&] { return pane->findQuiet("TimeRemain")->getComponent<engine::Text>()->text; };
    // Only hours and minutes are compared, because opening the pane lets the clock run on and the
    // seconds have changed by now.
    EXPECT_EQ(shown().substr(0, 6), "3h 5m ");
    lb->showLB(1);
    // Gives the pane time to refresh the countdown, which the standing board leaves empty.
    seconds(0.6);
    EXPECT_EQ(shown(), "");

    // A tournament in its results period.
    auto schedule = std::make_shared<Tournaments>();
    Tournament t;
    t.tstart = "2024-12-28 06:00:00";
    t.tend = "2024-12-31 14:00:00";  // ten hours before the test clock's 2025-01-01 00:00
    t.lb = "LMT";
    schedule->tourns = {t};
    GameModel::theTournaments = schedule;
    // Makes sure the schedule puts the clock in the results period, state 21; otherwise the checks
    // below would be about another phase.
    ASSERT_EQ(schedule->tournamentState(0).first, 21);
    // Leaves the pane before the tournament flag is set, so that entering it again sets up the
    // tournament's view: its label on, the first tab off.
    press("back");
    GameModel::inTournament = true;
    putPage("LMT", upTo(3));
    ui_->moveToUIState(UIController::UI_IN_LEADERBOARDS, UIController::OP_RESET, false);
    seconds(1.2);
    EXPECT_EQ(shown(), "Final");
    EXPECT_TRUE(pane->findQuiet("TournamentLabel")->activeSelf());
    EXPECT_FALSE(pane->findQuiet("LBTab1")->activeSelf());
}

TEST_P(LeaderboardPaneTest, RowsAreReadableApartAndRedrawnWithoutNewObjects) {
    std::vector<int32_t> ranks = upTo(100);
    // Rank 117 is above 100 and lands in the shared last slot, which makes 101 rows for the 101
    // entries.
    ranks.push_back(117);
    putPage("DWF", ranks, 117);
    open();
    seconds(0.2);
    const size_t pooled = lb->pooledEntries.size();
    ASSERT_EQ(pooled, 101u);
    // Redraws reuse the rows.
    for (int i = 0; i < 3; ++i) lb->redrawLeaderboard("DWF");
    EXPECT_EQ(lb->pooledEntries.size(), pooled);
    // The children are counted as well as the pool, so a row created without being pooled would be
    // noticed too.
    EXPECT_EQ(pane->findQuiet("Scroll View/Viewport/LBScoreList")->childCount(), pooled);

    // Every drawn line of a row inside the row, on no other line, large enough to read.
    for (float offset : {0.0f, 40 * (GameModel::deviceType == 0 ? 100.0f : 66.0f), 1e6f}) {
        // Looks at the top of the list, at 40 rows down (4,000 on the phone, 2,640 on the tablet)
        // and, with an offset far larger than the list, at its end.
        pane->findQuiet("Scroll View")->getComponent<engine::ScrollView>()->setContentOffset({0, offset});
        driver_->advanceFrames(1);
        engine::DrawList list;
        engine::SceneDrawer().build(driver_->engine(), list);
        // Pixels per unit of a 768 wide layout. The tablet's 1536 gives 2, so text must be at
        // least 44 pixels there; the phone's 1080 gives about 1.41, so about 31.
        const float unit = static_cast<float>(engine::Screen::width()) / 768.0f;
        std::map<const GameObject*, std::vector<const DrawItem*>> byRow;
        const GameObject* listObject = pane->findQuiet("Scroll View/Viewport/LBScoreList");
        for (const DrawItem& item : list.items) {
            if (item.source != DrawItem::Source::Text || !item.object || item.text.empty()) continue;
            // Climbs from the text's object to the direct child of the list, which is its row.
            // Text elsewhere in the scene runs out of parents and is skipped.
            const GameObject* r = item.object;
            while (r && r->parent() != listObject) r = r->parent();
            if (!r) continue;
            // Lines wholly above or below the clip are not seen and may be ignored; a line that is
            // partly cut off is still checked.
            if (item.clip && (item.bounds().y + item.bounds().height < item.clip->y ||
                              item.bounds().y > item.clip->y + item.clip->height))
                continue;
            EXPECT_GE(item.textPixels, 22 * unit) << item.object->path();
            byRow[r].push_back(&item);
        }
        // Without this, a list that drew no text would pass, as the loops below would have nothing
        // to compare.
        ASSERT_FALSE(byRow.empty());
        for (const auto& [r, items] : byRow)
            for (size_t i = 0; i < items.size(); ++i)
                for (size_t j = i + 1; j < items.size(); ++j) {
                    // Items of one object may lie on each other; only lines of different objects
                    // have to keep apart.
                    if (items[i]->object == items[j]->object) continue;
                    const auto a = items[i]->bounds(), b = items[j]->bounds();
                    // Width and height shared by the two boxes, zero or negative when they are
                    // apart. Boxes spanning 10 to 110 and 100 to 200 share 10. Only more than one
                    // pixel in both directions counts as a collision, so touching edges pass.
                    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                    EXPECT_FALSE(w > 1 && h > 1)
                        << items[i]->object->path() << " '" << items[i]->text << "' on "
                        << items[j]->object->path() << " '" << items[j]->text << "'";
                }
    }
}

// Runs each test once per device and ends its name with "phone" or "tablet".
INSTANTIATE_TEST_SUITE_P(Devices, LeaderboardPaneTest, ::testing::Values(kPhone, kTablet),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
