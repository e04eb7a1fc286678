// Landmark production rules, the steps after a level with their update codes, unveiling and
// upgrading with gold, collecting coins and the discovery at main-scene start.
#include <gtest/gtest.h>

#include "content/LandmarksDB.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "progression/LandmarkController.h"
#include "progression/NeighbourScene.h"

namespace {

// Landmark 1 as shipped: stages of 3 and 5 boards, 25 gold a stage, a free unveiling, upgrades for
// 400 and 1200; 12, 20, 30 coins a day into collectors of 36, 60, 90.
LandmarkElement firstLandmark() {
    LandmarkElement lm;
    lm.id = 1;
    lm.name = "Eiffel Tower";
    lm.loc = "Paris, France";
    lm.mosNum = 4;
    // The length of this list fixes what a state number means. With n stages, states 1 to n are
    // building, n + 1 waits to be unveiled and n + 2 to n + 4 are production levels 1 to 3. Here 3
    // waits and 4 to 6 produce; a three-stage landmark waits at 4 and produces at 5 to 7.
    lm.stgLevels = {3, 5};
    lm.stgReward = 25;
    // Slot 0 pays for the unveiling, slot 1 for level 2 and slot 2 for level 3, whereas cpd and
    // colSize are indexed by production level less one.
    lm.buildCost = {0, 400, 1200};
    lm.cpd = {12, 20, 30};
    lm.colSize = {36, 60, 90};
    return lm;
}

// A landmark of three stages whose unveiling costs 400.
LandmarkElement paidLandmark(int32_t id, int32_t mosNum) {
    LandmarkElement lm;
    lm.id = id;
    lm.name = "Landmark " + std::to_string(id);
    lm.loc = "Place " + std::to_string(id);
    lm.mosNum = mosNum;
    lm.stgLevels = {2, 3, 4};
    lm.stgReward = 30;
    lm.buildCost = {400, 700, 1600};
    lm.cpd = {24, 36, 48};
    // The first collector holds less than a day's 24 coins, so level 1 fills it in 20 hours and
    // one day is enough to reach the cap.
    lm.colSize = {20, 72, 96};
    return lm;
}

class LandmarkTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        // The base class has to go first: it creates the preferences, the scene and ui_, which the
        // lines below depend on.
        NeighbourSceneTest::SetUp();
        auto db = std::make_shared<LandmarksDB>();
        db->landmarks[1] = firstLandmark();
        db->landmarks[2] = paidLandmark(2, 11);
        db->landmarks[3] = paidLandmark(3, 5);
        db->landmarks[4] = paidLandmark(4, 12);
        GameModel::theLandmarksDB = db;
        GameModel::analyticsReady = true;
        controller = root("LandmarkController")->addComponent<LandmarkController>();
        controller->uiController = ui_;
    }
    LandmarksDB& db() { return *GameModel::theLandmarksDB; }
    // Omitted arguments write zero rather than keep the old value, so set(3, 5) also empties the
    // bank and the board count; the collection time is left alone. The index is not checked, so a
    // test that shortens the arrays calls this beforehand.
    void set(int32_t id, int16_t state, int16_t boards = 0, int32_t bank = 0) {
        prefs().lmSt[static_cast<size_t>(id - 1)] = state;
        prefs().lmLev[static_cast<size_t>(id - 1)] = boards;
        prefs().lmAC[static_cast<size_t>(id - 1)] = bank;
    }
    int16_t state(int32_t id) { return prefs().lmSt[static_cast<size_t>(id - 1)]; }
    int32_t bank(int32_t id) { return prefs().lmAC[static_cast<size_t>(id - 1)]; }
    // A reference, unlike state() and bank(), so that a test can move the last collection time,
    // from which the waiting coins are worked out.
    uint32_t& lct(int32_t id) { return prefs().lmLCT[static_cast<size_t>(id - 1)]; }
    static bool saved() { return engine::DataFolder::exists(GameModel::kPrefsV2File); }
    // Removing the file first lets a later saved() tell whether the calls in between wrote it.
    static void unsave() { engine::DataFolder::remove(GameModel::kPrefsV2File); }
    // One scan, and the card it shows a quarter second later ("" when the rewards ended instead).
    std::string scan() {
        ui_->cards.clear();
        ui_->rewardsComplete.clear();
        controller->checkForLandmarksUpdate();
        EXPECT_TRUE(ui_->cards.empty()) << "the card waits 0.25 s";
        // Long enough for one delay of 0.25 s but not for two in a row, so only the outcome of
        // this scan is seen.
        run(0.3);
        if (ui_->cards.empty()) {
            EXPECT_EQ(ui_->rewardsComplete.size(), 1u);
            return "";
        }
        EXPECT_EQ(ui_->cards.size(), 1u);
        EXPECT_EQ(ui_->cards[0].second, 1) << "a step's card closes back to the landmark logic";
        EXPECT_TRUE(ui_->rewardsComplete.empty());
        return ui_->cards[0].first;
    }
    uint32_t now() { return GameModel::timestamp(); }
    LandmarkController* controller = nullptr;
};

