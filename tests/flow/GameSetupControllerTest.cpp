// The next-board build machine on the frame clock, the board hand-over, the best-candidate rule, the play
// request's branches and the word-pack rounds.
#include <gtest/gtest.h>

#include "content/Tournaments.h"
#include "content/WordLibrary.h"
#include "flow/GameSetupController.h"
#include "onboarding/OnboardingController.h"
#include "platform/AssetDelivery.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessCommerce.h"
#include "platform/headless/HeadlessDriver.h"
#include "puzzle/Playboard.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/UIController.h"

namespace {

// The interface as the game flow sees it, recording what it was asked to open.
struct RecordingUI : UIController {
    // Filled in call order. Tests look either at the last entry or at the whole list, so an
    // unexpected opening also shows.
    std::vector<std::string> calls;
    // Unlike the other recorded calls, this one goes on to the real method, so the interface does
    // leave the main screen. Tests that request play again afterwards must bring it back first.
    void externalPlayCrossword() override {
        calls.push_back("crossword");
        UIController::externalPlayCrossword();
    }
    void externalShowDailyProgressPane(bool complete) override {
        calls.push_back(complete ? "daily complete" : "daily");
    }
    void externalShowTournamentInfo() override { calls.push_back("tournament info"); }
    void externalPresentMosaic(bool) override { calls.push_back("mosaic"); }
    void hitButtonForced(const std::string& name) override { calls.push_back("button " + name); }
    void externalShowWordCountUpdate(int32_t words) override {
        calls.push_back("words " + std::to_string(words));
    }
    // The fixture puts the interface on the main screen itself, or keeps it off.
    void initializeInterface() override {}
    // No skin art is delivered here: a skin change (and its fallback) is the skin tests' business,
    // and its "back" from an open board would land in whichever frame the failed load reports.
    void setSkin() override {}
};

// Tests here run on the frame clock: a frame is 0.05 s, so 20 frames make one second of game time.
// The interface and controller pointers are set by start() and belong to the active scene, so a
// new scene makes them invalid until start() is called again.
class GameSetupTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::MainThread::clear();
        engine::Time::reset();
        // Worker jobs run on the calling thread, which ties the progress of a build to the number
        // of frames and not to thread timing. The worker is shared, so TearDown has to switch this
        // off again.
        engine::Worker::shared().setInline(true);
        GameModel::InitGameModel();
        // The model is initialised first and gets fresh records afterwards, so each test starts
        // from the default player.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::loadWordFreq();
        // The library is empty where no spelling list is installed, which is why the tests that
        // need real boards skip themselves in that case.
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        driver_->setWaitForBackground(true);
        driver_->engine().setScene(std::make_unique<engine::Scene>("Main"));
    }
    void TearDown() override {
        // Destroy the scene before the worker leaves inline mode and the queue is cleared, so no
        // controller is left to start work or receive any.
        driver_.reset();
        engine::Worker::shared().setInline(false);
        engine::MainThread::clear();
        GameTest::TearDown();
    }

    // The main scene's two controllers; the interface is on the main screen unless told otherwise.
    GameSetupController& start(bool mainScreen = true) {
        auto* root = driver_->engine().activeScene().createRoot("Setup");
        ui_ = root->addComponent<RecordingUI>();
        // The interface is on its screen before the setup controller is added, so the controller
        // never sees it on the way there.
        if (mainScreen) ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
        setup_ = root->addComponent<GameSetupController>();
        setup_->theUIController = ui_;
        // The first frame lets the controller start up, so its interface pointer must be set
        // before this. Tests that need special records have to change them before calling start().
        driver_->advanceFrames(1);
        return *setup_;
    }
    // Frames until the build machine is idle again with a board built ahead (at most `limit` frames).
    bool runUntilBuilt(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            driver_->advanceFrames(1);
            // States 3 and 4 both count as idle. The board must be there as well, because the
            // machine is also idle before it has built anything.
            if ((setup_->buildState == 3 || setup_->buildState == 4) && !GameModel::nextPlayboard.empty())
                return true;
        }
        return false;
    }
    Prefs& prefs() { return *GameModel::gamePrefs; }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    RecordingUI* ui_ = nullptr;
    GameSetupController* setup_ = nullptr;
};

