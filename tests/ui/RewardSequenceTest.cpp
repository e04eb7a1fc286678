// The post-level reward sequence on the frame clock: timeline, count-up, board kinds, chest table,
// interruptions and the headless run of a solved level through the main scene.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessDriver.h"
#include "startup/GameComponents.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

// Records where the sequence hands over, so a test sees the end without the other screens.
class RecordingUI : public UIController {
  public:
    // Entries are added before the base class runs the real handover, so the order of the list is
    // the order in which the sequence asked for the screens.
    std::vector<std::string> handovers;
    void externalPresentMosaic(bool presentNewPiece) override {
        handovers.push_back(presentNewPiece ? "mosaic+piece" : "mosaic");
        UIController::externalPresentMosaic(presentNewPiece);
    }
    void externalShowDailyProgressPane(bool complete) override {
        handovers.push_back(complete ? "daily+complete" : "daily");
        UIController::externalShowDailyProgressPane(complete);
    }
};

// Plays the sequence in the reward scene with a hand-made gold indicator and a recording
// controller. A test calls finishBoard() to set the totals, startSequence() to fix time zero, and
// run() to step frames and collect what was seen. The records add up over several run() calls, so
// a test with more than one case clears those it checks.
class RewardSequenceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        prefs().lmksOn = false;
        driver_ = std::make_unique<engine::HeadlessDriver>(kFrame);
        driver_->setWaitForBackground(true);
        ASSERT_TRUE(driver_->engine().loadSceneNow("Setup_Main.Reward")) << driver_->engine().lastLoadError();
        engine::Scene& scene = driver_->engine().activeScene();
        // The indicator is built by hand with a Balance text and an Icon child, and is handed to
        // the controller before the first frame is stepped.
        gold_ = scene.createRoot("GoldIndicator");
        gold_->createChild("Balance")->addComponent<engine::Text>();
        gold_->createChild("Icon");
        indicator_ = gold_->addComponent<CurrencyController>();
        ui_ = scene.createRoot("GameSetup")->addComponent<RecordingUI>();
        ui_->goldIndicator = gold_;
        // Fixed seeds make the drawn rewards repeat from run to run. The tests still compare with
        // rewardQuant and not with a fixed amount.
        ui_->rnd.seed(7);
        GameModel::rnd.seed(11);
        // The controller's first frame (its first HUD redraw) is behind it, as in a running game.
        driver_->advanceFrames(1);
    }
    void TearDown() override {
        // The driver goes before the base teardown. gold_, indicator_ and ui_ are plain pointers
        // into its scene and must not be used after this.
        driver_.reset();
        GameTest::TearDown();
    }

    Prefs& prefs() { return *GameModel::gamePrefs; }
    Scores& local() { return GameModel::gameScores->local; }
    double now() const { return engine::Time::time(); }

    // A finished board of `words` words whose gold was paid at completion.
    void finishBoard(int32_t words, int32_t gamesPlayed) {
        // Call this before startSequence(), which reads these totals. With 10 words the word total
        // is 510 and the gold 110, so the count-up starts from 500 and the gold before the board
        // was 100.
        local().tgp = gamesPlayed;
        local().twf = 500 + words;
        GameModel::myGold = 100 + words;
    }

    // Steps the sequence for `seconds`, noting when each state was entered and every words-counter
    // value shown.
    void run(double seconds) {
        // The loop stops at the first frame at or past the end, so a run can overshoot by up to
        // one frame. The timeline checks allow 0.05 s, which is five frames.
        const double end = now() + seconds;
        while (now() < end) {
            driver_->advanceFrames(1);
            // The state is sampled once after each frame, so one that is entered and left within a
            // single frame is not seen. Entering a state again overwrites its earlier time.
            if (ui_->curState != lastState_) {
                lastState_ = ui_->curState;
                entered_[lastState_] = now() - start_;
            }
            const std::string shown = wordsValue();
            // An empty text is remembered but not listed. If the counter vanishes and comes back
            // with the same number, that number is listed a second time.
            if (shown != lastWords_) {
                lastWords_ = shown;
                if (!shown.empty()) counts_.push_back(shown);
            }
            // A card stays up for many frames. The insert succeeds just the first time a serial
            // number turns up, so one card gives one name and one time.
            if (ui_->currentRGO && cardsSeen_.insert(ui_->currentRGO->serial()).second) {
                cards_.push_back(ui_->currentRGO->name());
                cardTimes_.push_back(now() - start_);
            }
            // Latched, because the sequence clears inChest again before a test gets to look at it.
            if (GameModel::inChest) chestSeen_ = true;
        }
    }
    void startSequence(int32_t words) {
        start_ = now();
        ui_->externalShowWordCountUpdate(words);
        // The call above may already have changed the state. It is noted at time 0 here, since
        // run() records changes of state and would miss the first one.
        lastState_ = ui_->curState;
        entered_[lastState_] = 0;
    }
    std::string wordsValue() const {
        engine::GameObject* v = driver_->engine().findGlobal("WordsValue");
        // Before the counter exists this gives an empty text, which run() leaves out of counts_.
        return v ? v->getComponent<engine::Text>()->text : "";
    }
    std::string counterText() const {
        engine::GameObject* bar = driver_->engine().findGlobal("ProgressBar");
        // Needs the progress bar in the scene. Unlike wordsValue(), nothing here covers a missing
        // object.
        return bar->find("Counter")->getComponent<engine::Text>()->text;
    }
    bool entered(int32_t state) const { return entered_.count(state) != 0; }

    static constexpr float kFrame = 0.01f;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::GameObject* gold_ = nullptr;
    CurrencyController* indicator_ = nullptr;
    RecordingUI* ui_ = nullptr;
    double start_ = 0;
    int32_t lastState_ = -1;
    std::map<int32_t, double> entered_;
    std::string lastWords_;
    std::vector<std::string> counts_;
    std::set<uint64_t> cardsSeen_;
    std::vector<std::string> cards_;
    std::vector<double> cardTimes_;
    bool chestSeen_ = false;
};