// Waiting coins are the elapsed seconds times the daily rate over 86400, rounded down and cut at
// the collector size: 7200 x 24 / 86400 = 2, while a full day's 24 is cut to 20.
TEST_F(LandmarkTest, ProductionRulesFollowTheStateAndTheClock) {
    // Landmark 3: three stages, level 1 makes 24 coins a day into a collector of 20.
    struct Case {
        const char* what;
        int16_t state;
        int64_t secondsAgo;
        int32_t level, coins, size, perDay;
        bool producing;
    } cases[] = {
        {"undiscovered", 0, 86400, -1, 0, 20, 1, false},
        {"building", 2, 86400, -1, 0, 20, 1, false},
        {"waiting to be unveiled", 4, 86400, 0, 0, 20, 1, false},
        {"level 1, two hours", 5, 7200, 1, 2, 20, 24, true},
        {"level 1, a day: capped by the collector", 5, 86400, 1, 20, 20, 24, true},
        {"level 2, a day", 6, 86400, 2, 36, 72, 36, true},
        {"level 3, half a day", 7, 43200, 3, 24, 96, 48, true},
        {"collected one second in the future: nothing waits yet", 5, -1, 1, 0, 20, 24, true},
        {"collected far in the future", 5, -86400 * 3, 1, 0, 20, 24, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(3, c.state);
        // A negative secondsAgo puts the collection after now(). A plain unsigned difference would
        // read one second ahead as 4294967295 seconds ago and fill the collector, so those rows
        // expect 0.
        lct(3) = static_cast<uint32_t>(static_cast<int64_t>(now()) - c.secondsAgo);
        EXPECT_EQ(db().landmarkProductionLevel(3), c.level);
        EXPECT_EQ(db().landmarkCurReward(3), c.coins);
        EXPECT_EQ(db().landmarkCollectorSize(3), c.size);
        EXPECT_EQ(db().landmarkCoinsPerDay(3), c.perDay);
        EXPECT_EQ(db().landmarkIsProducing(3), c.producing);
    }
    // Id 16 is not in the table of four; lookups answer with fallbacks instead of failing.
    EXPECT_EQ(db().landmarkProductionLevel(16), -1);
    EXPECT_EQ(db().landmarkName(16), "Unknown");
    EXPECT_EQ(db().landmarkLoc(16), "Unknown");
    EXPECT_EQ(db().landmarkLoc(1), "Paris, France");
    EXPECT_EQ(db().landmarkCollectorSize(16), 20);
    EXPECT_EQ(db().landmarkNumStages(2), 3);
    EXPECT_TRUE(db().isLandmarkMosaic(11));
    EXPECT_FALSE(db().isLandmarkMosaic(13));
}

TEST_F(LandmarkTest, AStatePastTheTopIsCorrectedInTheRecordWithAnErrorLine) {
    engine::LogCapture log;
    set(3, 9);
    // Asking for the level can write to the record: with three stages the top state is 3 + 1 + 3 =
    // 7, and a higher one is brought down to it.
    EXPECT_EQ(db().landmarkProductionLevel(3), 3);
    EXPECT_EQ(state(3), 7);
    EXPECT_TRUE(log.containsError("Overupgraded Landmark id 3 corrected from 9 to 7"));
}

TEST_F(LandmarkTest, SumsAndFlagsOverTheWholeRecord) {
    EXPECT_FALSE(db().hasDiscoveredLandmarks());
    set(2, 3);  // last stage of three
    EXPECT_TRUE(db().hasDiscoveredLandmarks());
    EXPECT_FALSE(db().hasBuiltLandmark());
    set(2, 4);
    // Built starts at the waiting state, one before production, so the flag is true while both
    // sums are still zero.
    EXPECT_TRUE(db().hasBuiltLandmark());
    EXPECT_EQ(db().allLandmarkRewards(), 0);
    EXPECT_EQ(db().allLandmarkMaxRewards(), 0);

    set(1, 4);  // level 1 of landmark 1: 12 a day
    lct(1) = now() - 86400;
    set(3, 6);  // level 2 of landmark 3: 36 a day
    lct(3) = now() - 86400;
    EXPECT_EQ(db().allLandmarkRewards(), 12 + 36);
    EXPECT_EQ(db().allLandmarkMaxRewards(), 36 + 72);

    // A short record (an old or cloud one) answers for what it holds.
    prefs().lmLCT.resize(2);
    // Landmark 3 sits at index 2, now past the end of both arrays, so its 36 coins drop out of the
    // sum and its level reads as if it were undiscovered.
    prefs().lmSt.resize(2);
    EXPECT_EQ(db().allLandmarkRewards(), 12);
    EXPECT_EQ(db().landmarkProductionLevel(3), -1);
}

TEST_F(LandmarkTest, OneLandmarksWholeLifeThroughTheScanWithEachStepsCode) {
    struct Step {
        const char* what;
        int16_t boards;  // solved since the stage began, set before the scan
        int32_t bank;    // coin bank before the scan (-1 leaves it)
        const char* code;
        int16_t stateAfter;
        int32_t bankAfter, goldAfter;
        const char* event;
    } steps[] = {
        {"stage 1 of 3 built", 2, -1, "0201020201000030030", 2, 0, 30, "lm_build1"},
        {"stage 2 built, the last begins", 3, -1, "0202030202000040030", 3, 0, 60, "lm_build2"},
        {"not enough boards", 3, -1, "", 3, 0, 60, ""},
        {"last stage built, unveiling costs 400", 4, 150, "0203040303002500030", 4, 150, 90, "lm_built"},
        {"a bank of 500 unveils", 0, 500, "0204050404006000000", 5, 100, 90, "lm_unveil"},
        {"bank short of level 2", 0, -1, "", 5, 100, 90, ""},
        {"the bank upgrades to level 2", 0, 900, "0205060505014000000", 6, 200, 90, "lm_upgrade2"},
        {"the bank upgrades to level 3", 0, 1600, "0206070506000000000", 7, 0, 90, "lm_upgrade3"},
        {"at the top nothing is pending", 0, 5000, "", 7, 5000, 90, ""},
    };
    set(2, 1);
    // The rows are one continuous life and must stay in order: each starts from the state, bank
    // and gold the row before left. Gold grows by 30 a stage, while steps paid by the bank leave
    // it alone and keep the change, as in 500 - 400 = 100 and 900 - 700 = 200.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        prefs().lmLev[1] = s.boards;
        if (s.bank >= 0) prefs().lmAC[1] = s.bank;
        analytics().clear();
        // In "0203040303002500030" the landmark is 02, the state goes from 03 to 04, the five
        // digits 00250 are the 400 cost less the bank of 150, and the last four are 30 gold. While
        // building goes on, the five digits hold the boards of the next stage.
        EXPECT_EQ(scan(), s.code);
        EXPECT_EQ(state(2), s.stateAfter);
        EXPECT_EQ(bank(2), s.bankAfter);
        EXPECT_EQ(GameModel::myGold, s.goldAfter);
        if (*s.event) {
            const auto events = analytics().eventsNamed(s.event);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].text("item_name"), "02");
        }
        if (*s.code) {
            // A step resets the board count, so the next stage counts from zero.
            EXPECT_EQ(prefs().lmLev[1], 0);
            // The next step starts from the card's dismissal, not by itself.
            run(1.0);
            EXPECT_EQ(ui_->cards.size(), 1u);
        }
    }
}

