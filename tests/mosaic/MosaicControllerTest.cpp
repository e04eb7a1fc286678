// The mosaic screen's controller: presenting and showing the slot in use, swap and dismissal, the wand,
// the hint and bonus-piece items, locking and the input hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "flow/GameSetupController.h"
#include "mosaic/MosaicController.h"
#include "onboarding/OnboardingController.h"
#include "progression/NeighbourScene.h"

namespace {

class MosaicControllerTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        GameModel::rnd = engine::Random(3);
        board = root("MosaicBoard");
        mosaic = root("MosaicSolver")->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        mosaic->mosaicBoard = board;
        // 2 x 2 main mosaic: (1,1) home, (2,1) holds 12, the bottom row is empty; 21 waits in the tray
        // and 22 was never issued.
        prefs().mbrd =
            "1112"
            "0000";
        prefs().mpce = GameModel::jigsawCutPuzzle(2);
        prefs().mlck = "0000";
        prefs().mhld = "21";
    }
    engine::GameObject* board = nullptr;
    MosaicController* mosaic = nullptr;
};

TEST_F(MosaicControllerTest, PresentingIssuesANewPieceAndMakesAMosaicWhenNoneExists) {
    // A later picture, whose pieces go to the tray.
    prefs().mMax = 3;
    prefs().mbrd =
        "11"
        "21"
        "12"
        "00";
    prefs().mhld.clear();
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_EQ(prefs().mhld, "22");
    EXPECT_FALSE(GameModel::lostMosaicPiece);
    EXPECT_EQ(GameModel::mosaicBoardSize, 2);
    run(2.5);
    EXPECT_TRUE(board->activeSelf());

    // Nothing left to issue.
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_TRUE(GameModel::lostMosaicPiece);

    // A damaged board string is fitted to its side, keeping the pieces that make sense, and the
    // presentation issues the three pieces left.
    prefs().mbrd = "123";
    prefs().mhld.clear();
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_EQ(prefs().mbrd, "12000000");
    EXPECT_EQ(prefs().mpce.size(), 8u);
    EXPECT_EQ(prefs().mhld.size(), 6u);
    // A missing board is the empty 2 x 2 of a new record.
    prefs().mbrd.clear();
    prefs().mhld.clear();
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_EQ(prefs().mbrd, "00000000");
    EXPECT_EQ(prefs().mhld.size(), 8u);
}

TEST_F(MosaicControllerTest, ShowingFallsBackToTheMainMosaicWhenThereIsNoReplay) {
    prefs().mShow = 1;
    prefs().rpImg = 0;
    mosaic->externalShowPuzzle();
    EXPECT_EQ(prefs().mShow, 0);
    EXPECT_EQ(GameModel::mosaicBoardSize, 2);
    // Touches wait for the drawn board's first check.
    EXPECT_FALSE(GameModel::mosInputAllowed);
    run(1.5);
    EXPECT_TRUE(GameModel::mosInputAllowed);
}

TEST_F(MosaicControllerTest, SwapShowsTheOtherMosaicOnceThePiecesAreBackInThePool) {
    prefs().rpImg = 12;
    prefs().rpBrd = "000000000000000000";
    prefs().rpPce = GameModel::jigsawCutPuzzle(3);
    mosaic->externalShowPuzzle();
    mosaic->swapBoards();
    EXPECT_EQ(prefs().mShow, 1);
    EXPECT_FALSE(board->activeSelf());
    EXPECT_TRUE(GameModel::inMosaicSwap);
    // A second press while the swap runs is ignored.
    mosaic->swapBoards();
    EXPECT_EQ(prefs().mShow, 1);
    run(0.3);
    EXPECT_FALSE(board->activeSelf());
    run(0.2);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_FALSE(GameModel::inMosaicSwap);
    EXPECT_EQ(GameModel::mosaicBoardSize, 3);
}