TEST_F(RewardSequenceTest, LevelBoardWithChestFollowsTheTimelineToTheMosaic) {
    // Four games played is a multiple of four, so the bar is full and a chest follows. Sixteen
    // seconds is enough for the whole way to the mosaic.
    finishBoard(10, 4);  // slot 1 of the eight-slot table: gold
    prefs().wcr = -1;
    startSequence(10);
    run(16.0);
    // The times build on each other: the chest state comes 1.8 s after the progress bar, and the
    // card 1.25 s after the chest state.
    EXPECT_NEAR(entered_.at(UIController::UI_IN_PROGRESSUPDATE), 3.334, 0.05);
    EXPECT_NEAR(entered_.at(UIController::UI_IN_REWARDCHEST), 5.134, 0.05);
    ASSERT_EQ(cards_, std::vector<std::string>{"Gold"});
    EXPECT_NEAR(cardTimes_[0], 6.384, 0.05);
    EXPECT_EQ(counterText(), "0/4") << "the bar empties after the chest";
    EXPECT_FALSE(GameModel::inChest);
    EXPECT_TRUE(chestSeen_);
    EXPECT_EQ(ui_->handovers, std::vector<std::string>{"mosaic+piece"});
    // The marker started at -1, the mosaic step still owed, and is 0 once the handover has settled
    // it.
    EXPECT_EQ(prefs().wcr, 0);
    // The card's gold was credited on presentation and flew into the indicator.
    EXPECT_EQ(GameModel::myGold, 110 + ui_->rewardQuant);
    EXPECT_EQ(indicator_->lastBalance, GameModel::myGold);
    // The bar's brightness is back at the skin's resting value after the chest.
    auto* fill = driver_->engine().findGlobal("Fill")->getComponent<engine::Image>();
    EXPECT_NEAR(fill->material.getFloat("Brightness"), 0.2f, 1e-4);
    // The fill has to agree with the "0/4" of the counter text.
    EXPECT_NEAR(fill->material.getFloat("Progress"), 0.0f, 1e-4);
}

