// The board check and what a complete picture brings: a coin a piece, the pieces in the scores and
// the three mosaic leaderboards, the rating or the landmark, the next picture; and the tools that
// lead there (hint, free lock, wand).
#include <gtest/gtest.h>

#include <filesystem>

#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "progression/NeighbourScene.h"

namespace {

// A side x side board with every piece home.
std::string solvedBoard(int32_t side) {
    std::string out;
    for (int32_t y = 1; y <= side; ++y)
        for (int32_t x = 1; x <= side; ++x) out += mosaic::pieceName(x, y);
    return out;
}

class MosaicCompletionTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        GameModel::rnd = engine::Random(11);
        GameModel::analyticsReady = true;
        mosaic = root("MosaicSolver")->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        run(0.05);
        analytics().clear();
    }
    void TearDown() override {
        GameModel::inTournament = false;
        NeighbourSceneTest::TearDown();
    }
    // The main picture `img` of `side`, complete.
    void mainComplete(int32_t side, int32_t img, int32_t mMax) {
        prefs().mImg = img;
        prefs().mMax = mMax;
        prefs().mbrd = solvedBoard(side);
        prefs().mpce = GameModel::jigsawCutPuzzle(side);
        prefs().mlck = std::string(static_cast<size_t>(side * side), '0');
        prefs().mhld.clear();
    }
    std::string completedText(const char* param) {
        const auto events = analytics().eventsNamed("mosaic_complete");
        return events.empty() ? "none" : events.back().text(param);
    }
    MosaicController* mosaic = nullptr;
};

TEST_F(MosaicCompletionTest, ASixBySixPicturePaysAndBooksThirtySixPieces) {
    mainComplete(6, 20, 20);
    GameModel::myGold = 10;
    GameModel::authenticated = false;
    auto& scores = *GameModel::gameScores;
    scores.local.twf = 500;
    scores.local.tmp = 40;
    scores.offline.ldb["MWF"] = 7;
    mosaic->checkPuzzle();
    EXPECT_TRUE(GameModel::mosaicCompleted);
    EXPECT_FALSE(GameModel::mosInputAllowed);
    EXPECT_EQ(GameModel::myGold, 46);
    EXPECT_EQ(scores.local.tmp, 76);
    EXPECT_EQ(scores.offline.tmp, 36);
    EXPECT_EQ(scores.diff.tmp, 0);
    EXPECT_EQ(scores.offline.ldb["TWF"], 576);
    EXPECT_EQ(scores.offline.ldb["MWF"], 43);
    EXPECT_EQ(scores.offline.ldb["DWF"], 36);
    EXPECT_EQ(completedText("image"), "0020");
    EXPECT_EQ(completedText("m_size"), "6x6");
    // The next picture of the sequence is ready, and everything is on disk.
    EXPECT_EQ(prefs().mMax, 21);
    EXPECT_EQ(prefs().mImg, 21);
    EXPECT_EQ(prefs().mbrd, std::string(72, '0'));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefsV2.dat"));
    // A second check of the completed board pays nothing more.
    mosaic->checkPuzzle();
    EXPECT_EQ(GameModel::myGold, 46);
    // Signed in, the pieces go to the record waiting for the cloud.
    GameModel::mosaicCompleted = false;
    GameModel::authenticated = true;
    mainComplete(6, 21, 21);
    mosaic->checkPuzzle();
    EXPECT_EQ(scores.diff.tmp, 36);
    EXPECT_EQ(scores.offline.tmp, 36);
}

