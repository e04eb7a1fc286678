// A returning player's landmark through its two build stages by the play bot: the cards of the reward
// sequence, then the coins of the landmark collected in the landmarks pane, and a second launch.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ScenarioFixture.h"
#include "content/LandmarksDB.h"

namespace {

class LandmarkScenarioTest : public ScenarioTest {
  protected:
    // A player of 16 levels with 1000 gold whose first landmark (3 then 5 boards, unveiled for free) was
    // discovered and whose second makes coins at level 1, a day of them waiting.
    void returningPlayer() {
        backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
        Prefs p;
        p.pbrd.clear();
        p.pDone = true;
        p.mMax = 5;
        p.lmSt[0] = 1;
        p.lmSt[1] = 4;
        p.lmLCT[1] = GameModel::timestamp() - 86400;
        for (int32_t step : {GameModel::OB_FIRST_GAME, GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT,
                             GameModel::OB_GLASS_HINT, GameModel::OB_SWITCH_CLUE, GameModel::OB_LM_BUTTON,
                             GameModel::OB_LM_COLL_FULL})
            p.obFlag |= 1 << step;
        GameScores s;
        s.local.tgp = 16;
        s.local.twf = 64;
        s.local.gps = 1000;
        writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(p)));
        writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(s)));
    }
};

TEST_F(LandmarkScenarioTest, BothStagesShowTheirCardsAndTheCoinsAreCollectedInThePane) {
    returningPlayer();
    HeadlessPlay& play = launch(8);
    play.bot().landmarks().options.tour = true;
    ASSERT_EQ(run(), PlayBot::Status::Done) << play.bot().failure() << "\n" << transcript();
    const LandmarkBot& lm = play.bot().landmarks();
    const Prefs& p = *GameModel::gamePrefs;
    // Chest rewards may have put coins in the landmark's bank: the card counts what is still needed,
    // the price the pane then asks for the upgrade.
    ASSERT_EQ(lm.cardsSeen.size(), 2u) << transcript();
    EXPECT_EQ(lm.cardsSeen[0], "Landmark Stage Built!|5 Levels to Completion");
    const std::string complete = "Landmark Complete!|";
    ASSERT_EQ(lm.cardsSeen[1].rfind(complete, 0), 0u) << lm.cardsSeen[1];
    const int32_t needed = std::atoi(lm.cardsSeen[1].c_str() + complete.size());
    EXPECT_GT(needed, 0);
    EXPECT_LE(needed, 400);
    EXPECT_EQ(lm.cardsSeen[1], complete + std::to_string(needed) + " Coins to Level 2");
    EXPECT_NE(transcript().find("Landmark 01: unveil or upgrade for " + std::to_string(needed)),
              std::string::npos)
        << transcript();
    // In the pane: landmark 1's eight hours of coins collected from its card, its upgrade to level 2
    // bought through its button and the confirmation, and landmark 2's day of coins by collect-all.
    EXPECT_EQ(lm.collectedOne, 1) << transcript();
    EXPECT_EQ(lm.unveiledOrUpgraded, 1) << transcript();
    EXPECT_TRUE(lm.collectedAll) << transcript();
    EXPECT_EQ(p.lmSt[0], 5) << "producing at level 2";
    EXPECT_EQ(p.lmSt[1], 4);
    EXPECT_EQ(GameModel::theLandmarksDB->allLandmarkRewards(), 0);
    EXPECT_EQ(play.bot().unreachedPresses(), 0) << "every control of the pane was touched\n" << transcript();

    // The next start goes on from the saved landmark.
    fresh();
    backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
    HeadlessPlay& again = launch(1);
    ASSERT_EQ(run(), PlayBot::Status::Done) << again.bot().failure() << "\n" << transcript();
    EXPECT_EQ(GameModel::gamePrefs->lmSt[0], 5);
    EXPECT_TRUE(again.bot().landmarks().cardsSeen.empty());
}

}  // namespace