// Up to a point the counter goes by ones, and beyond it takes bigger steps. For 10 words the total
// is 510 and it shows 501 to 510. For 20 words the total is 520 and it shows 501, 503 and so on to
// 517, then jumps by three to land on 520 exactly.
TEST_F(RewardSequenceTest, CountUpShowsAtMostFourteenValuesEndingOnTheTotal) {
    struct Case {
        int32_t words;
        std::vector<int> offsets;  // from twf
    };
    const Case cases[] = {
        {10, {-9, -8, -7, -6, -5, -4, -3, -2, -1, 0}},
        {20, {-19, -17, -15, -13, -11, -9, -7, -5, -3, 0}},
    };
    for (const Case& c : cases) {
        counts_.clear();
        lastWords_.clear();
        finishBoard(c.words, 5);
        // The text left by the previous case counts as already seen, or it would show up as the
        // first value of this one.
        lastWords_ = wordsValue();
        startSequence(c.words);
        // The progress bar takes over at about 3.3 s, so the count-up has ended within these three
        // seconds.
        run(3.0);
        std::vector<std::string> expected;
        for (int o : c.offsets) expected.push_back(std::to_string(local().twf + o));
        EXPECT_EQ(counts_, expected) << c.words << " words";
        // Lets the later steps play on before the next case restarts the sequence. Five games
        // played brings no chest, so this is shorter than a full chest run.
        run(4.0);
    }
}