TEST_F(MosaicCompletionTest, OnlyNewerMainAndPathPicturesAskForARating) {
    struct Case {
        const char* what;
        int32_t img, mMax, path;
        bool ratings;
        bool asks;
        const char* size;
    };
    const Case cases[] = {
        {"the first picture", 1, 1, -1, true, false, "2x2"},
        {"the newest main picture", 4, 4, -1, true, true, "4x4"},
        {"ratings off", 4, 4, -1, false, false, "4x4"},
        {"an older main picture", 3, 9, -1, true, false, "4x4"},
        {"a path picture", 1402, 9, 2, true, true, "P4x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::mosaicCompleted = false;
        GameModel::presentingMosaicRating = false;
        const int32_t side = c.img == 1 ? 2 : 4;
        mainComplete(side, c.img, c.mMax);
        prefs().cMP = c.path;
        prefs().nMP = -1;
        prefs().sMR = c.ratings;
        mosaic->checkPuzzle();
        EXPECT_EQ(mosaic->ratingAsked, c.asks);
        EXPECT_EQ(GameModel::presentingMosaicRating, c.asks);
        EXPECT_EQ(completedText("m_size"), c.size);
        // No rating: the landmark check is due instead.
        if (!c.asks) {
            EXPECT_EQ(mosaic->lastFinished, c.img);
        }
    }
}

TEST_F(MosaicCompletionTest, AReplayEmptiesItsSlotAndATournamentMarksItsPictureSolved) {
    mainComplete(3, 5, 5);
    prefs().mbrd = std::string(18, '0');
    prefs().mShow = 1;
    prefs().rpImg = 12;
    prefs().rpSze = 3;
    prefs().rpBrd = solvedBoard(3);
    prefs().rpPce = GameModel::jigsawCutPuzzle(3);
    prefs().rpLck = std::string(9, '1');
    mosaic->checkPuzzle();
    EXPECT_EQ(completedText("image"), "0012");
    EXPECT_EQ(completedText("m_size"), "R3x3");
    EXPECT_EQ(prefs().rpImg, 0);
    EXPECT_TRUE(prefs().rpBrd.empty() && prefs().rpLck.empty() && prefs().rpHld.empty());
    EXPECT_EQ(prefs().rpSze, 0);
    EXPECT_EQ(prefs().mMax, 5) << "no next picture is built for a replay";
    EXPECT_FALSE(GameModel::presentingMosaicRating);

    GameModel::mosaicCompleted = false;
    prefs().mShow = 0;
    GameModel::inTournament = true;
    prefs().tmImg = 9004;
    prefs().tmSze = 4;
    prefs().tmBrd = solvedBoard(4);
    prefs().tmPce = GameModel::jigsawCutPuzzle(4);
    prefs().tmLck = std::string(16, '0');
    mosaic->checkPuzzle();
    EXPECT_EQ(completedText("image"), "9004");
    EXPECT_EQ(completedText("m_size"), "T4x4");
    EXPECT_EQ(prefs().tmSlv, 1);
    EXPECT_EQ(prefs().mMax, 5);
}

TEST_F(MosaicCompletionTest, TheFirstIncompleteCheckOpensInputAndOffersTheTools) {
    mainComplete(3, 5, 5);
    prefs().mbrd.replace(0, 4, "2111");  // two pieces swapped
    GameModel::mosInputAllowed = false;
    mosaic->firstCheck = true;
    mosaic->checkPuzzle();
    EXPECT_TRUE(GameModel::mosInputAllowed);
    EXPECT_FALSE(mosaic->firstCheck);
    EXPECT_FALSE(GameModel::mosaicCompleted);
    // A tutorial step running keeps the input for itself.
    GameModel::mosInputAllowed = false;
    GameModel::runningOB = true;
    mosaic->firstCheck = true;
    mosaic->checkPuzzle();
    EXPECT_FALSE(GameModel::mosInputAllowed);
    GameModel::runningOB = false;
}

TEST_F(MosaicCompletionTest, TheHintSwapsAWrongPieceWithTheWrongPieceOnItsHome) {
    // 2 x 2: 21 lies on (1,2) and 12 on (2,1): each sits on the other's home.
    mainComplete(2, 3, 3);
    prefs().mbrd =
        "1112"
        "2100";
    prefs().mhld = "22";
    mosaic->repairHoldingPieces();
    mosaic->useHint();
    // Whichever was drawn is home and locked; the other took its cell and is home too here.
    EXPECT_EQ(prefs().mbrd,
              "1121"
              "1200");
    EXPECT_EQ(std::count(prefs().mlck.begin(), prefs().mlck.end(), '1'), 1);
    // In a tournament the hint counts as a move.
    GameModel::inTournament = true;
    prefs().tmSze = 2;
    prefs().tmBrd =
        "1112"
        "2100";
    prefs().tmPce = GameModel::jigsawCutPuzzle(2);
    prefs().tmLck = "0000";
    prefs().tMvs = 4;
    mosaic->repairHoldingPieces();
    mosaic->useHint();
    EXPECT_EQ(prefs().tMvs, 5);
}

TEST_F(MosaicCompletionTest, TheFreeLockLocksThePiecesAlreadyRightWithOneSaveAndNoSpend) {
    mainComplete(2, 3, 3);
    prefs().mbrd =
        "1121"
        "1200";
    mosaic->repairHoldingPieces();
    mosaic->externalLockExistingPieces(0.5f);
    run(0.6);
    EXPECT_EQ(prefs().mlck, "2220");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefsV2.dat"));
    EXPECT_TRUE(analytics().eventsNamed("spend_virtual_currency").empty());
}

TEST_F(MosaicCompletionTest, TheWandPaidInGoldNamesItselfInTheSpend) {
    mainComplete(2, 6, 6);
    prefs().mbrd =
        "1100"
        "0000";
    prefs().mhld = "21";
    GameModel::myGold = 500;
    GameModel::inCloudUpdate = true;  // the spend is cached with its code
    mosaic->magicCompleteMosaic(0, 150);
    // Every piece home at once, those the wand placed locked (11 was home already); the pay and the
    // check follow the animations.
    EXPECT_EQ(prefs().mbrd, "11211222");
    EXPECT_EQ(prefs().mlck, "0111");
    EXPECT_TRUE(prefs().vcS.empty());
    run(1);
    GameModel::inCloudUpdate = false;
    ASSERT_FALSE(prefs().vcS.empty());
    EXPECT_EQ(prefs().vcS.back(), "GP20800700150");
    EXPECT_EQ(prefs().cItems[7], 150);
    EXPECT_EQ(prefs().uItems[7], 1);
    EXPECT_TRUE(GameModel::mosaicCompleted);
    EXPECT_EQ(GameModel::myGold, 500 - 150 + 4);
}

}  // namespace