TEST_F(LandmarkTest, AFreeUnveilingStartsLandmarkOneWithEightHoursOfCoins) {
    set(1, 2, 5);
    // With nothing to pay, finishing the last stage passes over the waiting state 3 and goes
    // straight from 2 to 4. The 00400 is the price of level 2.
    EXPECT_EQ(scan(), "0102040304004000025");
    EXPECT_EQ(state(1), 4);
    EXPECT_EQ(lct(1), now() - 28800);
    EXPECT_EQ(db().landmarkCurReward(1), 4);  // 8 hours at 12 a day

    // Another landmark with a free unveiling starts from now.
    db().landmarks[3].buildCost[0] = 0;
    set(3, 3, 4, 100);
    // The free step leaves the bank of 100 alone, so the code asks for 700 - 100 = 600 towards
    // level 2.
    EXPECT_EQ(scan(), "0303050304006000030");
    EXPECT_EQ(lct(3), now());
}

TEST_F(LandmarkTest, ABankPaidUpgradeCountsTheWaitingCoinsAtTheNewLevel) {
    // Level 1 of landmark 3 with a collector of 20 at 24 a day; a day ago the collector filled.
    set(3, 5, 0, 700);
    lct(3) = now() - 86400;
    EXPECT_EQ(db().landmarkCurReward(3), 20);
    // A bank equal to the cost is enough: 700 pays for level 2 and leaves zero, so the code shows
    // the full 1600 for level 3.
    EXPECT_EQ(scan(), "0305060505016000000");
    // After the step 36 coins were waiting (a day at level 2's 36 a day, within its 72); they stay
    // waiting at the new rate: 36 x 86400 / 36 seconds back.
    EXPECT_EQ(lct(3), now() - 86400);
    EXPECT_EQ(db().landmarkCurReward(3), 36);
}