TEST_F(MosaicControllerTest, TheWandIsPaidBeforeItCompletesAnything) {
    struct Case {
        const char* what;
        int method, cost, gold, wands;
        bool completes;
        int goldAfter, wandsAfter, outOfGold;
    } cases[] = {
        // A completed 2 x 2 picture pays 4 gold.
        {"owned wand", 1, 0, 0, 2, true, 4, 1, 0},
        {"no wand", 1, 0, 0, 0, false, 0, 0, 0},
        {"gold", 0, 80, 100, 0, true, 24, 0, 0},
        {"too little gold", 0, 80, 79, 0, false, 79, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().mbrd =
            "1112"
            "0000";
        prefs().mhld = "21";
        GameModel::myGold = c.gold;
        GameModel::mosaicCompleted = false;
        prefs().nItems[MosaicController::kItemMWand] = static_cast<int16_t>(c.wands);
        ui_->outOfGold = 0;
        prefs().cItems[MosaicController::kItemMWand] = 0;
        mosaic->magicCompleteMosaic(c.method, c.cost);
        // The strings are written at once; payment and completion follow the animations.
        EXPECT_EQ(prefs().mbrd == "11211222", c.completes) << prefs().mbrd;
        run(2);
        EXPECT_EQ(prefs().cItems[MosaicController::kItemMWand], c.method == 0 && c.completes ? c.cost : 0);
        EXPECT_EQ(GameModel::mosaicCompleted, c.completes);
        EXPECT_EQ(prefs().mhld.empty(), c.completes);
        EXPECT_EQ(GameModel::myGold, c.goldAfter);
        EXPECT_EQ(prefs().nItems[MosaicController::kItemMWand], c.wandsAfter);
        EXPECT_EQ(ui_->outOfGold, c.outOfGold);
    }
}

TEST_F(MosaicControllerTest, TheHintSendsAWrongPieceHomeAndLocksIt) {
    mosaic->executeItem(MosaicController::kItemMBulb, {}, true, false);
    // The wrong 12 on (2,1) goes home to (1,2) and is locked there; the tray is not touched.
    EXPECT_EQ(prefs().mbrd,
              "1100"
              "1200");
    EXPECT_EQ(prefs().mhld, "21");
    EXPECT_EQ(prefs().mlck, "0010");
    EXPECT_TRUE(GameModel::incorrectMosaicPieces().empty());
}

TEST_F(MosaicControllerTest, TheBonusPieceGoesToTheTrayUntilNoneIsLeft) {
    prefs().mMax = 3;
    mosaic->holderStartIdx = 3;
    mosaic->executeItem(MosaicController::kItemPiece, {}, false, false);
    EXPECT_EQ(prefs().mhld.size(), 4u);
    // The window keeps showing the same pieces; the new one lies on the left pile.
    EXPECT_EQ(mosaic->holderStartIdx, 4);
    EXPECT_TRUE(mosaic->pieceButtonHidden);
}

TEST_F(MosaicControllerTest, ItemUsesNotPaidInGoldAreReportedAsFreeSpends) {
    analytics().clear();
    GameModel::analyticsReady = true;
    struct Case {
        bool trackUse, accountedFor;
        size_t reports;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        analytics().clear();
        prefs().mbrd =
            "1112"
            "0000";
        prefs().mhld = "21";
        mosaic->executeItem(MosaicController::kItemPiece, {}, c.trackUse, c.accountedFor);
        EXPECT_EQ(analytics().eventsNamed("spend_virtual_currency").size(), c.reports);
    }
}

TEST_F(MosaicControllerTest, PiecesAlreadyRightAreLockedAfterTheDelay) {
    prefs().mlck = "0";  // short: reads as all free
    mosaic->externalLockExistingPieces(0.5f);
    run(0.3);
    EXPECT_EQ(prefs().mlck, "0");
    run(0.3);
    EXPECT_EQ(prefs().mlck, "2000");
}

TEST_F(MosaicControllerTest, InputHeldTwiceComesBackAsItWasBeforeTheFirstHold) {
    GameModel::mosInputAllowed = true;
    mosaic->suspendInput(true);
    mosaic->suspendInput(true);
    EXPECT_FALSE(GameModel::mosInputAllowed);
    mosaic->suspendInput(false);
    EXPECT_TRUE(GameModel::mosInputAllowed);
    // A release without a hold changes nothing.
    GameModel::mosInputAllowed = false;
    mosaic->suspendInput(false);
    EXPECT_FALSE(GameModel::mosInputAllowed);
}

TEST_F(MosaicControllerTest, CompletionCheckSavesTheChangedMosaicOnce) {
    mosaic->executeItem(MosaicController::kItemMBulb, {}, false, false);
    EXPECT_TRUE(mosaic->prefsChanges);
    mosaic->checkPuzzle();
    EXPECT_FALSE(mosaic->prefsChanges);
    const std::string saved = prefs().mbrd;
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->mbrd, saved);
}

}  // namespace