TEST_F(GameSetupTest, BestCandidateWeighsWordsAgainstScore) {
    using testboards::scored;
    // scored() takes the word count, then the score, where lower is better. Going from 3 words at
    // 6 to 4 words at 8 costs exactly 2 points for one word and is accepted. Going from 4 at 8
    // down to 2 words needs more than 2 x 2.5 = 5 points less, so a score of 3 is refused and 2.9
    // accepted. A damaged board counts as one without words, and -1 means that nothing could be
    // chosen.
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        int32_t chosen;
    } cases[] = {
        {"more words win within 2 points a word", {scored(3, 6), scored(4, 8)}, 1},
        {"fewer words need 2.5 points less a word", {scored(3, 6), scored(4, 8), scored(2, 3)}, 1},
        {"fewer words far cheaper win", {scored(4, 8), scored(2, 2.9f)}, 1},
        {"the same count with an equal score replaces", {scored(3, 5), scored(3, 5)}, 1},
        {"the same count with a higher score does not", {scored(3, 5), scored(3, 5.5f)}, 0},
        {"boards without words never win", {scored(0, 0), scored(2, 40)}, 1},
        {"nothing with a word", {scored(0, 0), "damaged"}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSetupController::bestCandidate(c.candidates), c.chosen) << c.what;
}

TEST_F(GameSetupTest, BatchSizeDifficultyAndCandidateCount) {
    GameSetupController setup;
    const std::pair<int32_t, int32_t> difficulty[] = {{16, 3}, {20, 2}, {30, 2}, {40, 3},
                                                      {12, 1}, {13, 1}, {14, 1}};
    // batchDifficulty takes the number of games finished, which is one less than the level number
    // in the table.
    for (auto [number, diff] : difficulty)
        EXPECT_EQ(GameSetupController::batchDifficulty(number - 1, false), diff) << "level number " << number;
    // The same 39 games give difficulty 3 for a normal level 40 but 1 for a daily puzzle.
    EXPECT_EQ(GameSetupController::batchDifficulty(39, true), 1);

    // Larger boards get fewer candidates: in each of these rows the size and the number of boards
    // add up to 16, as in 7 + 9 or 10 + 6. A daily board is larger than the normal one at the same
    // game count.
    struct Case {
        int32_t games;
        bool daily;
        int32_t size, boards;
    } cases[] = {{0, true, 7, 9}, {79, true, 11, 5}, {0, false, 4, 12}, {79, false, 10, 6}};
    for (const Case& c : cases) {
        GameModel::gameScores->local.tgp = c.games;
        setup.setupPuzzleBuild(c.daily);
        EXPECT_EQ(setup.buildSize, c.size) << c.games << (c.daily ? " daily" : "");
        EXPECT_EQ(setup.buildBoards, c.boards) << c.games << (c.daily ? " daily" : "");
        // Setting up a build always returns the machine to its first state and asks for a new word
        // list, so a batch already under way is replaced.
        EXPECT_EQ(setup.buildState, 0);
        EXPECT_TRUE(setup.buildRebuildWL);
    }
}

