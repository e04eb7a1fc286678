// The generator job on the worker: snapshot, completion on the main thread, failure, size and skill tier.
#include <gtest/gtest.h>

#include "content/WordLibrary.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Worker.h"
#include "puzzle/BoardGenerator.h"
#include "puzzle/Playboard.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"

namespace {

// Worker::shared() and the MainThread queue belong to the process, not to one test, so both are
// emptied between tests.
class BoardBuildTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::MainThread::clear();
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
    }
    void TearDown() override {
        // The wait has to come before the clear: a job still running could queue its completion
        // afterwards, and that callback would then run against the next test's model.
        engine::Worker::shared().waitIdle();
        engine::MainThread::clear();
        GameTest::TearDown();
    }
    // Draining first could find the queue still empty and leave boardBuilding set, because the job
    // ends on the worker before its completion can run here.
    static void finish() {
        engine::Worker::shared().waitIdle();
        engine::MainThread::drain();
    }
};

TEST_F(BoardBuildTest, JobBuildsOnTheWorkerAndOnlyTheMainThreadMarksItComplete) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    GameModel::startCrosswordBoardBuild(false, 6, 1, 3, true);
    // These hold even if the worker has already finished, since completion waits for a drain and
    // none has run yet.
    EXPECT_TRUE(GameModel::boardBuilding);
    EXPECT_FALSE(GameModel::boardComplete);

    // What the main thread does meanwhile (a pack merging, word use recorded, the player's settings)
    // reaches neither this job nor its board.
    const WordLibrary* handedOver = GameModel::theWordLibrary.get();
    // The library put in here has no words, so a job that read the model's pointer late instead of
    // its own snapshot would come out with an empty board and fail the tWords check.
    GameModel::theWordLibrary = std::make_shared<WordLibrary>();
    GameModel::wordFreq["1000"] = 50;
    GameModel::gamePrefs->whst = "-";

    engine::Worker::shared().waitIdle();
    EXPECT_FALSE(GameModel::boardComplete) << "completion waits for the main thread";
    engine::MainThread::drain();
    EXPECT_FALSE(GameModel::boardBuilding);
    EXPECT_TRUE(GameModel::boardComplete);
    EXPECT_GT(GameModel::buildboard->tWords, 0);
    EXPECT_NE(handedOver, GameModel::theWordLibrary.get());
    // The rebuilt candidate list is kept whole for the batch's next jobs.
    ASSERT_TRUE(GameModel::useWordsMaster);
    EXPECT_FALSE(GameModel::useWordsMaster->empty());
    const auto list = GameModel::useWordsMaster;

    // The model's library is still the empty one from above and the last argument asks for no
    // rebuild, so words on this board show that the kept list is enough.
    GameModel::startCrosswordBoardBuild(false, 6, 1, 3, false);
    finish();
    EXPECT_EQ(GameModel::useWordsMaster, list) << "a job that does not rebuild reuses the list";
    EXPECT_GT(GameModel::buildboard->tWords, 0);
}

TEST_F(BoardBuildTest, SnapshotCopiesWhatTheJobReadsAndSharesTheLibrary) {
    GameModel::wordFreq = {{"3", 2}};
    GameModel::wfHigh = 6;
    GameModel::lastSkin = 901;
    Prefs& p = *GameModel::gamePrefs;
    p.cLoc = 2;
    p.aWPs = {13};
    p.whst = "-3-";
    p.sCl = false;
    GameModel::gameScores->local.tgp = 17;
    const BoardBuildInput in = GameModel::boardBuildSnapshot();
    EXPECT_EQ(in.library.get(), GameModel::theWordLibrary.get())
        << "no copy of the library on the main thread";
    EXPECT_EQ(in.wordFreq, (std::map<std::string, int32_t>{{"3", 2}}));
    EXPECT_EQ(in.wfHigh, 6);
    EXPECT_EQ(in.cLoc, 2);
    EXPECT_EQ(in.aWPs, (std::vector<int32_t>{13}));
    EXPECT_EQ(in.whst, "-3-");
    EXPECT_FALSE(in.sCl);
    EXPECT_EQ(in.gamesPlayed, 17);
    EXPECT_EQ(in.lastSkin, 901);
}

TEST_F(BoardBuildTest, ALibraryWithoutWordsStillCompletesTheJobWithAnEmptyBoard) {
    // A library with no usable word makes the job end with an empty board, not hang the batch.
    GameModel::theWordLibrary = std::make_shared<WordLibrary>();
    GameModel::startCrosswordBoardBuild(true, 7, 1, 3, true);
    finish();
    EXPECT_FALSE(GameModel::boardBuilding);
    EXPECT_TRUE(GameModel::boardComplete);
    EXPECT_EQ(GameModel::buildboard->tWords, 0);

    // A second request while a job runs is refused instead of sharing the board between two jobs.
    GameModel::boardBuilding = true;
    // boardBuilding is set by hand to stand for a running job. The worker has been idle since
    // finish(), so it must still be idle after the refused call.
    engine::LogCapture log;
    GameModel::startCrosswordBoardBuild(false, 5, 1, 3, true);
    EXPECT_TRUE(log.contains("Board build refused"));
    EXPECT_FALSE(engine::Worker::shared().busy());
}

TEST_F(BoardBuildTest, BoardSizeByLevelAndSkillTier) {
    // Both sides of each step are listed: the size grows by one at levels 2, 4, 8, 16, 32 and 80,
    // and is still 10 at level 500.
    const std::pair<int32_t, int32_t> sizes[] = {{0, 4},  {1, 4},  {2, 5},   {3, 5},   {4, 6},
                                                 {7, 6},  {8, 7},  {15, 7},  {16, 8},  {31, 8},
                                                 {32, 9}, {79, 9}, {80, 10}, {500, 10}};
    for (auto [level, size] : sizes) EXPECT_EQ(GameModel::hwBoardSize(level), size) << "level " << level;

    // The results fit skill + 1, plus one above 100 games and one more above 500, with 1 as the
    // floor: skill 2 with 501 games gives 2 + 1 + 2 = 5, and skill -5 gives 1.
    struct Case {
        int32_t skill, games, tier;
    } tiers[] = {{0, 0, 1}, {0, 100, 1}, {0, 101, 2}, {1, 500, 3}, {0, 501, 3}, {2, 501, 5}, {-5, 0, 1}};
    for (const Case& c : tiers) {
        GameModel::gamePrefs->skill = c.skill;
        GameModel::gameScores->local.tgp = c.games;
        EXPECT_EQ(GameModel::maxSkillTier(), c.tier) << "skill " << c.skill << " games " << c.games;
    }
}

}  // namespace
