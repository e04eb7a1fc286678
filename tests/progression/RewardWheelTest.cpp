// The reward wheel's run: ready after half a second, a spin of its own when left alone, the prize paid
// once and the way back out; and the calendar reveal that ends when its pane is left.
#include <gtest/gtest.h>

#include "progression/DailyProgressController.h"
#include "progression/NeighbourScene.h"
#include "progression/RewardWheelController.h"

namespace {

// Puts the controller on a bare scene root instead of the shipped scene and calls it directly. The
// button names it sends to the interface are collected in ui_->pressed.
class RewardWheelTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        wheel = root("RewardWheel")->addComponent<RewardWheelController>();
        // The link is made by hand before the first frame runs, as no scene file fills it in here.
        wheel->uiController = ui_;
        driver_->advanceFrames(1);
    }
    RewardWheelController* wheel = nullptr;
};

TEST_F(RewardWheelTest, AnUntouchedWheelSpinsByItselfPaysOnceAndGoesBack) {
    prefs().ddItem = 31;
    prefs().ddQuant = 75;
    wheel->presentRewardWheel();
    EXPECT_EQ(GameModel::rewardWheelState, 0);
    run(0.6);
    EXPECT_EQ(GameModel::rewardWheelState, 1);
    run(4.0);
    EXPECT_EQ(GameModel::rewardWheelState, 1);
    run(1.0);
    EXPECT_EQ(GameModel::rewardWheelState, 3);
    run(3.2);
    EXPECT_EQ(GameModel::rewardWheelState, 5);
    EXPECT_EQ(GameModel::myGold, 75);
    EXPECT_EQ(prefs().ddItem, -1);
    // The prize is already paid and cleared here, but the way back has not been asked for yet.
    EXPECT_TRUE(ui_->pressed.empty());
    run(1.2);
    EXPECT_EQ(GameModel::rewardWheelState, -1);
    // Comparing the whole list also catches a second press of the button.
    EXPECT_EQ(ui_->pressed, std::vector<std::string>{"back"});
    EXPECT_EQ(GameModel::myGold, 75);
}

TEST_F(RewardWheelTest, EachPrizeKindIsPaidIntoItsOwnStock) {
    // items2 is the expected nItems[2] after the run. New preferences start with 1 there, so two
    // more make 3 and the other prizes leave 1.
    struct Case {
        const char* what;
        int32_t item, quant;
        int32_t gold, tokens;
        int16_t items2;
        bool adFreeDay;
    } cases[] = {
        {"gold", 31, 50, 50, 0, 1, false},
        {"tokens", 32, 3, 0, 3, 1, false},
        {"day without ads", 39, 1, 0, 0, 1, true},
        {"two Zap items", 203, 2, 0, 0, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New preferences for each row keep stock and an ad-free day from leaking into the next.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::myGold = 0;
        GameModel::myMTokens = 0;
        prefs().ddItem = c.item;
        prefs().ddQuant = c.quant;
        ui_->pressed.clear();
        wheel->presentRewardWheel();
        run(0.6);
        // The wheel is ready by now, so a direct spin saves waiting out the five idle seconds.
        wheel->spin();
        run(3.2);
        EXPECT_EQ(GameModel::myGold, c.gold);
        EXPECT_EQ(GameModel::myMTokens, c.tokens);
        EXPECT_EQ(prefs().nItems[2], c.items2);
        // Compares two truth values, so a row without the ad-free prize fails if the day was
        // granted anyway.
        EXPECT_EQ(prefs().gke > GameModel::timestamp(), c.adFreeDay);
        run(1.2);
    }
}

TEST_F(RewardWheelTest, TheWheelCannotBeSpunBeforeItIsReadyAndClosesWhenItGoesAway) {
    wheel->presentRewardWheel();
    wheel->spin();
    EXPECT_EQ(GameModel::rewardWheelState, 0);
    run(0.6);
    wheel->gameObject()->setActive(false);
    EXPECT_EQ(GameModel::rewardWheelState, -1);
    // Long enough to pass the moment of the automatic spin, so a timer that outlived the closing
    // would change the state or press a button.
    run(6);
    EXPECT_EQ(GameModel::rewardWheelState, -1);
    EXPECT_TRUE(ui_->pressed.empty());
}

TEST_F(RewardWheelTest, TheCalendarRevealEndsWithoutActingWhenThePaneWasLeft) {
    auto* daily = root("DailyProgress")->addComponent<DailyProgressController>();
    daily->setupDailyProgressPane(10, true);
    EXPECT_EQ(daily->shownSolves, 10);
    EXPECT_TRUE(daily->todayStarted);

    // State 21 lets the reveal go from 10 to 11 and show series reward 1; with state 1 both values
    // stay as they were.
    struct Case {
        const char* what;
        int32_t state;
        int32_t shown, series;
    } cases[] = {
        {"on the calendar", 21, 11, 1},
        {"left for the main screen", 1, 10, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        daily->setupDailyProgressPane(10, true);
        // With -1 set beforehand, an untouched value can be told from a reward that was shown.
        daily->seriesRewardShown = -1;
        GameModel::theUIState = c.state;
        daily->doDailyProgressReward(11);
        run(2.0);
        EXPECT_FALSE(daily->revealing);
        EXPECT_EQ(daily->shownSolves, c.shown);
        EXPECT_EQ(daily->seriesRewardShown, c.series);
    }
    // A count beyond the pane's limit is cut to 26.
    daily->setupDailyProgressPane(40, false);
    EXPECT_EQ(daily->shownSolves, 26);
}

}  // namespace