TEST_F(GameSetupTest, NewPlayerStartsTheFirstGameThenABoardIsBuiltAheadAndHandedOver) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    // Fresh preferences already contain a board, which is what a new player gets for the first
    // game.
    const std::string starter = prefs().pbrd;
    GameSetupController& setup = start();
    driver_->advanceFrames(1);
    EXPECT_EQ(setup.buildState, 4) << "the first game starts by itself on the main screen";
    EXPECT_TRUE(GameModel::goingToPlay);
    driver_->advanceFrames(3);
    EXPECT_EQ(ui_->calls, (std::vector<std::string>{"crossword"}));

    ASSERT_TRUE(runUntilBuilt());
    // The new board must not overwrite the stored one, as the player is still on it.
    EXPECT_EQ(prefs().pbrd, starter) << "the board built ahead waits in memory";
    Playboard next;
    ASSERT_TRUE(next.unBundlePlayboard(GameModel::nextPlayboard));
    EXPECT_EQ(next.sX, 4) << "the second level's size";
    EXPECT_GT(next.tWords, 0);

    // The level is done: within one critical-loop run the board goes into play and its words are used.
    const std::string built = GameModel::nextPlayboard;
    prefs().pDone = true;
    driver_->advanceFrames(4);
    EXPECT_EQ(prefs().pbrd, built);
    driver_->advanceFrames(4);
    EXPECT_FALSE(prefs().pDone);
    // Used word ids are stored with a dash on both sides, so the search for one id cannot match
    // inside a longer one.
    EXPECT_NE(prefs().whst.find("-" + std::to_string(next.playWords[0].id) + "-"), std::string::npos);
    // Handing over the board leaves nothing waiting, so the machine starts again at once; by now
    // it may be in either of its first two states.
    EXPECT_EQ(setup.buildState == 0 || setup.buildState == 1, true) << "the next board is being built";

    setup.crosswordPuzzleComplete(3);
    EXPECT_EQ(ui_->calls.back(), "words 3");
    EXPECT_EQ(prefs().wcr, -1);
}

TEST_F(GameSetupTest, TheFirstGameTakesWhicheverBannerIsShowingAway) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    auto& ads = static_cast<engine::HeadlessAds&>(engine::Services::ads());
    struct Case {
        int32_t showing;
        bool networkBannerShown, houseBannerActive;
    };
    // Value 1 means the network banner is up and must be hidden; 2 means the house banner is and
    // must be deactivated. In each row the other banner stays as it was, which shows that only the
    // one in use is touched.
    for (const Case c : {Case{1, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.showing);
        // Each row gets a new scene, so the controllers of the previous row are gone and cannot
        // react to the banner or the screen change.
        driver_->engine().setScene(std::make_unique<engine::Scene>("Main"));
        engine::GameObject* house = driver_->engine().activeScene().createRoot("HouseBanner");
        // Off the main screen the first game does not start yet, which leaves time to put a banner
        // up.
        GameSetupController& setup = start(false);
        setup.repBannerAd = house;
        // Keeps the loops (and the batch they would start) out of the way.
        setup.lastCEL = setup.lastEL = 1e9f;
        ads.loadBanner("unit", 320, {});
        // The load finishes over the following frames, and showing the banner only works once it
        // is loaded.
        driver_->advanceFrames(2);
        ads.showBanner();
        ASSERT_TRUE(ads.bannerShown());
        // A banner is up when the main screen comes and the first game starts by itself.
        GameModel::bannerAdShowing = c.showing;
        ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
        driver_->advanceFrames(1);
        ASSERT_EQ(setup.buildState, 4) << "the first game started";
        EXPECT_EQ(GameModel::bannerAdShowing, 0);
        EXPECT_EQ(ads.bannerShown(), c.networkBannerShown);
        EXPECT_EQ(house->activeSelf(), c.houseBannerActive);
    }
}

TEST_F(GameSetupTest, StartupBuildsWhenTheStoredBoardIsFinishedAndRebuildsOnASkillChange) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    // With three games finished this is no longer a new player, so the first-game start stays out
    // of it.
    GameModel::gameScores->local.tgp = 3;
    nlohmann::json solved = nlohmann::json::parse(prefs().pbrd);
    // Mark each word on the stored board as found, so that startup takes the board for a finished
    // one.
    for (auto& w : solved["playWords"]) w["f"] = 1;
    prefs().pbrd = solved.dump();
    engine::LogCapture log;
    GameSetupController& setup = start(false);
    EXPECT_TRUE(log.contains("Looks like current game is already finished."));
    EXPECT_TRUE(prefs().pDone);
    ASSERT_TRUE(runUntilBuilt());
    driver_->advanceFrames(4);
    EXPECT_NE(prefs().pbrd, solved.dump()) << "the new board went into play as soon as it was built";
    EXPECT_FALSE(prefs().pDone);

    // The first board built went straight into play, so a second one has to be built before there
    // is one waiting whose tier can be compared.
    ASSERT_TRUE(runUntilBuilt());
    const int32_t tier = GameModel::nextPlayboardTier;
    // The waiting board was built for the old skill. Raising the skill to 2 makes it unsuitable,
    // and the wanted tier moves up by the same 2.
    prefs().skill = 2;
    driver_->advanceFrames(4);
    EXPECT_NE(setup.buildState, 3) << "a new skill tier starts a new batch";
    EXPECT_EQ(GameModel::nextPlayboardTier, tier + 2);
}