namespace {

TEST_F(MosaicControllerTest, TheSwapButtonIsHeldBackByAnyTutorialStepButTheSwapStep) {
    prefs().rpImg = 12;
    prefs().rpBrd = "00000000";
    // The tutorial with the panes of the two steps.
    engine::GameObject* tutorial = root("Onboarding");
    tutorial->createChild("Pane451");
    tutorial->createChild("Pane507");
    OnboardingController& ob = *tutorial->addComponent<OnboardingController>();
    GameSetupController setup;
    setup.mosaicSolver = mosaic->gameObject();
    setup.onboardingController = &ob;

    ob.runOBStore();
    setup.swapMosaics();
    EXPECT_EQ(prefs().mShow, 0);
    ob.advanceState();

    ob.runOBMosaicSwap();
    setup.swapMosaics();
    EXPECT_EQ(prefs().mShow, 1);
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_TRUE(GameModel::obFlagIsSet(GameModel::OB_MOSAIC_SWAP));
    run(0.5);
    setup.swapMosaics();
    EXPECT_EQ(prefs().mShow, 0);
}

TEST_F(MosaicControllerTest, LeavingAndComingBackAtOnceKeepsTheNewBoardsPieces) {
    std::vector<engine::GameObject*> pieces;
    for (int i = 0; i < 3; ++i) pieces.push_back(root("Piece" + std::to_string(i)));
    mosaic->pooledPieces = pieces;
    mosaic->externalShowPuzzle();
    ASSERT_TRUE(mosaic->boardShowing);
    // "back", then the main screen's mosaic button within the 0.4 s of the pieces' return.
    mosaic->dismissBoard();
    run(0.1);
    mosaic->externalShowPuzzle();
    EXPECT_FALSE(mosaic->boardShowing);
    run(0.5);
    EXPECT_TRUE(mosaic->boardShowing);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_FALSE(mosaic->puzzleCleared);
    // The removal ran before the opening, never after it: the new board drew its pieces (11 and 12 on
    // the board, 21 in the tray) from the pool, and they stay.
    std::set<std::string> drawn;
    for (auto* piece : pieces) {
        EXPECT_TRUE(piece->activeSelf());
        drawn.insert(piece->name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"11", "12", "21"}));
    run(1.0);
    for (auto* piece : pieces) EXPECT_TRUE(piece->activeSelf());
    EXPECT_TRUE(mosaic->boardShowing);
    // Leaving for good clears the pool.
    mosaic->dismissBoard();
    run(0.5);
    EXPECT_TRUE(mosaic->puzzleCleared);
    for (auto* piece : pieces) EXPECT_FALSE(piece->activeSelf());
}

TEST_F(MosaicControllerTest, TheNextPictureGrowsWithTheSequence) {
    struct Case {
        int finished, nextPicture, side;
        bool last;
    } cases[] = {
        {1, 2, 3, false}, {5, 6, 5, false}, {16, 17, 6, false}, {99, 100, 8, false}, {749, 750, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finished);
        prefs().mMax = c.finished;
        prefs().mImg = c.finished;
        prefs().cMP = -1;
        prefs().nMP = -1;
        prefs().mhld = "11";
        analytics().clear();
        GameModel::analyticsReady = true;
        mosaic->buildNextPuzzle(false);
        EXPECT_EQ(prefs().mMax, c.nextPicture);
        EXPECT_EQ(prefs().mImg, c.nextPicture);
        const size_t cells = static_cast<size_t>(c.side * c.side);
        EXPECT_EQ(prefs().mbrd, std::string(2 * cells, '0'));
        EXPECT_EQ(prefs().mlck, std::string(cells, '0'));
        EXPECT_EQ(prefs().mpce.size(), 2 * cells);
        EXPECT_TRUE(prefs().mhld.empty());
        EXPECT_NE(prefs().mHist.find("-" + std::to_string(c.nextPicture) + "-"), std::string::npos);
        const auto sent = analytics().eventsNamed("mosaic_last");
        ASSERT_EQ(sent.size(), c.last ? 1u : 0u);
        if (c.last) {
            EXPECT_EQ(sent[0].text("image"), "0750");
        }
    }
}

