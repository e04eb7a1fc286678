// Landmark production rules, the transitions after a level, the discovery at main-scene start and
// the coins collected in the pane.
#include <gtest/gtest.h>

#include "content/LandmarksDB.h"
#include "progression/LandmarkController.h"
#include "progression/NeighbourScene.h"

namespace {

// Two stages of 3 and 5 boards, 40 gold per stage; unveil 100, upgrades 200 and 400; coins per day
// 10, 20, 40 into collectors of 30, 60, 120.
LandmarkElement landmark(int32_t id, int32_t mosNum, int32_t unveilCost = 100) {
    LandmarkElement lm;
    lm.id = id;
    lm.name = "Landmark " + std::to_string(id);
    lm.mosNum = mosNum;
    lm.stgLevels = {3, 5};
    lm.stgReward = 40;
    lm.buildCost = {unveilCost, 200, 400};
    lm.cpd = {10, 20, 40};
    lm.colSize = {30, 60, 120};
    return lm;
}

class LandmarkTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        auto db = std::make_shared<LandmarksDB>();
        db->landmarks[1] = landmark(1, 10);
        db->landmarks[2] = landmark(2, 20);
        GameModel::theLandmarksDB = db;
        controller = root("LandmarkController")->addComponent<LandmarkController>();
        controller->uiController = ui_;
    }
    LandmarksDB& db() { return *GameModel::theLandmarksDB; }
    void set(int32_t id, int16_t state, int16_t boards = 0, int32_t bank = 0) {
        prefs().lmSt[static_cast<size_t>(id - 1)] = state;
        prefs().lmLev[static_cast<size_t>(id - 1)] = boards;
        prefs().lmAC[static_cast<size_t>(id - 1)] = bank;
    }
    int16_t state(int32_t id) { return prefs().lmSt[static_cast<size_t>(id - 1)]; }
    LandmarkController* controller = nullptr;
};