TEST_F(LandmarkTest, AdvancingAfterACardScansAgainAQuarterSecondLater) {
    set(1, 1, 3);
    set(2, 1, 2);
    // Both landmarks have a finished stage, but one scan takes one step, here for the lower id.
    EXPECT_EQ(scan().substr(0, 2), "01");
    controller->advanceAfterLandmarkUpdate();
    run(0.2);
    EXPECT_EQ(state(2), 1);
    run(0.1);
    EXPECT_EQ(state(2), 2);
    run(0.3);
    // The list was not cleared, so it holds both cards. The second needs 0.25 s until the scan and
    // 0.25 s more until it shows, within the 0.6 s run so far.
    ASSERT_EQ(ui_->cards.size(), 2u);
    EXPECT_EQ(ui_->cards[1].first, "0201020201000030030");
}

TEST_F(LandmarkTest, BadRecordsAndTableValuesTakeNoStepOrSkipTheCard) {
    // Short arrays: nothing for the ids they do not hold.
    set(3, 1, 5);
    // State and boards still describe a finished stage; the missing bank entry alone holds the
    // landmark back.
    prefs().lmAC.resize(2);
    EXPECT_EQ(scan(), "");
    EXPECT_EQ(state(3), 1);
    prefs().lmAC.resize(15, 0);

    // A stage of 123456 boards does not fit the code: the step is taken, its card is skipped and
    // the chain goes on to the rewards' end.
    db().landmarks[3].stgLevels = {2, 123456, 4};
    set(3, 1, 2);
    ui_->cards.clear();
    ui_->rewardsComplete.clear();
    engine::LogCapture log;
    controller->checkForLandmarksUpdate();
    run(1.0);
    // The step itself needed only the 2 boards of stage 1; 123456 is the size of the next stage,
    // which the code would have to carry.
    EXPECT_EQ(state(3), 2);
    EXPECT_EQ(GameModel::myGold, 30);
    EXPECT_TRUE(ui_->cards.empty());
    EXPECT_EQ(ui_->rewardsComplete.size(), 1u);
    EXPECT_TRUE(log.containsError("does not fit"));

    EXPECT_EQ(LandmarkController::updateCode(3, 0, 1, 1, 1, 7, 0), "0300010101000070000");
    // Field widths are minimums: 7 is padded to 00007, but 123456 takes six digits and stretches
    // the code from 19 to 20 characters instead of being cut.
    EXPECT_EQ(LandmarkController::updateCode(3, 4, 5, 5, 5, 123456, 0).size(), 20u);
}