TEST_F(MosaicControllerTest, AfterTheLastPictureAFinishedOneNotPlayedLatelyComesBack) {
    prefs().mMax = 751;
    const std::vector<int32_t> done = GameModel::completedMosaicsList(-1);
    const std::set<int32_t> doneSet(done.begin(), done.end());
    // The 39 most recent pictures are not drawn again.
    std::string hist = "-";
    for (int32_t id = 1; id <= 39; ++id) hist += std::to_string(id) + "-";
    for (uint64_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        GameModel::rnd = engine::Random(seed);
        prefs().mMax = 750;
        prefs().mImg = 750;
        prefs().cMP = -1;
        prefs().mHist = hist;
        mosaic->buildNextPuzzle(false);
        EXPECT_EQ(prefs().mMax, 751);
        EXPECT_GT(prefs().mImg, 39);
        EXPECT_TRUE(doneSet.count(prefs().mImg));
        EXPECT_EQ(prefs().mbrd.size(), 128u);
        // The history keeps 39 numbers: the oldest left, the new one is last.
        EXPECT_EQ(prefs().mHist.rfind("-" + std::to_string(prefs().mImg) + "-"),
                  prefs().mHist.size() - 2 - std::to_string(prefs().mImg).size());
        EXPECT_EQ(prefs().mHist.find("-1-"), std::string::npos);
        EXPECT_EQ(std::count(prefs().mHist.begin(), prefs().mHist.end(), '-'), 40);
    }
    // A damaged history naming every candidate still ends with a finished picture.
    std::string all = "-";
    for (int32_t id : done) all += std::to_string(id) + "-";
    prefs().mMax = 751;
    prefs().mHist = all;
    mosaic->buildNextPuzzle(false);
    EXPECT_TRUE(doneSet.count(prefs().mImg));
    EXPECT_EQ(std::count(prefs().mHist.begin(), prefs().mHist.end(), '-'), 40);
}

TEST_F(MosaicControllerTest, AChosenPathCostsATokenAndEndsWithoutOne) {
    struct Case {
        const char* what;
        int nMP, tokens, done;
        int picture, cMP, nMPAfter, tokensAfter, side;
    } cases[] = {
        {"path with a token", 2, 3, 5, 1405, 2, 2, 2, 7},
        {"no token", 2, 0, 5, 11, -1, -1, 0, 5},
        {"finished path", 2, 3, 30, 11, -1, -1, 3, 5},
        {"unknown path", 40, 3, 0, 11, -1, -1, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().mMax = 10;
        prefs().mImg = 10;
        prefs().cMP = -1;
        prefs().nMP = c.nMP;
        prefs().mpIdx[2] = static_cast<int16_t>(c.done);
        GameModel::myMTokens = c.tokens;
        int spent = 0;
        auto sub = MosaicController::MCUpdateMosTokBalance.subscribe([&](const std::string& kind, int32_t n) {
            if (kind == "mt") spent += n;
        });
        mosaic->buildNextPuzzle(false);
        MosaicController::MCUpdateMosTokBalance.unsubscribe(sub);
        EXPECT_EQ(prefs().mImg, c.picture);
        EXPECT_EQ(prefs().cMP, c.cMP);
        EXPECT_EQ(prefs().nMP, c.nMPAfter);
        EXPECT_EQ(GameModel::myMTokens, c.tokensAfter);
        EXPECT_EQ(spent, c.tokensAfter - c.tokens);
        EXPECT_EQ(prefs().mbrd.size(), static_cast<size_t>(2 * c.side * c.side));
    }
    // Finishing the path picture counts it in its path.
    prefs().cMP = 2;
    prefs().nMP = -1;
    prefs().mpIdx[2] = 5;
    mosaic->buildNextPuzzle(false);
    EXPECT_EQ(prefs().mpIdx[2], 6);
}

TEST_F(MosaicControllerTest, AReplayGetsFreshStringsAndTheRemainingCount) {
    prefs().rpImg = 40;
    prefs().rpSze = 4;
    prefs().rpHld = "11";
    const std::string hist = prefs().mHist;
    mosaic->buildNextPuzzle(true);
    EXPECT_EQ(prefs().rpBrd, std::string(32, '0'));
    EXPECT_EQ(prefs().rpLck, std::string(16, '0'));
    EXPECT_EQ(prefs().rpPce.size(), 32u);
    EXPECT_TRUE(prefs().rpHld.empty());
    EXPECT_EQ(prefs().mHist, hist);
    // 4 x 4 with ten pieces placed and three in the tray: three are still to come.
    prefs().mShow = 1;
    prefs().rpBrd = "11213141122232421323" + std::string(12, '0');
    prefs().rpHld = "143444";
    EXPECT_EQ(mosaic->mosaicPiecesRemaining(), 3);
    EXPECT_EQ(GameModel::mosaicBoardSize, 4);
}

}  // namespace
