// Whole-game scenarios played by the bot: a new player's first levels, a second run on the same data
// folder, and a run stopped in the middle of a level.
#include <gtest/gtest.h>

#include "puzzle/Playboard.h"
#include "scenarios/ScenarioFixture.h"

namespace {

using PlayScenarioTest = ScenarioTest;

TEST_F(PlayScenarioTest, ANewPlayerPlaysThreeLevelsAndEveryOneIsBookedAndSaved) {
    launch(3);
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    const auto& levels = play_->bot().results();
    ASSERT_EQ(levels.size(), 3u);
    // The first three levels are the fixed boards: two of 4 x 4 and one of 5 x 5.
    const int32_t sizes[] = {4, 4, 5};
    int32_t words = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].level, static_cast<int32_t>(i) + 1);
        EXPECT_EQ(levels[i].size, sizes[i]);
        EXPECT_GT(levels[i].swaps, 0);
        words += levels[i].words;
    }
    EXPECT_EQ(words, 10);
    EXPECT_EQ(gamesPlayed(), 3);
    EXPECT_EQ(GameModel::gameScores->local.twf, words);
    EXPECT_GE(GameModel::myGold, words) << "one gold per word at least";
    EXPECT_TRUE(fileExists("/prefsV2.dat"));
    EXPECT_TRUE(fileExists("/scorefileV2.dat"));
    EXPECT_EQ(GameModel::gamePrefs->wcr, 0) << "the reward sequence ran to its end";
}

TEST_F(PlayScenarioTest, ASecondRunResumesWithBalancesAndLevelCounterAndPlaysTwoMore) {
    launch(3);
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    const int32_t gold = GameModel::myGold;
    const int32_t words = GameModel::gameScores->local.twf;
    const auto items = GameModel::gamePrefs->nItems;

    fresh();
    launch(2);
    // Once the main scene is up, the second run shows what the first one left.
    ASSERT_NE(run([] { return GameModel::theUIState == 1 && GameModel::gamePrefs; }),
              PlayBot::Status::Failed);
    EXPECT_EQ(gamesPlayed(), 3);
    EXPECT_EQ(GameModel::myGold, gold);
    EXPECT_EQ(GameModel::gamePrefs->nItems, items);

    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    const auto& levels = play_->bot().results();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].level, 4);
    EXPECT_EQ(levels[1].level, 5);
    EXPECT_EQ(gamesPlayed(), 5);
    EXPECT_EQ(GameModel::gameScores->local.twf, words + levels[0].words + levels[1].words);
    EXPECT_GE(GameModel::myGold, gold + levels[0].words + levels[1].words);
}

TEST_F(PlayScenarioTest, ARunStoppedInTheMiddleOfALevelResumesTheSameBoard) {
    // The first three levels are fixed boards that start over; the fourth is the first built one.
    launch(4);
    ASSERT_EQ(run([] { return gamesPlayed() == 3 && GameModel::gameState == GameModel::GS_IN_GAME; }),
              PlayBot::Status::Running)
        << play_->bot().failure() << "\n"
        << transcript();
    ASSERT_EQ(run([&] { return play_->bot().wordsFoundNow() >= 1 && GameModel::pbInputAllowed; }),
              PlayBot::Status::Running)
        << play_->bot().failure();
    const PlayboardBundle atStop = GameModel::playboard->bundle();
    ASSERT_GT(GameModel::playboard->wordsRemaining(), 0);

    // No quit, no last save: the engine simply goes away.
    fresh();
    launch(0);
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    ASSERT_TRUE(GameModel::playboard);
    const PlayboardBundle resumed = GameModel::playboard->bundle();
    EXPECT_EQ(gamesPlayed(), 3);
    EXPECT_EQ(resumed.sX, atStop.sX);
    ASSERT_EQ(resumed.playWords.size(), atStop.playWords.size());
    for (size_t i = 0; i < resumed.playWords.size(); ++i) {
        EXPECT_EQ(resumed.playWords[i].w, atStop.playWords[i].w) << i;
        EXPECT_EQ(resumed.playWords[i].f, atStop.playWords[i].f) << "word " << i << " keeps its found mark";
    }
    // Letters swapped after the last found word were never saved; the found words' cells are.
    for (size_t i = 0; i < resumed.playWords.size(); ++i)
        if (atStop.playWords[i].f) {
            EXPECT_EQ(GameModel::playboard->boardWordSpelling(static_cast<int32_t>(i)),
                      atStop.playWords[i].w);
        }
}

