// The tutorial steps other controllers start: what they open for input, how they end and that each
// is shown only once.
#include <gtest/gtest.h>

#include <functional>

#include "onboarding/OnboardingController.h"
#include "support/GameTestFixture.h"

namespace {

class OnboardingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        OnboardingController::OBOnboardingComplete.clear();
        completeToken_ = OnboardingController::OBOnboardingComplete.subscribe([this] { ++completions; });
    }
    void TearDown() override {
        OnboardingController::OBOnboardingComplete.clear();
        GameTest::TearDown();
    }
    OnboardingController ob;
    int completions = 0;
    engine::EventToken completeToken_ = 0;
};

TEST_F(OnboardingTest, StartedStepsGateInputUntilTheyAreAdvancedAndAreThenRecordedAsShown) {
    struct Case {
        const char* what;
        std::function<void(OnboardingController&)> run;
        int32_t step;
        int32_t tapCode;
    } cases[] = {
        {"mosaic swap", [](OnboardingController& o) { o.runOBMosaicSwap(); }, GameModel::OB_MOSAIC_SWAP, 16},
        {"reward ad", [](OnboardingController& o) { o.runOBRewardAd(); }, GameModel::OB_REWARD_AD, 0},
        {"store", [](OnboardingController& o) { o.runOBStore(); }, GameModel::OB_STORE, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::gamePrefs->obFlag = 0;
        completions = 0;
        clock().advance(10);
        c.run(ob);
        EXPECT_TRUE(GameModel::runningOB);
        EXPECT_EQ(GameModel::inOBState, c.step);
        EXPECT_EQ(GameModel::demoATT, c.tapCode);
        EXPECT_EQ(OnboardingController::lastOBStart, GameModel::timestamp());
        EXPECT_FALSE(GameModel::obFlagIsSet(c.step));

        ob.advanceState();
        EXPECT_FALSE(GameModel::runningOB);
        EXPECT_EQ(GameModel::demoATT, 0);
        EXPECT_EQ(GameModel::inOBState, GameModel::OB_NIL);
        EXPECT_TRUE(GameModel::obFlagIsSet(c.step));
        EXPECT_EQ(completions, 1);

        // Shown once: asking again starts nothing.
        c.run(ob);
        EXPECT_FALSE(GameModel::runningOB);
    }
}

TEST_F(OnboardingTest, AStepIsNotStartedOverAnotherAndAnAdvanceWithoutAStepDoesNothing) {
    ob.advanceState();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(GameModel::gamePrefs->obFlag, 0);

    ob.runOBStore();
    ob.runOBMosaicSwap();
    EXPECT_EQ(GameModel::inOBState, GameModel::OB_STORE);
    EXPECT_EQ(GameModel::demoATT, 64);
    ob.advanceState();
    // The refused swap step is still to come.
    EXPECT_FALSE(GameModel::obFlagIsSet(GameModel::OB_MOSAIC_SWAP));
    ob.runOBMosaicSwap();
    EXPECT_EQ(GameModel::inOBState, GameModel::OB_MOSAIC_SWAP);
}

TEST_F(OnboardingTest, TheFinishedStepIsSavedWithThePlayerRecord) {
    ob.runOBMosaicSwap();
    ob.advanceState();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::LoadPrefs();
    ASSERT_TRUE(GameModel::gamePrefs);
    EXPECT_TRUE(GameModel::obFlagIsSet(GameModel::OB_MOSAIC_SWAP));
}

}  // namespace
