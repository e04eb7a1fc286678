// A returning player's landmark through its two build stages by the play bot: the cards of the reward
// sequence, then the coins of the landmark collected in the landmarks pane, and a second launch.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScenarioFixture.h"
#include "content/LandmarksDB.h"

namespace {

class LandmarkScenarioTest : public ScenarioTest {
  protected:
    // A player of 16 levels whose first landmark (3 then 5 boards, unveiled for free) was discovered.
    void returningPlayer() {
        backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
        Prefs p;
        p.pbrd.clear();
        p.pDone = true;
        p.mMax = 5;
        p.lmSt[0] = 1;
        for (int32_t step : {GameModel::OB_FIRST_GAME, GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT,
                             GameModel::OB_GLASS_HINT, GameModel::OB_SWITCH_CLUE, GameModel::OB_LM_BUTTON,
                             GameModel::OB_LM_COLL_FULL})
            p.obFlag |= 1 << step;
        GameScores s;
        s.local.tgp = 16;
        s.local.twf = 64;
        s.local.gps = 50;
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
    // Chest rewards may have put coins in the landmark's bank; the card counts what is still needed.
    const std::vector<std::string> expected = {
        "Landmark Stage Built!|5 Levels to Completion",
        "Landmark Complete!|" + std::to_string(std::max(0, 400 - p.lmAC[0])) + " Coins to Level 2"};
    EXPECT_EQ(lm.cardsSeen, expected) << transcript();
    EXPECT_EQ(play.bot().unreachedPresses(), 0) << "every card closed by a touch beside it\n" << transcript();
    EXPECT_EQ(p.lmSt[0], 4) << "producing at level 1";
    // The eight hours of coins the first landmark starts with were collected in the pane.
    EXPECT_EQ(lm.collectedOne, 1) << transcript();
    EXPECT_EQ(GameModel::theLandmarksDB->landmarkCurReward(1), 0);

    // The next start goes on from the saved landmark.
    fresh();
    backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
    HeadlessPlay& again = launch(1);
    ASSERT_EQ(run(), PlayBot::Status::Done) << again.bot().failure() << "\n" << transcript();
    EXPECT_EQ(GameModel::gamePrefs->lmSt[0], 4);
    EXPECT_TRUE(again.bot().landmarks().cardsSeen.empty());
}

}  // namespace
