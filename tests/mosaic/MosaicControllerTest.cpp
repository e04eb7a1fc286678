// The mosaic screen's controller: presenting and showing the slot in use, swap and dismissal, the wand,
// the hint and bonus-piece items, locking and the input hold.
#include <gtest/gtest.h>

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
    prefs().mbrd =
        "11"
        "21"
        "12"
        "00";
    prefs().mhld.clear();
    mosaic->presentNewPiece();
    EXPECT_EQ(prefs().mhld, "22");
    EXPECT_FALSE(GameModel::lostMosaicPiece);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_EQ(GameModel::mosaicBoardSize, 2);

    // Nothing left to issue.
    mosaic->presentNewPiece();
    EXPECT_TRUE(GameModel::lostMosaicPiece);

    // A damaged board string is replaced by a fresh mosaic with one piece in the tray.
    prefs().mbrd = "123";
    prefs().mhld.clear();
    mosaic->presentNewPiece();
    EXPECT_EQ(prefs().mbrd, "00000000");
    EXPECT_EQ(prefs().mpce.size(), 8u);
    EXPECT_EQ(prefs().mhld.size(), 2u);
}

TEST_F(MosaicControllerTest, ShowingFallsBackToTheMainMosaicWhenThereIsNoReplay) {
    prefs().mShow = 1;
    prefs().rpImg = 0;
    mosaic->externalShowPuzzle();
    EXPECT_EQ(prefs().mShow, 0);
    EXPECT_EQ(GameModel::mosaicBoardSize, 2);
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
        {"owned wand", 1, 0, 0, 2, true, 0, 1, 0},
        {"no wand", 1, 0, 0, 0, false, 0, 0, 0},
        {"gold", 0, 80, 100, 0, true, 20, 0, 0},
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
        mosaic->magicCompleteMosaic(c.method, c.cost);
        EXPECT_EQ(prefs().mbrd == "11211222", c.completes) << prefs().mbrd;
        EXPECT_EQ(GameModel::mosaicCompleted, c.completes);
        EXPECT_EQ(prefs().mhld.empty(), c.completes);
        EXPECT_EQ(GameModel::myGold, c.goldAfter);
        EXPECT_EQ(prefs().nItems[MosaicController::kItemMWand], c.wandsAfter);
        EXPECT_EQ(ui_->outOfGold, c.outOfGold);
    }
}

TEST_F(MosaicControllerTest, TheHintPutsTheFirstWrongCellRightAndLocksIt) {
    mosaic->executeItem(MosaicController::kItemMBulb, {}, true, false);
    // Cell (2,1) now holds 21 from the tray; the displaced 12 goes to the tray.
    EXPECT_EQ(prefs().mbrd,
              "1121"
              "0000");
    EXPECT_EQ(prefs().mhld, "12");
    EXPECT_EQ(prefs().mlck, "0100");
    EXPECT_TRUE(GameModel::incorrectMosaicPieces().empty());
}

TEST_F(MosaicControllerTest, TheBonusPieceGoesToTheTrayUntilNoneIsLeft) {
    mosaic->holderStartIdx = 3;
    mosaic->executeItem(MosaicController::kItemPiece, {}, false, false);
    EXPECT_EQ(prefs().mhld.size(), 4u);
    EXPECT_EQ(mosaic->holderStartIdx, 0);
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
    mosaic->executeItem(MosaicController::kItemPiece, {}, false, false);
    EXPECT_TRUE(mosaic->prefsChanges);
    mosaic->checkPuzzle();
    EXPECT_FALSE(mosaic->prefsChanges);
    const std::string saved = prefs().mhld;
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->mhld, saved);
}

}  // namespace

namespace {

TEST_F(MosaicControllerTest, TheSwapButtonIsHeldBackByAnyTutorialStepButTheSwapStep) {
    prefs().rpImg = 12;
    prefs().rpBrd = "00000000";
    OnboardingController ob;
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

}  // namespace