// A normal level shows the bar, and gets a chest too when the games played divide by four: 8 does,
// 5 and 6 do not. Daily and tournament boards skip both, even at 8 played. Switching the mosaic
// off sends a level straight to the main screen, but a tournament still hands over to the mosaic.
TEST_F(RewardSequenceTest, BoardKindDecidesBarChestAndHandover) {
    struct Case {
        const char* name;
        int32_t gamesPlayed;
        bool daily, tournament, mosaicOff;
        bool bar, chest;
        std::vector<std::string> handovers;
        int32_t endState;
    };
    const Case cases[] = {
        {"level, 5 played",
         5,
         false,
         false,
         false,
         true,
         false,
         {"mosaic+piece"},
         UIController::UI_IN_MOSAIC},
        {"level, 8 played", 8, false, false, false, true, true, {"mosaic+piece"}, UIController::UI_IN_MOSAIC},
        {"level, mosaic off", 6, false, false, true, true, false, {}, UIController::UI_IN_MAIN},
        {"daily, 8 played",
         8,
         true,
         false,
         false,
         false,
         false,
         {"daily+complete"},
         UIController::UI_IN_DAILYPROGRESS},
        {"tournament, 8 played, mosaic off",
         8,
         false,
         true,
         true,
         false,
         false,
         {"mosaic+piece"},
         UIController::UI_IN_MOSAIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's records carry over between cases, so those checked below are cleared
        // first.
        entered_.clear();
        chestSeen_ = false;
        ui_->handovers.clear();
        prefs().mSus = c.mosaicOff;
        // These flags live in GameModel and not in the fixture, so each case sets both, including
        // the false ones.
        GameModel::playingDaily = c.daily;
        GameModel::inTournament = c.tournament;
        finishBoard(12, c.gamesPlayed);
        startSequence(12);
        run(16.0);
        EXPECT_EQ(entered(UIController::UI_IN_PROGRESSUPDATE), c.bar);
        EXPECT_EQ(chestSeen_, c.chest);
        EXPECT_EQ(ui_->handovers, c.handovers);
        EXPECT_EQ(ui_->curState, c.endState);
    }
}

// The series gold is already in myGold when the sequence starts, but the first fly-in must leave
// it out. Here myGold is 110 + 50 = 160 and the indicator stops at 110.
TEST_F(RewardSequenceTest, DailyGoldFlyInStopsShortOfTheSeriesGold) {
    GameModel::playingDaily = true;
    finishBoard(10, 9);
    GameModel::playboardGameReward = 50;
    GameModel::myGold += 50;
    startSequence(10);
    run(3.0);
    EXPECT_EQ(indicator_->lastBalance, GameModel::myGold - 50);
}

// A chest comes every fourth game and the expected codes follow g / 4, wrapped at nine slots with
// landmarks and at eight without. Game 36 gives 9, which wraps to slot 0 with landmarks. Game 32
// gives 8, the last slot with landmarks (207) but slot 0 without them (206).
TEST_F(RewardSequenceTest, ChestTableBySlotLandmarksAndMosaic) {
    struct Case {
        int32_t gamesPlayed;
        bool landmarks, mosaicOff;
        std::set<int32_t> codes;
    };
    const Case cases[] = {
        {36, true, false, {206}},  // slot 0 while g <= 50
        {4, true, false, {31}},    // slot 1
        {8, true, false, {201}},
        {12, true, false, {204}},
        {16, true, false, {203}},
        {20, true, false, {202}},
        {24, true, false, {205}},
        {28, true, false, {31}},  // slot 7 with no landmark that can grow pays gold
        {32, true, false, {207}},
        {32, false, false, {206}},
        {28, false, false, {207}},
        {24, false, false, {205}},
        // Without the mosaic no chest gives a mosaic item.
        {36, true, true, {31, 201, 202, 203, 204}},
        {32, true, true, {31, 201, 202, 203, 204}},
        {28, false, true, {31, 201, 202, 203, 204}},
    };
    for (const Case& c : cases) {
        prefs().lmksOn = c.landmarks;
        prefs().mSus = c.mosaicOff;
        local().tgp = c.gamesPlayed;
        // Part of the choice can be random, so the draw is repeated and no draw may leave the
        // allowed set. The test does not ask that each allowed code turns up.
        for (int draw = 0; draw < 40; ++draw) {
            ui_->chooseChestReward(c.gamesPlayed);
            EXPECT_EQ(c.codes.count(ui_->rewardType), 1u)
                << "g " << c.gamesPlayed << " landmarks " << c.landmarks << " mosaic off " << c.mosaicOff
                << " gave " << ui_->rewardType;
            EXPECT_GT(ui_->rewardQuant, 0);
        }
    }
}

TEST_F(RewardSequenceTest, ItemCardIsSavedWhileItShowsAndNothingIsPaidTwice) {
    // An interrupted level: the game flow moved the marker to the mosaic step before the sequence.
    finishBoard(10, 8);  // slot 2: Bulb
    prefs().wcr = -1;
    prefs().wcrMd = 0;
    // The marker goes to disk before the sequence starts, so the loads below find a file that
    // already says the mosaic step is owed.
    GameModel::SavePrefs(true, true);
    const int16_t before = prefs().nItems[0];
    // The cuts fall between the known times: 2.0 is before the bar at 3.334, 4.0 is before the
    // chest at 5.134, and 7.0 is after the card at 6.384.
    const double cut[] = {2.0, 4.0, 7.0};  // count-up, progress bar, card on show
    startSequence(10);
    for (double t : cut) {
        // Runs just the time still missing up to the cut, so frame overshoot does not add up.
        run(t - (now() - start_));
        // The live record is copied aside because loading puts the file's content in its place. It
        // is put back afterwards, so the sequence goes on with whatever it had not saved yet.
        auto saved = std::make_shared<Prefs>(prefs());
        GameModel::LoadPrefs();
        Prefs onDisk = *GameModel::gamePrefs;
        GameModel::gamePrefs = saved;
        EXPECT_EQ(onDisk.wcr, -1) << "at " << t << " s only the mosaic step is left to replay";
        if (t >= 7.0) {
            ASSERT_EQ(cards_, std::vector<std::string>{"Item"});
            EXPECT_EQ(onDisk.nItems[0], before + ui_->rewardQuant)
                << "the item reached the save file at once";
        }
    }
    // The item count at 7 s, already including the reward. It must be the same after the replay.
    const int16_t paid = prefs().nItems[0];
    // The replay of a pending mosaic step completes the rewards without a second chest.
    ui_->rewardsComplete(0.25f);
    run(1.0);
    EXPECT_EQ(prefs().nItems[0], paid);
    EXPECT_EQ(prefs().wcr, 0);
}

TEST_F(RewardSequenceTest, HeldFingerDoesNotCountAndTapDismissesTheCard) {
    finishBoard(10, 4);
    startSequence(10);
    run(6.5);
    ASSERT_NE(ui_->currentRGO, nullptr);
    // The card came up at about 6.4 s and cannot be dismissed yet. The finger goes down now and
    // stays down while dismissal becomes possible, about 0.7 s later.
    engine::Input::injectTouch(3, {10, 10}, engine::TouchPhase::Began);
    run(0.7);
    EXPECT_TRUE(ui_->enableDismiss);
    EXPECT_EQ(ui_->curTouches.count(3), 1u) << "a finger down when the card became dismissible is ignored";
    ui_->dismissReward();
    EXPECT_EQ(ui_->currentRGO, nullptr);
    EXPECT_FALSE(ui_->enableDismiss);
    // Drops the injected finger, so it does not stay down for the rest of the sequence.
    engine::Input::reset();
    run(2.0);
    EXPECT_EQ(ui_->rewardIdx, 1);
    EXPECT_EQ(counterText(), "0/4") << "the chest closed 0.5 s after the dismissal";
}

TEST_F(RewardSequenceTest, UnknownRewardCodeDoesNotStallTheChest) {
    finishBoard(10, 4);
    startSequence(10);
    // At 5.5 s the chest state has begun but the card, due at about 6.4 s, is not up. The code can
    // therefore be overwritten after the choice and before it is presented.
    run(5.5);
    ui_->rewardType = 999;
    run(12.0);
    EXPECT_TRUE(cards_.empty());
    EXPECT_EQ(ui_->handovers, std::vector<std::string>{"mosaic+piece"});
}

// The whole level end in the shipped main scene: completion to the mosaic.
class RewardMainSceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        // The worker is shared by the whole process, so this setting would outlast the test if
        // TearDown() did not take it back.
        engine::Worker::shared().setInline(true);
        GameModel::InitGameModel();
        // Fresh records are put in after InitGameModel(), so the test starts from defaults
        // whatever that call left there.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
        driver_ = std::make_unique<engine::HeadlessDriver>(0.02f);
        driver_->setWaitForBackground(true);
    }
    void TearDown() override {
        driver_.reset();
        engine::Worker::shared().setInline(false);
        GameTest::TearDown();
    }
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