TEST_F(LandmarkTest, ProductionLevelFollowsTheStateAndAStatePastTheTopIsCorrected) {
    struct Case {
        int16_t state;
        int32_t level;
        int16_t stateAfter;
    } cases[] = {{0, -3, 0}, {1, -2, 1}, {2, -1, 2}, {3, 0, 3}, {4, 1, 4}, {6, 3, 6}, {9, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        set(1, c.state);
        EXPECT_EQ(db().landmarkProductionLevel(1), c.level);
        EXPECT_EQ(state(1), c.stateAfter);
    }
    EXPECT_EQ(db().landmarkProductionLevel(9), -1);
    EXPECT_EQ(db().landmarkName(9), "Unknown");
    EXPECT_EQ(db().landmarkName(2), "Landmark 2");
    EXPECT_EQ(db().landmarkMosaicNum(2), 20);
}

TEST_F(LandmarkTest, CollectorsFillByTheDayUpToTheirSize) {
    const uint32_t now = GameModel::timestamp();
    struct Case {
        const char* what;
        int16_t state;
        double daysAgo;
        int32_t coins;
    } cases[] = {
        {"building", 2, 5, 0},
        {"waiting to be unveiled", 3, 5, 0},
        {"level 1, half a day", 4, 0.5, 5},
        {"level 1, full", 4, 10, 30},
        {"level 2, a day", 5, 1, 20},
        {"level 3, 1.99 days", 6, 1.99, 79},
        {"collected in the future", 4, -2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(1, c.state);
        prefs().lmLCT[0] = static_cast<uint32_t>(now - c.daysAgo * 86400);
        EXPECT_EQ(db().landmarkCurReward(1), c.coins);
    }
    set(1, 4);
    prefs().lmLCT[0] = now - 86400;
    set(2, 5);
    prefs().lmLCT[1] = now - 86400;
    EXPECT_EQ(db().allLandmarkRewards(), 10 + 20);
}

TEST_F(LandmarkTest, EachCheckTakesTheFirstPendingTransitionAndShowsItsCard) {
    const uint32_t now = GameModel::timestamp();
    struct Case {
        const char* what;
        int32_t id;
        int16_t state, boards;
        int32_t bank, unveilCost;
        int16_t stateAfter;
        int32_t bankAfter, goldAfter;
        const char* code;
    } cases[] = {
        {"first stage built", 1, 1, 3, 0, 100, 2, 0, 40, "0101020202000050040"},
        {"stage not yet built", 1, 1, 2, 0, 100, 1, 0, 0, ""},
        {"last stage built, coins needed", 2, 2, 5, 30, 100, 3, 30, 40, "0202030303000700040"},
        {"last stage built, free unveiling", 2, 2, 5, 0, 0, 4, 0, 40, "0202040304000000040"},
        {"unveiled from the bank", 1, 3, 0, 150, 100, 4, 50, 0, "0103040404000000000"},
        {"bank short of the upgrade", 1, 4, 0, 150, 100, 4, 150, 0, ""},
        {"upgraded to level 2", 1, 4, 0, 200, 100, 5, 0, 0, "0104050505000000000"},
        {"upgraded to the top", 1, 5, 0, 400, 100, 6, 0, 0, "0105060506000000000"},
        {"at the top", 1, 6, 0, 9999, 100, 6, 9999, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::myGold = 0;
        db().landmarks[c.id].buildCost[0] = c.unveilCost;
        set(c.id, c.state, c.boards, c.bank);
        controller->shownCodes.clear();
        ui_->rewardsComplete.clear();

        controller->checkForLandmarksUpdate();
        EXPECT_EQ(state(c.id), c.stateAfter);
        EXPECT_EQ(prefs().lmAC[static_cast<size_t>(c.id - 1)], c.bankAfter);
        EXPECT_EQ(GameModel::myGold, c.goldAfter);
        EXPECT_TRUE(controller->shownCodes.empty()) << "the card waits 0.25 s";
        run(0.3);
        if (*c.code) {
            ASSERT_EQ(controller->shownCodes.size(), 1u);
            EXPECT_EQ(controller->shownCodes[0], c.code);
            EXPECT_TRUE(ui_->rewardsComplete.empty());
        } else {
            EXPECT_TRUE(controller->shownCodes.empty());
            ASSERT_EQ(ui_->rewardsComplete.size(), 1u);
            EXPECT_FLOAT_EQ(ui_->rewardsComplete[0], 0.25f);
        }
        db().landmarks[c.id].buildCost[0] = 100;
    }
    (void)now;
}

TEST_F(LandmarkTest, ProductionStartsWithTheRightCollectionTime) {
    // Landmark 1 opens with eight hours of coins waiting; an upgrade keeps the waiting coins.
    db().landmarks[1].buildCost[0] = 0;
    set(1, 2, 5);
    controller->checkForLandmarksUpdate();
    EXPECT_EQ(prefs().lmLCT[0], GameModel::timestamp() - 8 * 3600);

    set(2, 4, 0, 200);
    prefs().lmLCT[1] = GameModel::timestamp() - 86400;  // 10 coins waiting at level 1
    controller->checkForLandmarksUpdate();
    EXPECT_EQ(state(2), 5);
    EXPECT_EQ(db().landmarkCurReward(2), 10);
}

TEST_F(LandmarkTest, AdvancingAfterACardLooksAgainAQuarterSecondLater) {
    set(1, 1, 3);
    set(2, 1, 3);
    controller->checkForLandmarksUpdate();
    run(0.3);
    controller->advanceAfterLandmarkUpdate();
    EXPECT_EQ(state(2), 1);
    run(0.3);
    EXPECT_EQ(state(2), 2);
    run(0.3);
    ASSERT_EQ(controller->shownCodes.size(), 2u);
    EXPECT_EQ(controller->shownCodes[1].substr(0, 2), "02");
}

TEST_F(LandmarkTest, LandmarksRevealedByCompletedPicturesAreDiscoveredTwoSecondsAfterStart) {
    prefs().mMax = 15;  // picture 10 is done, picture 20 not
    run(1.5);
    EXPECT_EQ(state(1), 0);
    run(1.0);
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(state(2), 0);
    ASSERT_EQ(GameModel::landmarkUpdates.size(), 1u);
    EXPECT_EQ(GameModel::landmarkUpdates[0], "0100010101000030000");
}

TEST_F(LandmarkTest, UpdateCodesKeepTheirNineteenDigitsWhateverTheValues) {
    EXPECT_EQ(LandmarkController::updateCode(3, 0, 1, 1, 1, 7, 0), "0300010101000070000");
    EXPECT_EQ(LandmarkController::updateCode(3, 4, 5, 5, 5, 123456, 12345).size(), 19u);
    EXPECT_EQ(LandmarkController::updateCode(-1, 0, 0, 0, 0, -5, -5), "0000000000000000000");
}

TEST_F(LandmarkTest, CoinsCollectedInThePaneAreCreditedSavedAndMarkedForUpload) {
    set(1, 4);
    prefs().lmLCT[0] = GameModel::timestamp() - 86400 * 2;
    controller->showLandmarksPane();
    EXPECT_FALSE(controller->lmPanelCoinsCollected);
    EXPECT_EQ(controller->collectLandmarkCoins(1), 20);
    EXPECT_EQ(GameModel::myGold, 20);
    EXPECT_TRUE(controller->lmPanelCoinsCollected);
    EXPECT_EQ(db().landmarkCurReward(1), 0);
    EXPECT_EQ(controller->collectLandmarkCoins(1), 0);
    controller->showLandmarksPane();
    EXPECT_FALSE(controller->lmPanelCoinsCollected);
}

}  // namespace
