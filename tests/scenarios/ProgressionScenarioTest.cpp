// A returning player's month on the calendar and the wheel, played by the bot through the window's
// controls: the fifth daily puzzle solved from the daily button with the calendar's reveal and the
// series' rewards flying in, and the day's prize spun, stopped, credited and saved.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "progression/DailyProgressController.h"
#include "scenarios/ScenarioFixture.h"
#include "storage/RecordJson.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

class ProgressionScenarioTest : public ScenarioTest {
  protected:
    // A player with 20 games, every tutorial seen, `gold`, and a record edited by `edit`.
    void returningPlayer(int32_t gold, const std::function<void(Prefs&)>& edit) {
        backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
        Prefs p;
        p.pbrd.clear();
        p.pDone = true;
        p.obFlag = (1 << GameModel::OB_NIL) - 1;
        p.wni = GameModel::whatsNewIndex;
        edit(p);
        GameScores s;
        s.local.tgp = 20;
        s.local.twf = 80;
        s.local.gps = gold;
        writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(p)));
        writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(s)));
    }
    static int32_t today() { return GameModel::localDayNumber(); }
    static int32_t thisMonth() {
        const std::time_t local = static_cast<std::time_t>(engine::WallClock::current().localSeconds());
        std::tm tm{};
        gmtime_r(&local, &tm);
        return tm.tm_mon + 1;
    }
};

TEST_F(ProgressionScenarioTest, TheFifthDailyPuzzleOfTheMonthRevealsItsSeriesAndFliesItsRewardsIn) {
    constexpr int32_t kGold = 200;
    returningPlayer(kGold, [](Prefs& p) {
        p.dpMon = thisMonth();
        p.dpSlv = 4;
        p.dpDay = today() - 1;  // today's daily puzzle is built at start
        p.ddDay = today();
        p.nItems = {0, 0, 0, 0, 0, 0, 0, 0};
    });
    launch(0, "daily");
    // What the calendar shows, by seconds after it opened: fly-ins by sprite, and the gold counted.
    double openedAt = -1;
    std::map<std::string, double> flewAt;
    int32_t shownGold = -1;
    double goldAt = -1;
    const auto status = run([&] {
        if (GameModel::theUIState != UIController::UI_IN_DAILYPROGRESS) return false;
        const double now = play_->bot().simulatedSeconds();
        if (openedAt < 0) openedAt = now;
        engine::GameObject* root = play_->driver().engine().find("Canvas/DailyProgressRoot");
        for (const auto& c : root->children())
            if (c->name() == "DailyFlyIn")
                if (auto* img = c->getComponent<engine::Image>(); img && !flewAt.count(img->sprite))
                    flewAt[img->sprite] = now - openedAt;
        auto* gold =
            play_->driver().engine().find("Canvas/GoldIndicator")->getComponent<CurrencyController>();
        if (gold->lastBalance != shownGold) {
            if (shownGold >= 0 && goldAt < 0) goldAt = now - openedAt;
            shownGold = gold->lastBalance;
        }
        return false;
    });
    ASSERT_EQ(status, PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    EXPECT_TRUE(play_->bot().errand().revealWatched);
    ASSERT_GE(openedAt, 0) << "the calendar never opened";

    // The reveal's timeline: the avatar flies out at 3.5 s, the Bulb and the Glass at 5.6 s and 5.8 s.
    ASSERT_TRUE(flewAt.count("4201")) << transcript();
    EXPECT_NEAR(flewAt["4201"], 3.5, 0.1);
    ASSERT_TRUE(flewAt.count("Atlases/FixedAtlas/Item0Real"));
    EXPECT_NEAR(flewAt["Atlases/FixedAtlas/Item0Real"], 5.6, 0.1);
    ASSERT_TRUE(flewAt.count("Atlases/FixedAtlas/Item2Real"));
    EXPECT_NEAR(flewAt["Atlases/FixedAtlas/Item2Real"], 5.8, 0.1);
    EXPECT_NEAR(goldAt, 4.5, 0.15) << "the series' gold flies in at 4.5 s";

    // Paid by the play screen and saved: the solve, the 50 gold (beside the words' gold) and the items.
    const Prefs saved = savedPrefs();
    EXPECT_EQ(saved.dpSlv, 5);
    EXPECT_EQ(saved.dpFlg, 3);
    EXPECT_EQ(saved.nItems[0], 1);
    EXPECT_EQ(saved.nItems[2], 1);
    EXPECT_GE(GameModel::myGold, kGold + 50);
    EXPECT_EQ(shownGold, GameModel::myGold);
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN);
}

TEST_F(ProgressionScenarioTest, TheDaysPrizeIsSpunStoppedCreditedAndGoneAfterARestart) {
    constexpr int32_t kGold = 120;
    returningPlayer(kGold, [](Prefs& p) {
        p.dpMon = thisMonth();
        p.dpDay = today();
        p.ddDay = today();
        p.ddItem = 31;
        p.ddQuant = 50;
    });
    launch(0, "wheel");
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    EXPECT_TRUE(play_->bot().errand().wheelSpun);
    EXPECT_EQ(play_->bot().errand().prizeCode, 31);
    EXPECT_EQ(GameModel::myGold, kGold + 50);
    EXPECT_EQ(savedPrefs().ddItem, -1);

    // Started again on the same folder: the prize is not held any more and the gold stays.
    fresh();
    backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
    launch(0, "wheel");
    run([] { return GameModel::theUIState == UIController::UI_IN_MAIN && GameModel::myGold > 0; });
    EXPECT_EQ(GameModel::gamePrefs->ddItem, -1);
    EXPECT_EQ(GameModel::myGold, kGold + 50);
}

}  // namespace
