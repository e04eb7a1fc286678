// Which tutorial step the rules choose for a player's progress and the screen on show.
#include <gtest/gtest.h>

#include <functional>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "support/GameTestFixture.h"
#include "support/ShippedLandmarks.h"
#include "ui/UIController.h"

namespace {

using UI = UIController;

// Puts GameModel's static state into one situation at a time and checks which step the rules pick,
// with no controller or scene involved. The helpers set progress, finished steps and the current
// screen, and the cases combine them. Rounds in the loops begin with ResetForTests() and new Prefs
// and GameScores, so settings do not leak from one to the next. obWillRun() returns the choice,
// while updateOBFlagState() stores it in nextOBState.
class OnboardingRulesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
    }
    static void games(int32_t n) { GameModel::gameScores->local.tgp = n; }
    // A step's number is its bit position, and bits are only added, so calls accumulate: done({1,
    // 9}) adds 2 + 512 = 514.
    static void done(std::initializer_list<int32_t> steps) {
        for (int32_t s : steps) GameModel::gamePrefs->obFlag |= 1 << s;
    }
    // A rewardWheelState of -1 means the wheel is closed; 0 already counts as open and holds the
    // gallery step back.
    static void idleMain() {
        GameModel::theUIState = UI::UI_IN_MAIN;
        GameModel::rewardWheelState = -1;
        GameModel::goingToPlay = false;
    }
    static void inPlay() {
        GameModel::theUIState = UI::UI_IN_CROSSWORD;
        GameModel::gameState = GameModel::GS_IN_GAME;
    }
    // Goes through gamePrefs on each call, so it follows the new object that a loop round
    // installs.
    static Prefs& prefs() { return *GameModel::gamePrefs; }
};

TEST_F(OnboardingRulesTest, TheFirstMatchingRuleWinsWithInclusiveThresholds) {
    // The state is a function rather than stored values because it has to be applied after the
    // reset in the loop.
    struct Case {
        const char* what;
        std::function<void()> state;
        GameModel::obFlagState expected;
    } cases[] = {
        {"a new player's first board", [] { inPlay(); }, GameModel::OB_FIRST_GAME},
        {"first board not yet in play", [] { GameModel::theUIState = UI::UI_IN_CROSSWORD; },
         GameModel::OB_NIL},
        {"second board with the clue-switch button",
         [] {
             games(1), inPlay();
             GameModel::itemShowing[3] = true;
         },
         GameModel::OB_SWITCH_CLUE},
        {"second board without it", [] { games(1), inPlay(); }, GameModel::OB_NIL},
        {"bulb comes at 3 games", [] { games(3), inPlay(); }, GameModel::OB_BULB_HINT},
        {"glass at 5 once the bulb is done", [] { games(5), inPlay(), done({1}); }, GameModel::OB_GLASS_HINT},
        {"zap at 7",
         [] {
             // Seven games also reach the thresholds of the bulb (3) and the glass (5), so bits 1
             // and 9 must be set before the zap gets its turn.
             games(7), inPlay(), done({1, 9});
         },
         GameModel::OB_ZAP_HINT},
        {"mosaic before the landmark mosaic",
         [] {
             // Both mosaic rules match here, and the earlier one wins.
             GameModel::theUIState = UI::UI_IN_MOSAIC;
             GameModel::lmMosaicShowing = true;
         },
         GameModel::OB_MOSAIC},
        {"landmark mosaic once the mosaic is done",
         [] {
             GameModel::theUIState = UI::UI_IN_MOSAIC;
             GameModel::lmMosaicShowing = true;
             done({11});
         },
         GameModel::OB_LM_MOSAIC},
        {"gallery with two pictures", [] { idleMain(), prefs().mImg = 2; }, GameModel::OB_GALLERY},
        {"gallery not while the wheel is open",
         [] {
             idleMain(), prefs().mImg = 2;
             GameModel::rewardWheelState = 0;
         },
         GameModel::OB_NIL},
        {"welcome gift at exactly 12 games",
         [] {
             // Steps 8, 16 and 4 are marked done so that they cannot be picked ahead of the gift.
             games(12), idleMain(), done({8, 16, 4});
         },
         GameModel::OB_WELCOME_GIFT},
        {"no welcome gift at 11 games", [] { games(11), idleMain(); }, GameModel::OB_NIL},
        {"welcome gift in play without an interstitial",
         [] {
             games(12), inPlay(), done({1, 9, 2, 10});
         },
         GameModel::OB_WELCOME_GIFT},
        {"not while an interstitial shows",
         [] {
             games(12), inPlay(), done({1, 9, 2, 10});
             // The one difference from the case before, so this flag alone turns the gift into no
             // step.
             GameModel::interstitFired = true;
         },
         GameModel::OB_NIL},
        {"leaderboard at 16 games online",
         [] {
             games(16), idleMain(), done({6});
             // The offline case that follows is the same but for this line.
             GameModel::internetState = 1;
         },
         GameModel::OB_LEADERBOARD},
        {"leaderboard not offline", [] { games(16), idleMain(), done({6}); }, GameModel::OB_NIL},
        {"sign in after a verified purchase",
         [] {
             games(13), idleMain(), done({6});
             prefs().lpt = 5;
         },
         GameModel::OB_SIGN_IN},
        {"no sign-in step with a linked identity",
         [] {
             games(200), idleMain(), done({6, 8, 19, 7, 17});
             GameModel::googleUID = "g-1";
         },
         GameModel::OB_NIL},
        {"re-rating on day 100 after an answer on day 20",
         [] {
             idleMain(), done({7});
             // 100 - 20 = 80 days is just enough. The next case has 99 - 20 = 79 and gets nothing.
             prefs().lrr = 20, prefs().utcDay = 100;
         },
         GameModel::OB_RE_RATING_REQ},
        {"not on day 99",
         [] {
             idleMain(), done({7});
             prefs().lrr = 20, prefs().utcDay = 99;
         },
         GameModel::OB_NIL},
        {"never before the score load seeds the last answer",
         [] {
             idleMain(), done({7});
             // 5000 - 0 would be far beyond 80 days, but an lrr of 0 means that no answer is
             // recorded yet, so it is not used as a day.
             prefs().lrr = 0, prefs().utcDay = 5000;
         },
         GameModel::OB_NIL},
        {"navigation after a mosaic move",
         [] {
             GameModel::theUIState = UI::UI_IN_MOSAIC;
             GameModel::inNavigation = true;
             GameModel::mosaicMoves = 1;
             done({11});
         },
         GameModel::OB_NAVIGATION},
        {"navigation not within 5 s of the mosaic's start",
         [] {
             GameModel::theUIState = UI::UI_IN_MOSAIC;
             GameModel::inNavigation = true;
             // No move is set here, so the time has to decide, and exactly 5 s is still too early.
             GameModel::mosaicStartTime = GameModel::timestamp() - 5;
             done({11});
         },
         GameModel::OB_NIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::ResetForTests();
        // The new objects must exist before state() runs, since the cases write through these
        // pointers.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        c.state();
        EXPECT_EQ(GameModel::obWillRun(), c.expected);
    }
}

TEST_F(OnboardingRulesTest, NothingIsChosenWhileHeldBackAndACheckOverwritesTheLastChoice) {
    struct Case {
        const char* what;
        std::function<void()> hold;
    } holds[] = {
        {"a step runs", [] { GameModel::runningOB = true; }},
        {"steps suppressed", [] { GameModel::suppressOB = true; }},
        {"a screen change", [] { GameModel::inUIStateChange = true; }},
        {"the rating pane on its way", [] { GameModel::presentingMosaicRating = true; }},
        {"demo mode", [] { GameModel::inDemoMode = true; }},
        {"what's new still due", [] { prefs().wni = GameModel::whatsNewIndex - 1; }},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE(h.what);
        GameModel::ResetForTests();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        inPlay();
        GameModel::updateOBFlagState();
        // Shows that a step really was stored, so the OB_NIL below comes from the second check
        // overwriting it and is not just the initial value.
        ASSERT_EQ(GameModel::nextOBState, GameModel::OB_FIRST_GAME);
        h.hold();
        GameModel::updateOBFlagState();
        EXPECT_EQ(GameModel::nextOBState, GameModel::OB_NIL);
    }
    // The what's-new pane already seen holds nothing back.
    GameModel::ResetForTests();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gameScores = std::make_shared<GameScores>();
    inPlay();
    // An equal index counts as seen; one less, as in the last row above, holds the steps back.
    prefs().wni = GameModel::whatsNewIndex;
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_FIRST_GAME);
}