TEST_F(GameSetupTest, NoBatchOrHandOverWhileALoginRunsAndNoBatchDuringAWordPackLoad) {
    // An unfinished level leaves the machine idle after startup, so any later change of state
    // comes from the steps below.
    prefs().pDone = false;
    GameSetupController& setup = start(false);
    ASSERT_EQ(setup.buildState, 3);
    GameModel::authenticating = true;
    // A waiting board and a finished level are all a hand-over needs, so only the login holds it
    // back here.
    GameModel::nextPlayboard = testboards::board({1, 2, 3});
    prefs().pDone = true;
    driver_->advanceFrames(10);
    EXPECT_EQ(prefs().pDone, true) << "nothing is handed over during a login";
    GameModel::authenticating = false;
    GameModel::loadingWordLibrary = true;
    // With no board waiting a batch is due, and only the library load stands in its way.
    GameModel::nextPlayboard.clear();
    driver_->advanceFrames(10);
    EXPECT_EQ(setup.buildState, 3) << "the generator must not enumerate a library that is being merged";
    GameModel::loadingWordLibrary = false;
    // Four frames are enough for the critical loop to come round once and start the batch that was
    // held back.
    driver_->advanceFrames(4);
    EXPECT_NE(setup.buildState, 3);
}

size_t countLines(const engine::LogCapture& log, std::string_view text) {
    size_t n = 0;
    // The comparison yields 0 or 1, so a line counts once even if the text occurs in it twice.
    for (const auto& line : log.lines()) n += line.text.find(text) != std::string::npos;
    return n;
}