TEST_F(PlayScenarioTest, ALevelLeftOnTheMainScreenOwesNothingAtTheNextStart) {
    // One level, its rewards and its new mosaic pieces, then the bot stops on the main screen.
    launch(1);
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    ASSERT_EQ(GameModel::theUIState, 1);
    const std::string pieces = GameModel::gamePrefs->mbrd + "|" + GameModel::gamePrefs->mpce;
    // What the data folder holds at that moment, were the game closed there.
    const Prefs saved = savedPrefs();
    EXPECT_EQ(saved.wcr, 0) << "the finished level's mosaic step is still owed on disk";
    EXPECT_EQ(saved.mbrd + "|" + saved.mpce, pieces) << "the new pieces were not saved";

    fresh();
    launch(1);
    bool mosaicShown = false;
    ASSERT_NE(run([&] {
                  mosaicShown = mosaicShown || GameModel::theUIState == 18;
                  return GameModel::theUIState == 16;
              }),
              PlayBot::Status::Failed)
        << play_->bot().failure() << "\n"
        << transcript();
    EXPECT_FALSE(mosaicShown) << "the first level's mosaic step was presented again";
    EXPECT_EQ(GameModel::gamePrefs->mbrd + "|" + GameModel::gamePrefs->mpce, pieces)
        << "the pieces issued before the stop were not the ones kept";
}

TEST_F(PlayScenarioTest, AnAppClosedBeforeTheFourthLevelsChestShowsIsPaidTheChestOnceAtTheNextStart) {
    launch(4);
    // The fourth level is solved and its reward sequence has reached the progress bar: the chest's
    // card is still seconds away.
    ASSERT_EQ(run([] { return gamesPlayed() == 4 && GameModel::theUIState == 23; }), PlayBot::Status::Running)
        << play_->bot().failure() << "\n"
        << transcript();
    const int32_t gold = GameModel::myGold;
    const auto items = GameModel::gamePrefs->nItems;

    // Closed there: the engine simply goes away.
    fresh();
    launch(1);
    const auto chestPaid = [&] {
        return GameModel::gamePrefs && (GameModel::myGold > gold || GameModel::gamePrefs->nItems != items);
    };
    ASSERT_NE(run([&] { return chestPaid() || gamesPlayed() > 4; }), PlayBot::Status::Failed)
        << play_->bot().failure() << "\n"
        << transcript();
    ASSERT_EQ(gamesPlayed(), 4) << "the chest of the fourth level was lost";
    ASSERT_TRUE(chestPaid());
    // Past the chest, on to the mosaic.
    ASSERT_NE(run([] { return GameModel::theUIState == 18; }), PlayBot::Status::Failed);
    const int32_t paidGold = GameModel::myGold;
    const auto paidItems = GameModel::gamePrefs->nItems;
    EXPECT_EQ(gamesPlayed(), 4);

    // A third start pays nothing more.
    fresh();
    launch(1);
    ASSERT_NE(run([] { return GameModel::theUIState == 1 || GameModel::theUIState == 18; }),
              PlayBot::Status::Failed);
    EXPECT_EQ(GameModel::myGold, paidGold);
    EXPECT_EQ(GameModel::gamePrefs->nItems, paidItems);
    EXPECT_LE(GameModel::gamePrefs->wcr, 0) << "the chest is no longer owed";
}

}  // namespace