TEST_F(OnboardingRulesTest, FullCollectorsComeOnlyWhileBit26IsClearAndSomethingProduces) {
    testlib::loadShippedLandmarks();
    idleMain();
    games(2);
    // Nothing produces: both sums are 0.
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_NIL);

    // Landmark 1 producing at level 1 with its collector full.
    const LandmarkElement& lm = GameModel::theLandmarksDB->landmarks.at(1);
    // Landmark 1 sits at index 0 of the prefs arrays. Its state is the number of stages plus 2, so
    // three stages would give 5.
    prefs().lmSt[0] = static_cast<int16_t>(lm.stgLevels.size() + 2);
    // Zero lies far enough in the past for the collector to have filled up.
    prefs().lmLCT[0] = 0;
    // Marks steps 23 to 25 done so that they cannot be chosen before step 26.
    done({23, 24, 25});
    // Checks the setup first: something is produced, and the current rewards have reached their
    // maximum. Without that, the choice below would prove nothing.
    ASSERT_NE(GameModel::theLandmarksDB->allLandmarkMaxRewards(), 0);
    ASSERT_EQ(GameModel::theLandmarksDB->allLandmarkMaxRewards(),
              GameModel::theLandmarksDB->allLandmarkRewards());
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_LM_COLL_FULL);
    done({26});
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_NIL);
}

TEST_F(OnboardingRulesTest, BitsAboveTheStepsChangeNoChoice) {
    inPlay();
    // Bits 28 to 31 must neither count as a finished step nor block the first game.
    prefs().obFlag = static_cast<int32_t>(0xF0000000u);
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_FIRST_GAME);
    done({0});
    // Once bit 0 is set as well, the stray bits must not bring up another step in its place.
    EXPECT_EQ(GameModel::obWillRun(), GameModel::OB_NIL);
}

}  // namespace