TEST_F(GameSetupTest, EmptyBatchesAreRetriedABoundedNumberOfTimesThenFallBack) {
    if (testlib::syntheticLibrary().words.empty()) GTEST_SKIP() << "no spelling list installed";
    struct Case {
        const char* what;
        WordLibrary library;
        bool fromLibrary;  // the board handed on is built from the library, not the fixed fallback
    };
    WordLibrary shortWords;
    // Words of at most five letters fill small boards but not the 10 x 10 ones asked for below.
    for (const auto& [id, w] : testlib::syntheticLibrary().words)
        if (w.word.size() <= 5) shortWords.words.emplace(id, w);
    const Case cases[] = {
        {"a library of 3- to 5-letter words fills a smaller board", shortWords, true},
        {"an empty library hands on the first fixed board", WordLibrary{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(c.library);
        // This and the stored board below are both emptied, so that either one becoming non-empty
        // signals a hand-over.
        GameModel::nextPlayboard.clear();
        // A level-85 player: 10 x 10 boards, which 5-letter words cannot fill.
        GameModel::gameScores->local.tgp = 85;
        prefs().pbrd.clear();
        engine::LogCapture log;
        driver_->engine().setScene(std::make_unique<engine::Scene>("Main"));
        GameSetupController& setup = start(false);
        // Until the first board is handed on (the critical loop may move it into play at once).
        int frames = 0;
        // The limit of 3000 frames is 150 seconds of game time; it turns a machine that retries
        // forever into a failure instead of a hang.
        while (frames < 3000 && GameModel::nextPlayboard.empty() && prefs().pbrd.empty()) {
            driver_->advanceFrames(1);
            ++frames;
        }
        ASSERT_LT(frames, 3000) << "no board was ever handed on";
        EXPECT_NE(setup.buildState, 2);
        // Each failed batch logs this line once, so the count is the number of tries.
        const size_t exceptions = countLines(log, "Puzzle board build exception.");
        EXPECT_GT(exceptions, 0u);
        // Three tries at each size from 10 down to 4 at most.
        EXPECT_LE(exceptions, 3u * 7u);
        Playboard board;
        ASSERT_TRUE(board.unBundlePlayboard(GameModel::nextPlayboard.empty() ? prefs().pbrd
                                                                             : GameModel::nextPlayboard));
        EXPECT_FALSE(board.playWords.empty()) << "the board handed on can be played";
        // The words of a board built from the library have ids found in it. With the empty library
        // no id can be found, which identifies the fixed fallback board.
        for (const PlayWord& w : board.playWords)
            EXPECT_EQ(GameModel::theWordLibrary->words.count(w.id) == 1, c.fromLibrary) << w.w;
        if (c.fromLibrary) {
            // The size must have come down from the 10 that this level asks for.
            EXPECT_LT(board.sX, 10);
            EXPECT_TRUE(log.contains("trying size"));
        }
    }
}

TEST_F(GameSetupTest, PlayRequestBranches) {
    GameSetupController& setup = start(false);
    setup.buildState = 9;  // keep the first-game start out of the way

    // Not on the main screen: reported, nothing opens.
    ui_->moveToUIState(UIController::UI_IN_STORE, 0, false);
    GameModel::runningOB = true;
    GameModel::inOBState = GameModel::OB_STORE;
    // Onboarding began 12 seconds ago by the test clock. The report below joins the running flag,
    // the state name and this age into 1-OB_STORE-12.
    OnboardingController::lastOBStart = GameModel::timestamp() - 12;
    setup.playGame(0);
    ASSERT_FALSE(analytics().events().empty());
    EXPECT_EQ(analytics().events().back().name, "play_fail");
    EXPECT_EQ(analytics().events().back().text("condition"), "0,-1,UI_IN_STORE,1-OB_STORE-12,0");
    EXPECT_FALSE(GameModel::goingToPlay);

    // A second request half a second later is dropped without a report.
    driver_->advanceFrames(10);
    ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
    GameModel::runningOB = false;
    const size_t reports = analytics().events().size();
    setup.playGame(0);
    EXPECT_EQ(analytics().events().size(), reports);
    EXPECT_FALSE(GameModel::goingToPlay);

    // Today's daily puzzle already solved: the calendar.
    driver_->advanceFrames(12);
    prefs().dpFlg = 3;
    setup.playGame(1);
    EXPECT_EQ(ui_->calls.back(), "daily");
    EXPECT_FALSE(GameModel::goingToPlay);

    // A tournament whose boards are all played with its mosaic unsolved: the tournament mosaic.
    Tournament t;
    t.id = 4;
    t.tstart = "2024-12-31 00:00:00";
    t.tend = "2025-01-03 00:00:00";
    // With a single board, a board index of 1 is already past the end, so every board counts as
    // played.
    t.pbrds = {testboards::board({1, 2, 3})};
    t.lb = "T4";
    GameModel::theTournaments = std::make_shared<Tournaments>();
    // The list holds a copy of t, so the later changes of dates have to go through tourns[0].
    GameModel::theTournaments->tourns.push_back(t);
    prefs().tID = 4;
    prefs().tBIdx = 1;
    prefs().mShow = 2;
    driver_->advanceFrames(21);
    setup.playGame(2);
    EXPECT_EQ(ui_->calls.back(), "mosaic");
    // Presenting the mosaic uses up the stored value, so it is not presented again because of it.
    EXPECT_EQ(prefs().mShow, 0);
    EXPECT_TRUE(GameModel::inTournament);
    EXPECT_FALSE(GameModel::goingToPlay);

    // A tournament not yet running: its info pane; one that ended: the leaderboard.
    GameModel::theTournaments->tourns[0].tstart = "2025-01-02 00:00:00";
    driver_->advanceFrames(21);
    setup.playGame(2);
    EXPECT_EQ(ui_->calls.back(), "tournament info");
    GameModel::theTournaments->tourns[0].tstart = "2024-12-20 00:00:00";
    // The end now lies twelve hours before the test clock.
    GameModel::theTournaments->tourns[0].tend = "2024-12-31 12:00:00";
    driver_->advanceFrames(21);
    setup.playGame(2);
    EXPECT_EQ(ui_->calls.back(), "button leaderboard");

    // A daily puzzle: starts it once and opens the crossword screen; a second request waits.
    prefs().dpBrd = testboards::board({1, 2, 3});
    // The stored board carries today's day number and is new, so it can be opened without waiting
    // for a build.
    prefs().dpDay = GameModel::localDayNumber();
    prefs().dpFlg = 0;
    prefs().dpSlv = 6;
    GameModel::analyticsReady = true;
    driver_->advanceFrames(21);
    setup.playGame(1);
    EXPECT_TRUE(GameModel::goingToPlay);
    EXPECT_TRUE(GameModel::playingDaily);
    EXPECT_EQ(prefs().dpFlg, 1);
    EXPECT_EQ(analytics().events().back().name, "dp_started");
    driver_->advanceFrames(3);
    EXPECT_EQ(ui_->calls.back(), "crossword");
    // Capturing starts after the accepted request, so the log contains only what the second one
    // writes.
    engine::LogCapture log;
    driver_->advanceFrames(21);
    // The clock moves on by seven seconds without frames; the report gives this as the age of the
    // pending request, GTP-7.
    clock().set(kNow + 7);
    // Back out before the board counted as begun; a daily puzzle is left through its calendar.
    ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
    ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
    setup.playGame(1);
    EXPECT_TRUE(log.contains("Patience... Already hit play GTP-7"));
    EXPECT_EQ(analytics().events().back().text("condition"), "GTP-7");
}

TEST_F(GameSetupTest, APlayRequestWhileTheNextLevelIsBuildingWaitsAndShortensTheBatch) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    GameModel::gameScores->local.tgp = 40;
    prefs().pDone = true;  // the level is done and the next board not yet built
    GameSetupController& setup = start();
    // Start a fresh batch by hand, so the request is sure to arrive while the machine is in the
    // middle of one.
    setup.setupPuzzleBuild(false);
    driver_->advanceFrames(2);
    GameModel::analyticsReady = true;
    engine::LogCapture log;
    setup.playGame(0);
    driver_->advanceFrames(3);
    EXPECT_TRUE(log.contains("Play Delay - eliminating"));
    EXPECT_EQ(analytics().events().back().name, "play_delay");
    // The batch is cut to at most one board beyond those already built, so the player waits for
    // one more candidate and not for all the rest.
    EXPECT_LE(setup.buildBoards, setup.builtBoards + 1);
    // The request is kept but nothing opens yet, because the stored board is the finished one.
    EXPECT_TRUE(ui_->calls.empty());
    for (int i = 0; i < 200 && ui_->calls.empty(); ++i) driver_->advanceFrames(1);
    EXPECT_EQ(ui_->calls, (std::vector<std::string>{"crossword"})) << "opens once the board is in play";
    EXPECT_FALSE(prefs().pDone);
}

// The daily button pressed before today's board is there: nothing opens until the day loop has built
// it, then the crossword opens on today's board, begun.
struct DailyCase {
    const char* what;
    bool storedBoard;  // a board of an earlier day is stored
    int32_t daysAgo;   // the day it was built (none: the record's first day)
    int32_t flag;      // its state: 0 new, 1 started
};

// The base fixture is already a gtest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DailyRequestTest : public GameSetupTest, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyRequestTest, WaitsForTodaysBoardThenOpensIt) {
    if (GameModel::theWordLibrary->words.empty()) GTEST_SKIP() << "no spelling list installed";
    const DailyCase& c = GetParam();
    // Twelve games are enough for a daily puzzle to be built.
    GameModel::gameScores->local.tgp = 12;
    const std::string old = c.storedBoard ? testboards::board({1, 2, 3}) : "";
    prefs().dpBrd = old;
    // A negative age stands for a puzzle that was never built and leaves day 0; otherwise the
    // board is dated that many days back from today.
    prefs().dpDay = c.daysAgo < 0 ? 0 : GameModel::localDayNumber() - c.daysAgo;
    prefs().dpFlg = c.flag;
    GameSetupController& setup = start();
    engine::LogCapture log;
    setup.playGame(1);
    driver_->advanceFrames(3);
    EXPECT_TRUE(ui_->calls.empty()) << c.what << ": opened before today's board was built";
    EXPECT_TRUE(log.contains("Play Delay - waiting for the daily puzzle")) << c.what;
    // Up to 2000 frames, or 100 seconds of game time, for the day loop to start the build and
    // finish it.
    for (int i = 0; i < 2000 && ui_->calls.empty(); ++i) driver_->advanceFrames(1);
    ASSERT_EQ(ui_->calls, (std::vector<std::string>{"crossword"})) << c.what;
    EXPECT_EQ(prefs().dpDay, GameModel::localDayNumber()) << c.what;
    // The board must be a new one: opening the stored board under today's date would pass the day
    // check above but fail here.
    EXPECT_NE(prefs().dpBrd, old) << c.what;
    Playboard shown;
    ASSERT_TRUE(shown.unBundlePlayboard(prefs().dpBrd)) << c.what;
    EXPECT_FALSE(shown.playWords.empty()) << c.what << ": an empty board";
    EXPECT_EQ(prefs().dpFlg, 1) << c.what << ": today's puzzle counts as begun";
    // The pending request is used up, so it cannot open the puzzle a second time.
    EXPECT_FALSE(setup.awaitingDaily);
}