TEST_F(RewardMainSceneTest, SolvedFourthLevelRunsCountUpGoldBarAndChestToTheMosaic) {
    // Four games played with landmarks off is slot 1 of the chest table, which pays gold. That
    // lets the loop below spot the payment by the balance alone.
    GameModel::gameScores->local.tgp = 4;
    GameModel::gameScores->local.twf = 40;
    GameModel::gamePrefs->lmksOn = false;
    // A positive marker is the word count of a level whose chest is still owed. It has to drop
    // once the chest has paid.
    GameModel::gamePrefs->wcr = 10;
    ASSERT_TRUE(driver_->engine().loadSceneNow("Setup_Main")) << driver_->engine().lastLoadError();
    auto* setup = driver_->engine().findGlobal("GameSetup")->getComponent<GameSetupController>();
    driver_->advanceFrames(3);
    // Set after the scene's first frames, as the baseline. The loop reads a balance above 200 as
    // the chest having paid.
    GameModel::myGold = 200;
    setup->crosswordPuzzleComplete(10);
    EXPECT_EQ(GameModel::gamePrefs->wcr, 10) << "the chest is still owed";
    std::set<int32_t> states;
    bool chest = false;
    int32_t markerBeforeCard = 0;
    // A thousand frames of 0.02 s are 20 s, a limit that ends the test if the mosaic is not
    // reached.
    for (int i = 0; i < 1000 && GameModel::theUIState != UIController::UI_IN_MOSAIC; ++i) {
        // Read before the frame is stepped, so it keeps the marker's last value before the gold
        // arrived.
        if (GameModel::myGold == 200) markerBeforeCard = GameModel::gamePrefs->wcr;
        driver_->advanceFrames(1);
        states.insert(GameModel::theUIState);
        chest = chest || GameModel::inChest;
        // Payment and marker must change within the same frame. If the marker lagged behind, an
        // interruption in between would pay the chest again on the next start.
        if (GameModel::myGold > 200 && GameModel::gamePrefs->wcr > 0)
            ADD_FAILURE() << "the chest is paid but still owed";
    }
    EXPECT_EQ(markerBeforeCard, 10) << "owed until the card credits it";
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_MOSAIC);
    EXPECT_TRUE(states.count(UIController::UI_IN_WORDSCOUNT));
    EXPECT_TRUE(states.count(UIController::UI_IN_PROGRESSUPDATE));
    EXPECT_TRUE(states.count(UIController::UI_IN_REWARDCHEST));
    EXPECT_TRUE(chest);
    EXPECT_EQ(GameModel::gamePrefs->wcr, 0);
    // The counter ends on the stored total of 40. The ten words are part of it and are not added
    // again.
    EXPECT_EQ(driver_->engine().findGlobal("WordsValue")->getComponent<engine::Text>()->text, "40");
    EXPECT_GT(GameModel::myGold, 200) << "the chest's gold";
}

}  // namespace