TEST_F(LandmarkTest, GoldPaidStepsAskFirstPayTheRestAndRebaseTheCollector) {
    struct Case {
        const char* what;
        int16_t state;
        int32_t bank, gold;
        int64_t collectedAgo;
        bool confirmed;
        int32_t spent;
        int16_t stateAfter;
        int32_t bankAfter;
        int64_t lctBack;  // seconds before now after the step
        const char* message;
        const char* event;
    } cases[] = {
        {"unveil for 400 less a bank of 150", 4, 150, 1000, 0, true, 250, 5, 0, 0,
         "Are you sure you wish to unveil Landmark 3 for 250 coins?", "lm_unveil"},
        {"level 2 with 10 coins waiting", 5, 0, 1000, 36000, true, 700, 6, 0, 10 * 86400 / 36,
         "Are you sure you wish to upgrade Landmark 3 to Level 2 for 700 coins?", "lm_upgrade2"},
        {"a bank covering the cost spends nothing", 6, 1700, 0, 0, true, 0, 7, 100, 0,
         "Are you sure you wish to upgrade Landmark 3 to Level 3 for 0 coins?", "lm_upgrade3"},
        {"too little gold opens the out-of-gold dialog", 4, 0, 399, 0, false, 0, 4, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(3, c.state, 0, c.bank);
        lct(3) = static_cast<uint32_t>(static_cast<int64_t>(now()) - c.collectedAgo);
        GameModel::myGold = c.gold;
        ui_->outOfGold = 0;
        analytics().clear();
        unsave();
        engine::GameObject dialog("LandmarkConfirmDialog");
        // The dialog owns the child; message is a borrowed pointer, valid while the dialog lives.
        engine::GameObject* message = dialog.addChild(std::make_unique<engine::GameObject>("Message"));
        message->addComponent<engine::Text>();
        dialog.setActive(false);
        controller->landmarkConfirmDialog = &dialog;

        controller->completeLandmarkUpgrade(3);
        if (!c.confirmed) {
            // Gold is checked before the dialog opens, and 399 is one short of 400.
            EXPECT_EQ(ui_->outOfGold, 1);
            EXPECT_FALSE(dialog.activeSelf());
            // The dialog is destroyed at the end of each pass, so both ways out clear the
            // controller's pointer to it.
            controller->landmarkConfirmDialog = nullptr;
            continue;
        }
        ASSERT_TRUE(dialog.activeSelf());
        EXPECT_EQ(message->getComponent<engine::Text>()->text, c.message);
        EXPECT_EQ(state(3), c.state) << "nothing changes before the confirmation";
        controller->confirmLandmarkUpgrade();
        EXPECT_FALSE(dialog.activeSelf());
        // Gold pays just what the bank lacks: 400 - 150 = 250 empties the bank, while 1700 covers
        // 1600, leaves 100 and needs no gold at all.
        EXPECT_EQ(GameModel::myGold, c.gold - c.spent);
        EXPECT_EQ(state(3), c.stateAfter);
        EXPECT_EQ(bank(3), c.bankAfter);
        // The waiting coins are counted at the old level and kept: 36000 s at 24 a day are 10
        // coins, which at 36 a day take 24000 s. Counting at the new level, as a bank-paid step
        // does, would give 15.
        EXPECT_EQ(lct(3), now() - c.lctBack);
        EXPECT_TRUE(saved());
        EXPECT_EQ(analytics().eventsNamed(c.event).size(), 1u);
        controller->landmarkConfirmDialog = nullptr;
    }

    // While a tutorial step runs the card's button does nothing.
    GameModel::runningOB = true;
    set(3, 4, 0, 0);
    GameModel::myGold = 5000;
    // Cleared because the calls in the loop may have left an id here; it must still be 0
    // afterwards to show that the call stopped early.
    controller->lmUpgradeID = 0;
    controller->completeLandmarkUpgrade(3);
    EXPECT_EQ(controller->lmUpgradeID, 0);
}

TEST_F(LandmarkTest, CollectingKeepsThePartOfTheNextCoinAndLosesTheTimeSpentFull) {
    // Landmark 3 at level 1: 24 coins a day, a collector of 20.
    set(3, 5);
    lct(3) = now() - 25200 - 1000;  // 7 coins and a part of the eighth
    controller->showLandmarksPane();
    EXPECT_FALSE(controller->lmPanelCoinsCollected);
    const uint32_t before = lct(3);
    controller->collectLandmarkCoins(3);
    EXPECT_EQ(GameModel::myGold, 7);
    // A coin takes 3600 s at this rate, so the time moves on by 7 x 3600 rather than to now(), and
    // the spare 1000 s count towards the eighth coin.
    EXPECT_EQ(lct(3), before + 25200);
    EXPECT_TRUE(controller->lmPanelCoinsCollected);
    EXPECT_TRUE(saved());

    lct(3) = now() - 5 * 86400;  // full since days
    controller->collectLandmarkCoins(3);
    EXPECT_EQ(GameModel::myGold, 27);
    // Moving on by 20 coins' worth, 72000 s, would leave the collector full again, so a full one
    // restarts from now.
    EXPECT_EQ(lct(3), now());

    // Nothing waiting, not producing, a tutorial step running: nothing happens.
    unsave();
    controller->collectLandmarkCoins(3);
    set(2, 3);
    controller->collectLandmarkCoins(2);
    set(3, 5);
    lct(3) = now() - 86400;
    GameModel::runningOB = true;
    controller->collectLandmarkCoins(3);
    EXPECT_EQ(GameModel::myGold, 27);
    // One check covers all three calls, since the file was removed before the first. The last had
    // 20 coins waiting and was stopped by runningOB alone.
    EXPECT_FALSE(saved());
    // The flag is still set from the earlier collections; opening the pane clears it even while a
    // tutorial step runs.
    controller->showLandmarksPane();
    EXPECT_FALSE(controller->lmPanelCoinsCollected);
}

TEST_F(LandmarkTest, CollectAllTakesEveryCollectorAndWithNothingWaitingSavesNothing) {
    controller->collectAllLandmarkCoins();
    EXPECT_FALSE(saved());
    EXPECT_EQ(GameModel::myGold, 0);

    set(1, 4);
    lct(1) = now() - 43200;  // 6 of 36
    set(3, 5);
    lct(3) = now() - 86400 * 2;  // full: 20
    controller->collectAllLandmarkCoins();
    EXPECT_EQ(GameModel::myGold, 26);
    // 43200 s at 12 a day make exactly 6 coins, so there is no part of a coin to keep and the time
    // lands on now.
    EXPECT_EQ(lct(1), now());
    EXPECT_EQ(lct(3), now());
    EXPECT_TRUE(saved());
    EXPECT_EQ(db().allLandmarkRewards(), 0);
}

TEST_F(LandmarkTest, LandmarksWhosePicturesAreFinishedAreDiscoveredTwoSecondsAfterStart) {
    prefs().mMax = 12;  // pictures 5 and 11 are done, picture 12 is the next one
    analytics().clear();
    run(1.5);
    EXPECT_EQ(state(3), 0);
    run(1.0);
    EXPECT_EQ(state(2), 1);
    EXPECT_EQ(state(3), 1);
    EXPECT_EQ(state(4), 0);
    EXPECT_EQ(state(1), 1);  // picture 4
    // The updates follow the landmark ids, not the picture numbers: landmark 2 with picture 11
    // comes before landmark 3 with picture 5. Each code goes from state 00 to 01 and carries the
    // boards of the first stage and no gold.
    ASSERT_EQ(GameModel::landmarkUpdates.size(), 3u);
    EXPECT_EQ(GameModel::landmarkUpdates[0], "0100010101000030000");
    EXPECT_EQ(GameModel::landmarkUpdates[1], "0200010101000020000");
    EXPECT_EQ(GameModel::landmarkUpdates[2], "0300010101000020000");
    EXPECT_TRUE(saved());
    EXPECT_EQ(analytics().eventsNamed("lm_disc").size(), 3u);
    EXPECT_EQ(analytics().eventsNamed("lm_disc")[1].text("lm_id"), "02");
}

TEST_F(LandmarkTest, NothingIsDiscoveredWithLandmarksOff) {
    prefs().lmksOn = false;
    prefs().mMax = 100;
    // Three seconds run well past the two-second mark, and picture 100 would otherwise qualify all
    // four landmarks.
    run(3);
    EXPECT_EQ(state(4), 0);
    EXPECT_TRUE(GameModel::landmarkUpdates.empty());
}

TEST_F(LandmarkTest, NothingIsDiscoveredWhileAnAppUpdateIsRequired) {
    GameModel::updateRequired = true;
    prefs().mMax = 100;
    run(3);
    EXPECT_EQ(state(4), 0);
}

}  // namespace