INSTANTIATE_TEST_SUITE_P(Stored, DailyRequestTest,
                         ::testing::Values(DailyCase{"never built", false, -1, 0},
                                           DailyCase{"yesterday's, begun", true, 1, 1},
                                           DailyCase{"yesterday's, new", true, 1, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(GameSetupTest, WordPackRoundLoadsEachMissingPackOnceAndReportsFailures) {
    testsupport::TempFolder delivered;
    engine::AssetDelivery::reset();
    // Delivery points at an empty folder, so each pack asked for fails to load.
    engine::AssetDelivery::setRoot(delivered.path().string());
    GameSetupController& setup = start(false);
    GameModel::loadedWordPacks = {5, 1};
    // Pack 13 is required twice but must be asked for once, so the round consists of 13 and 14.
    prefs().aWPs = {13, 14, 13};
    engine::LogCapture log;
    setup.addRequiredPacksToWordLibrary();
    EXPECT_EQ(setup.wpsToLoad, (std::vector<int32_t>{13, 14}));
    EXPECT_TRUE(GameModel::loadingWordLibrary);
    // Results are matched by pack number. One that is not expected must leave the index where it
    // is, or the round would skip a pack.
    GameModel::GMWordPackLoaded.raise(22, true);  // not this round's pack
    EXPECT_EQ(setup.wpLoadIdx, 0);
    // Pack results arrive through the main-thread queue, so the queue is drained until the round
    // ends. A failed pack does not stop it: the log below shows that 14 was tried after 13.
    ASSERT_TRUE(testsupport::drainUntil([] { return !GameModel::loadingWordLibrary; }));
    EXPECT_FALSE(setup.wordLibLoadSuccess) << "the packs are not on the device";
    // Failed packs are not listed as loaded, so a later round can ask for them again.
    EXPECT_EQ(GameModel::loadedWordPacks, (gamemodel::IntList{5, 1}));
    EXPECT_TRUE(log.contains("WordPack 14 Loaded Success = False Last Idx = 1"));
    EXPECT_TRUE(log.contains("Word Library Loaded - Fully Successful = False"));
    // Wait for reads still under way before the delivery root is reset and the temporary folder is
    // removed.
    engine::AssetDelivery::waitForReads();
    engine::AssetDelivery::reset();
}

}  // namespace
