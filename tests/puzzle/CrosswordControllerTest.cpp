// The play screen on its shipped pane: fixed boards, load and resume, clues, states, completion, bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/LandmarksDB.h"
#include "content/Tournaments.h"
#include "flow/GameSetupController.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"
#include "startup/GameComponents.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/UIController.h"

namespace {

// The interface as the play screen sees it: what it was asked to show and hand over.
class RecordingUI : public UIController {
  public:
    // One entry for each hand-over of a finished board, holding the number of words reported. The
    // size shows how often the screen handed over and the value shows what it passed on.
    std::vector<int32_t> wordCountUpdates;
    std::vector<std::string> commands;
    std::vector<int32_t> frameIntervals;
    bool playNextShown = false;
    bool mosaicButtonShown = false;

    void externalShowWordCountUpdate(int32_t words) override { wordCountUpdates.push_back(words); }
    void hitButtonForced(const std::string& name) override { commands.push_back(name); }
    void changeFrameInterval(int32_t fi) override { frameIntervals.push_back(fi); }
    void externalShowPlayNextLevelButton(bool show) override { playNextShown = show; }
    void externalShowMosaicButton(bool show) override { mosaicButtonShown = show; }
    void externalShowTournamentsInfoButton(bool show) override { tournamentInfoShows.push_back(show); }
    // Kept as a list so that a call with false can be told from no call at all, which a single
    // flag could not do.
    std::vector<bool> tournamentInfoShows;
};

// Shared set-up for the play screen tests. SetUp loads the scene and points the pane's controller
// at the recording interface, open() plays a stored board, and solve() and solveAll() finish words
// without touches. GameModel's state is global, so a test that loops over cases has to reset the
// parts it depends on itself.
class CrosswordControllerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testboards::threeWordLibrary());
        // With celebrations off, a finished board is handed over after one second, and the waits
        // in the tests are chosen for that delay.
        prefs().celebOn = false;
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        ASSERT_TRUE(driver_->engine().loadSceneNow("Setup_Main.Crossword"))
            << driver_->engine().lastLoadError();
        pane_ = driver_->find("CrosswordSolverPane0");
        ASSERT_NE(pane_, nullptr);
        cc_ = pane_->getComponent<CrosswordController>();
        ASSERT_NE(cc_, nullptr);
        // Both routes to the interface, directly and through the setup controller, end in the same
        // recorder, so no call is missed whichever way it is made.
        setup_.theUIController = &ui_;
        cc_->gameController = &setup_;
        cc_->uiController = &ui_;
    }
    void TearDown() override {
        // The scene goes first, while ui_ and setup_, which its controller points to, still exist.
        // Left to member destruction, the driver would go last because it is declared before them.
        driver_.reset();
        GameTest::TearDown();
    }

    static Prefs& prefs() { return *GameModel::gamePrefs; }
    static GameScores& scores() { return *GameModel::gameScores; }
    static Playboard& board() { return *GameModel::playboard; }

    // Opens the play screen on the stored board and lets it load.
    void open(int32_t gamesPlayed, const std::string& stored = testboards::kThreeWords) {
        // The game count and the stored board must be in place before the pane is activated,
        // because activation starts the load. The level shown is one more than gamesPlayed, so
        // open(5) plays level 6.
        scores().local.tgp = gamesPlayed;
        prefs().pbrd = stored;
        pane_->setActive(true);
        advance(0.2);
    }
    void advance(double seconds) { driver_->advanceSeconds(seconds); }
    std::string text(const char* child) const {
        engine::GameObject* o = pane_->findQuiet(child);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    int32_t itemState(int32_t item) const { return cc_->itemButton(item)->state; }

    // Puts word `w`'s letters right and reports it found, as the board view does after a swap.
    void solve(int32_t w) {
        Playboard& b = board();
        // Writes the letters straight into the board instead of swapping tiles, so displaced
        // letters are overwritten and a partly solved board need not hold the same set of letters
        // as before.
        for (int32_t n = 0; n < b.playWords[w].length(); ++n) {
            const Coord c = b.xyForWordCharIndex(w, n);
            b.charArr[static_cast<size_t>(b.boardIndexFromXY(c.x, c.y))] = b.playWords[w].w[n];
        }
        // The letters have to be right before the report, since the board is stored as part of
        // handling it.
        cc_->wordFound(w);
    }
    void solveAll() {
        // The last word's report ends the game within the same call, so callers can check the
        // ended state and the payments without advancing time.
        for (int32_t w = 0; w < static_cast<int32_t>(board().playWords.size()); ++w) solve(w);
    }

    // Owns the engine and the loaded scene. pane_ and cc_ are plain pointers into that scene and
    // must not be used after the driver is reset.
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::GameObject* pane_ = nullptr;
    CrosswordController* cc_ = nullptr;
    RecordingUI ui_;
    GameSetupController setup_;
};

TEST_F(CrosswordControllerTest, TheFirstThreeLevelsAlwaysPlayTheFixedBoards) {
    // The rows are the scrambled start position, with spaces for cells that hold no letter. In the
    // first board PLAY fills the second row, which starts as "ALPY": L and Y are already in place,
    // while A and P have to change places.
    struct Case {
        int32_t gamesPlayed;
        std::vector<std::string> words;
        std::vector<std::string> rows;
        const char* level;
    };
    const Case cases[] = {
        {0, {"PLAY", "CLUE", "KEY"}, {" U  ", "ALPY", " C  ", "YEK "}, "Level 1"},
        {1, {"EARN", "STAR", "WIN"}, {" R I", " S W", "RAEN", " T  "}, "Level 2"},
        {2, {"JEWEL", "PRIZE", "GOAL", "TRY"}, {" Z   ", "YRT A", " I  G", " P  O", "EEJWL"}, "Level 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamesPlayed);
        // open() works by activating the pane, so it is switched off between cases. The stored
        // board is deliberately a wrong one: the third fixed board for the first two levels, and
        // the three-word board for the third level, where the fixed text would already be the
        // right answer.
        pane_->setActive(false);
        // A board built ahead is set aside for the teaching board.
        open(c.gamesPlayed, c.gamesPlayed == 2 ? std::string(testboards::kThreeWords)
                                               : CrosswordController::fixedBoardText(2));
        ASSERT_EQ(board().playWords.size(), c.words.size());
        std::string cells;
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(board().playWords[i].w, c.words[i]);
            EXPECT_EQ(board().playWords[i].f, 0);
        }
        for (const std::string& row : c.rows) cells += row;
        EXPECT_EQ(board().charArr, cells);
        EXPECT_EQ(board().bFit, 4.0f);
        // The fixed board also takes the place of the stored text, so a resumed level finds the
        // teaching board and not the one set aside.
        EXPECT_EQ(prefs().pbrd, CrosswordController::fixedBoardText(c.gamesPlayed));
        EXPECT_EQ(text("LevelInfo"), c.level);
        EXPECT_EQ(text("WordsInfo"), std::to_string(c.words.size()) + " Words");
        EXPECT_EQ(text("WordsRemain"), std::to_string(c.words.size()));
    }
    // The fixed boards end at index 2. From the fourth level on an empty text is returned and the
    // stored board is used.
    EXPECT_TRUE(CrosswordController::fixedBoardText(3).empty());
}

TEST_F(CrosswordControllerTest, TheScreenGoesFromStartToPlayToEndedAndHandsOverOnce) {
    // Does by hand what open() does, because open() also advances time and would skip the start
    // state checked below.
    scores().local.tgp = 5;
    prefs().pbrd = testboards::kThreeWords;
    pane_->setActive(true);
    EXPECT_EQ(GameModel::gameState, GameModel::GS_START_GAME);
    EXPECT_FALSE(GameModel::pbInputAllowed);
    EXPECT_EQ(itemState(0), ItemController::kHiddenNow);
    advance(0.2);
    EXPECT_EQ(GameModel::gameState, GameModel::GS_IN_GAME);
    EXPECT_EQ(cc_->state, CrosswordController::kStatePlaying);
    EXPECT_TRUE(ui_.mosaicButtonShown);

    solveAll();
    EXPECT_EQ(GameModel::gameState, GameModel::GS_GAME_ENDED);
    // Half a second is inside the one-second delay, so nothing may be handed over yet. The next
    // wait brings the total to 1.2 seconds.
    advance(0.5);
    EXPECT_EQ(cc_->state, CrosswordController::kStateWaiting);
    EXPECT_TRUE(ui_.wordCountUpdates.empty());
    advance(0.7);  // 1 s without celebrations
    EXPECT_EQ(cc_->state, CrosswordController::kStateHandedOver);
    EXPECT_EQ(ui_.wordCountUpdates, std::vector<int32_t>{3});
    // Both calls can lead to a hand-over, but after the first one they must do nothing, or the
    // interface would be told of the same words twice.
    cc_->completeGame();
    cc_->continueAfterPAC();
    EXPECT_EQ(ui_.wordCountUpdates.size(), 1u);
}

TEST_F(CrosswordControllerTest, AFoundWordLocksAndIsStoredButPaysNothingUntilTheBoardIsDone) {
    open(5);
    const int32_t gold = GameModel::myGold;
    solve(1);  // STAR, down column 2
    EXPECT_EQ(board().playWords[1].f, 1);
    // A control character of '0' marks a tile that can still be moved, so each cell of the found
    // word must carry something else.
    for (int32_t n = 0; n < 4; ++n) {
        const Coord c = board().xyForWordCharIndex(1, n);
        EXPECT_NE(board().controlCharAtXY(c.x, c.y), '0');
    }
    EXPECT_EQ(text("WordsRemain"), "2");
    // Reads the stored text back to show that the find is saved at once and does not wait for the
    // end of the level.
    auto stored = PlayboardBundle::read(prefs().pbrd);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->playWords[1].f, 1);
    EXPECT_EQ(GameModel::myGold, gold);

    // Repeating the report must neither store the board again in a changed form nor count the word
    // down a second time, which would show 1 instead of 2.
    const std::string before = prefs().pbrd;
    cc_->wordFound(1);
    EXPECT_EQ(prefs().pbrd, before);
    EXPECT_EQ(text("WordsRemain"), "2");
}

TEST_F(CrosswordControllerTest, AnInterruptedLevelResumesFromTheStoredBoard) {
    open(5);
    solve(0);
    pane_->setActive(false);
    // An empty board in memory and preferences loaded afresh make sure that the found word can
    // come from nowhere but the saved data.
    GameModel::playboard = std::make_shared<Playboard>();
    GameModel::LoadPrefs();  // what the next start reads
    pane_->setActive(true);
    // Long enough to pass the delayed completion check that runs shortly after opening. With two
    // words left, that check must leave the game in play.
    advance(0.6);
    EXPECT_EQ(board().playWords[0].f, 1);
    EXPECT_EQ(board().wordsRemaining(), 2);
    EXPECT_EQ(text("WordsRemain"), "2");
    EXPECT_EQ(GameModel::gameState, GameModel::GS_IN_GAME);
}

TEST_F(CrosswordControllerTest, AStoredBoardWithEveryWordFoundCompletesShortlyAfterOpening) {
    // Prepared on a separate board, with both the letters and the found flags set, so that no word
    // is reported to the controller and completion has to come from the check after loading.
    Playboard solved;
    ASSERT_TRUE(solved.unBundlePlayboard(testboards::kThreeWords));
    for (int32_t w = 0; w < 3; ++w) {
        for (int32_t n = 0; n < solved.playWords[w].length(); ++n) {
            const Coord c = solved.xyForWordCharIndex(w, n);
            solved.charArr[static_cast<size_t>(solved.boardIndexFromXY(c.x, c.y))] = solved.playWords[w].w[n];
        }
        solved.playWords[w].f = 1;
    }
    open(5, solved.bundlePlayboard());
    // The solved board is still in play 0.2 seconds after opening and has ended by 0.6 seconds.
    EXPECT_EQ(GameModel::gameState, GameModel::GS_IN_GAME);
    advance(0.4);
    EXPECT_EQ(GameModel::gameState, GameModel::GS_GAME_ENDED);
    EXPECT_EQ(prefs().wcr, 3);
}

TEST_F(CrosswordControllerTest, CompletingALevelScoresPaysRecordsAndSavesOnce) {
    GameModel::theLandmarksDB = std::make_shared<LandmarksDB>();
    for (int32_t id : {1, 2, 3}) {
        LandmarkElement l;
        l.id = id;
        l.stgLevels = {3, 3};
        GameModel::theLandmarksDB->landmarks.emplace(id, l);
    }
    // Entry 0 belongs to the landmark with id 1, and so on. With two stages each, state 1 is being
    // built and gains a level, state 0 has not begun, and state 3 is beyond the last stage, so the
    // latter two must stay at 0.
    prefs().lmSt[0] = 1;  // building
    prefs().lmSt[1] = 0;  // not started
    prefs().lmSt[2] = 3;  // past its last stage
    scores().local.twf = 40;
    scores().local.tmp = 7;
    scores().offline.ldb["MWF"] = 10;
    open(5);
    clock().advance(2);  // the completion's score save is not in the second of an earlier one
    const int32_t gold = GameModel::myGold;
    solveAll();

    // One gold for each of the three words, paid when the board is complete.
    EXPECT_EQ(GameModel::myGold, gold + 3);
    // The local scores are running totals, so five games become six, while the offline scores
    // gather what has been added since, here one game and three words.
    EXPECT_EQ(scores().local.tgp, 6);
    EXPECT_EQ(scores().offline.tgp, 1);
    EXPECT_EQ(scores().local.twf, 43);
    EXPECT_EQ(scores().offline.twf, 3);
    // The total leaderboard value is the new word total plus tmp: 40 + 3 + 7 = 50. The MWF value
    // simply grows from 10 to 13, and DWF starts from nothing and reaches 3.
    EXPECT_EQ(scores().offline.ldb["TWF"], 50);
    EXPECT_EQ(scores().offline.ldb["MWF"], 13);
    EXPECT_EQ(scores().offline.ldb["DWF"], 3);
    EXPECT_EQ(prefs().dW, 3);
    EXPECT_EQ(prefs().dL, 1);
    EXPECT_TRUE(prefs().pDone);
    EXPECT_EQ(prefs().lmLev[0], 1);
    EXPECT_EQ(prefs().lmLev[1], 0);
    EXPECT_EQ(prefs().lmLev[2], 0);
    EXPECT_EQ(prefs().wcr, 3);
    EXPECT_EQ(prefs().wcrMd, 0);
    EXPECT_EQ(cc_->lastWordsFound, 3);
    for (int32_t item : {0, 1, 2, 3, 10}) EXPECT_EQ(itemState(item), ItemController::kHidden) << item;

    // What the files hold after completion.
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gameScores = std::make_shared<GameScores>();
    // Loaded into fresh objects, so the values checked below must have been written to the files
    // by the completion itself.
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    EXPECT_EQ(prefs().wcr, 3);
    EXPECT_TRUE(prefs().pDone);
    EXPECT_EQ(scores().local.tgp, 6);
    EXPECT_EQ(scores().local.twf, 43);

    // A second report of the finished board pays nothing more.
    const int32_t paid = GameModel::myGold;
    cc_->checkBoardComplete();
    EXPECT_EQ(GameModel::myGold, paid);
    EXPECT_EQ(scores().local.tgp, 6);
}

TEST_F(CrosswordControllerTest, BoardKindsPayFromTheirOwnSourceAndOnlyLevelsCountAsGamesPlayed) {
    // A demo level still pays gold and counts its words, but adds no game and nothing to MWF.
    // wcrMd tells the kinds apart: 0 for a level, 1 for a daily puzzle and 2 for a tournament.
    struct Case {
        const char* name;
        bool tournament, daily, demo;
        int32_t tgpAfter, wcrMd, mwfAfter;
        const char* level;
    };
    const Case cases[] = {
        {"level", false, false, false, 6, 0, 3, "Level 6"},
        {"demo level", false, false, true, 5, 0, 0, "Level 6"},
        {"tournament", true, false, false, 5, 2, 3, "Tour 3"},
        {"daily", false, true, false, 5, 1, 3, "Daily 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane_->setActive(false);
        *GameModel::gamePrefs = Prefs();
        *GameModel::gameScores = GameScores();
        prefs().celebOn = false;
        // The labels count from one: a board index of 2 reads "Tour 3", and five solved daily
        // puzzles read "Daily 6".
        prefs().tBIdx = 2;
        prefs().tMvs = 17;
        prefs().dpSlv = 5;
        // open() fills just the level slot. Tournament and daily boards are read from slots of
        // their own, which must be set here.
        prefs().tcBrd = testboards::kThreeWords;
        prefs().dpBrd = testboards::kThreeWords;
        GameModel::inTournament = c.tournament;
        GameModel::playingDaily = c.daily;
        GameModel::inDemoMode = c.demo;
        const int32_t gold = GameModel::myGold;
        open(5);
        EXPECT_EQ(text("LevelInfo"), c.level);
        EXPECT_EQ(text("WordsInfo"), c.tournament ? "17 Moves" : "3 Words");
        // Opening the board may also show or hide the button, so the record is emptied here to
        // keep just the calls made on completion.
        ui_.tournamentInfoShows.clear();
        solveAll();
        // A finished tournament board takes the tournament-info button away with the back button.
        EXPECT_EQ(ui_.tournamentInfoShows, c.tournament ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(GameModel::myGold, gold + 3);
        EXPECT_EQ(scores().local.tgp, c.tgpAfter);
        EXPECT_EQ(scores().local.twf, 3);
        EXPECT_EQ(prefs().dW, 3);
        EXPECT_EQ(scores().offline.ldb["MWF"], c.mwfAfter);
        EXPECT_EQ(prefs().wcrMd, c.wcrMd);
        // Holds for the demo level too: pDone is set for both level cases and stays clear for the
        // tournament and the daily puzzle.
        EXPECT_EQ(prefs().pDone, !c.tournament && !c.daily);
    }
}

TEST_F(CrosswordControllerTest, DailySolvesPaySeriesRewardsOnTheirDays) {
    // The reward follows the count after the solve, so solvedBefore 4 is the fifth daily puzzle.
    // The last value in items belongs to item 7, not item 4: after 25 solves, two of item 1 and
    // one of item 7 are added.
    struct Case {
        int32_t solvedBefore;
        int32_t avatarsStart;
        int32_t extraGold;
        std::vector<int16_t> items;  // stock of items 0..3 and 7 added
        int32_t avatarsAfter;
        bool spin;
    };
    const Case cases[] = {
        {4, 0, 50, {1, 0, 1, 0, 0}, 1, false},   {10, 0, 100, {0, 1, 0, 1, 0}, 1, false},
        {17, 50, 200, {2, 0, 2, 0, 0}, 1, true}, {25, 0, 500, {0, 2, 0, 0, 1}, 1, false},
        {26, 0, 40, {0, 0, 0, 0, 0}, 0, false},  {6, 0, 0, {0, 0, 0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solvedBefore);
        pane_->setActive(false);
        *GameModel::gamePrefs = Prefs();
        prefs().celebOn = false;
        prefs().dpSlv = c.solvedBefore;
        prefs().dpAvS = c.avatarsStart;
        prefs().dpAvR = c.avatarsStart;
        prefs().dpBrd = testboards::kThreeWords;
        GameModel::playingDaily = true;
        GameModel::dpSpinAwarded = false;
        // A copy, because the solve changes the stock in place and the check needs the amounts
        // from before.
        const std::vector<int16_t> stock = prefs().nItems;
        const int32_t gold = GameModel::myGold;
        open(5);
        solveAll();
        EXPECT_EQ(prefs().dpSlv, c.solvedBefore + 1);
        EXPECT_EQ(prefs().dpFlg, 3);
        // The series reward comes on top of the word gold. For the fifth solve that is 3 + 50 =
        // 53, while playboardGameReward holds the 50 alone.
        EXPECT_EQ(GameModel::myGold, gold + 3 + c.extraGold);
        EXPECT_EQ(GameModel::playboardGameReward, c.extraGold);
        EXPECT_EQ(prefs().dpAvR, c.avatarsStart + c.avatarsAfter);
        EXPECT_EQ(GameModel::dpSpinAwarded, c.spin);
        const int32_t ids[] = {0, 1, 2, 3, 7};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(prefs().nItems[ids[i]], stock[ids[i]] + c.items[i]) << "item " << ids[i];
        EXPECT_EQ(scores().local.tgp, 5);
    }
}

TEST_F(CrosswordControllerTest, PauseAfterCompleteHoldsTheBoardUntilForward) {
    prefs().pac = true;
    open(5);
    solveAll();
    EXPECT_TRUE(GameModel::pacActive);
    EXPECT_TRUE(ui_.playNextShown);
    // Far longer than the usual one-second delay, so an empty record shows that the board is
    // really held and not just slow to go.
    advance(5);
    EXPECT_TRUE(ui_.wordCountUpdates.empty());
    EXPECT_EQ(cc_->state, CrosswordController::kStateWaiting);
    cc_->continueAfterPAC();
    EXPECT_EQ(ui_.wordCountUpdates, std::vector<int32_t>{3});
    EXPECT_EQ(cc_->state, CrosswordController::kStateHandedOver);
    EXPECT_FALSE(GameModel::pbInputAllowed);
}

TEST_F(CrosswordControllerTest, ACoinCellPaysOneGoldEachTime) {
    open(5);
    const int32_t gold = GameModel::myGold;
    // The same cell is paid twice on purpose: the controller does not remember which cells have
    // already paid.
    cc_->coinAwarded({1, 2, 0});
    cc_->coinAwarded({1, 2, 0});
    EXPECT_EQ(GameModel::myGold, gold + 2);
}

TEST_F(CrosswordControllerTest, TouchedWordsShowTheirClueAndOfferTheRightClueButton) {
    open(5);
    cc_->wordTouched(1);  // STAR: a second clue to buy
    // The clue text and its button are checked after a short wait, as they need not change within
    // the touch itself.
    advance(0.2);
    EXPECT_EQ(text("Clue"), "Shines at night");
    EXPECT_EQ(cc_->getCurClueID(), 502);
    EXPECT_EQ(itemState(3), ItemController::kOffered);
    EXPECT_EQ(itemState(10), ItemController::kHidden);
    auto* report = pane_->findQuiet("ReportClueButton")->getComponent<engine::Animator>();
    EXPECT_TRUE(report->getBool("Show5"));
    GameModel::reportedClues.push_back(502);  // a clue is reported once
    cc_->showReportClueButton();
    EXPECT_FALSE(report->getBool("Show5"));

    // With the second clue bought and showing, the text changes to it and the button stays on
    // offer without a price. The flags are set directly on the word, so it must be touched again
    // for the screen to notice.
    board().playWords[1].c = CLUE_SECOND_SHOWING | CLUE_SECOND_BOUGHT;
    cc_->wordTouched(1);
    advance(0.2);
    EXPECT_EQ(text("Clue"), "Film lead");
    EXPECT_EQ(itemState(3), ItemController::kOfferedFree);

    cc_->wordTouched(0);  // EARN: no second clue
    advance(0.2);
    EXPECT_EQ(itemState(3), ItemController::kHidden);

    // Hiding clears the text and the clue id at once, without a wait, but keeps the clue button on
    // offer for free. That differs from a word with no entry in the library, checked next, where
    // the button goes away.
    board().playWords[2].c = CLUE_HIDDEN;  // clues switched off
    cc_->wordTouched(2);
    EXPECT_EQ(text("Clue"), "");
    EXPECT_EQ(cc_->getCurClueID(), 0);
    EXPECT_EQ(itemState(3), ItemController::kOfferedFree);

    board().playWords[0].id = 1;  // not in the library
    cc_->wordTouched(0);
    EXPECT_EQ(text("Clue"), "");
    EXPECT_EQ(cc_->getCurClueID(), 0);
    EXPECT_EQ(itemState(3), ItemController::kHidden);
}

TEST_F(CrosswordControllerTest, TheFirstBoardShowsPlaysClueWhenTheLibraryHoldsItsWords) {
    // A small library with the ids the first board carries.
    WordLibrary lib;
    // The word ids must equal those stored in the fixed board, because the clue is looked up by
    // id. Each clue reuses its word's id, which is why 74849 is expected as the clue id below.
    for (const auto& [id, word] :
         {std::pair<int32_t, const char*>{74849, "PLAY"}, {18368, "CLUE"}, {54171, "KEY"}})
        testboards::addWord(lib, id, word, {Clue{id, std::string("Clue of ") + word, 1, ALL_CLUE_LOCALES}});
    GameModel::theWordLibrary = std::make_shared<WordLibrary>(lib);
    open(0);
    ASSERT_EQ(board().playWords[0].w, "PLAY");
    cc_->wordTouched(0);
    advance(0.2);
    EXPECT_EQ(text("Clue"), "Clue of PLAY");
    EXPECT_EQ(cc_->getCurClueID(), 74849);
}

TEST_F(CrosswordControllerTest, InputOutsidePlayChangesNothingAndNeverCrashes) {
    scores().local.tgp = 5;
    prefs().pbrd = testboards::kThreeWords;
    // No time is advanced after activation, so the calls below arrive while the board is still
    // loading. They must neither mark a word nor keep the load from finishing.
    pane_->setActive(true);
    // Before the board has loaded.
    cc_->wordFound(0);
    cc_->checkBoardComplete();
    cc_->completeGame();
    cc_->continueAfterPAC();
    advance(0.2);
    EXPECT_EQ(board().wordsRemaining(), 3);
    EXPECT_EQ(GameModel::gameState, GameModel::GS_IN_GAME);

    // Word numbers the board does not have.
    for (int32_t bad : {-1, 3, 1000}) {
        cc_->wordFound(bad);
        cc_->wordTouched(bad);
        cc_->showDefButtonIfAble(bad);
    }
    EXPECT_EQ(board().wordsRemaining(), 3);
    cc_->continueAfterPAC();  // forward with no board held
    EXPECT_TRUE(ui_.wordCountUpdates.empty());

    // After the end, a late report of a word changes nothing.
    solveAll();
    const int32_t gold = GameModel::myGold;
    // The found flag is cleared so that the report cannot be ignored merely as a repeat. What has
    // to stop it is that the game has ended.
    board().playWords[0].f = 0;
    cc_->wordFound(0);
    EXPECT_EQ(board().playWords[0].f, 0);
    EXPECT_EQ(GameModel::myGold, gold);
}

TEST_F(CrosswordControllerTest, AStoredBoardThatCannotBePlayedIsReplacedByANewOneOfItsKind) {
    // New boards are built from this library, so without its words there is nothing to build from
    // and the test is skipped.
    if (testlib::syntheticLibrary().words.empty()) GTEST_SKIP() << "no spelling list installed";
    GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
    const std::string tournamentBoard = testboards::board({30829, 94970, 111310});
    enum Kind { Level, Daily, Tour };
    // For each kind of board, a stored text that gives no playable board. minSize is a lower limit
    // for the new board's width, since a generated board is not known in advance. Just the
    // scheduled tournament has an exact expected board.
    struct Case {
        const char* what;
        Kind kind;
        std::string stored;
        bool schedule;         // a running tournament with its boards
        int32_t minSize;       // of the new board
        std::string expected;  // the exact new board, when it is known
    };
    const Case cases[] = {
        {"a level board that does not read", Level, "{not a board", false, 6, ""},
        {"a level board without words", Level, testboards::scored(0, 0), false, 6, ""},
        {"a daily puzzle that was never stored", Daily, "", false, 7, ""},
        {"a tournament board takes the tournament's own", Tour, "[1,2]", true, 4, tournamentBoard},
        {"a tournament board with no schedule to take it from", Tour, "x", false, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane_->setActive(false);
        GameModel::playingDaily = c.kind == Daily;
        GameModel::inTournament = c.kind == Tour;
        GameModel::theTournaments.reset();
        if (c.schedule) {
            Tournament t;
            t.id = 4;
            t.tstart = "2024-12-31 00:00:00";
            t.tend = "2025-01-03 00:00:00";
            t.msze = 1;
            t.pbrds = {tournamentBoard};
            GameModel::theTournaments = std::make_shared<Tournaments>();
            GameModel::theTournaments->tourns.push_back(t);
        }
        prefs().tBIdx = 0;
        // A reference into the preferences, not a copy: the bad text is written through it before
        // opening, and the replacement board is read through it afterwards.
        std::string& slot = c.kind == Tour ? prefs().tcBrd : c.kind == Daily ? prefs().dpBrd : prefs().pbrd;
        const int32_t gold = GameModel::myGold;
        engine::LogCapture log;
        scores().local.tgp = 5;
        slot = c.stored;
        pane_->setActive(true);
        advance(1);
        // Exactly one message is expected, so the replacement must itself be readable and not lead
        // to a second attempt.
        size_t lines = 0;
        for (const auto& l : log.lines())
            lines += l.text.find("could not be read; playing a new one") != std::string::npos;
        EXPECT_EQ(lines, 1u);
        ASSERT_FALSE(board().playWords.empty()) << "a board to play";
        EXPECT_GE(board().sX, c.minSize);
        // The wait of one second also covers the completion check after opening, which would have
        // ended the game if the new board counted as solved.
        EXPECT_EQ(GameModel::gameState, GameModel::GS_IN_GAME) << "and it is not finished at once";
        Playboard stored;
        ASSERT_TRUE(stored.unBundlePlayboard(slot)) << "the slot holds the new board";
        EXPECT_EQ(stored.playWords.size(), board().playWords.size());
        if (!c.expected.empty()) {
            Playboard expected;
            ASSERT_TRUE(expected.unBundlePlayboard(c.expected));
            EXPECT_EQ(stored.playWords, expected.playWords);
        }
        // Replacing a board is not a finished game, so it must change neither the game count nor
        // the gold.
        EXPECT_EQ(scores().local.tgp, 5);
        EXPECT_EQ(GameModel::myGold, gold);
    }
    GameModel::playingDaily = false;
    GameModel::inTournament = false;
}

TEST_F(CrosswordControllerTest, TheIdleFrameRateReturnsOnlyWhilePlaying) {
    open(5);
    cc_->changeFrameInterval(1);
    cc_->fastAnimationDoneExternal(1);
    // The shorter request must be dropped. If it replaced the first one, the interval would be
    // back at 3 by the check after 0.5 seconds. The first request takes effect after its full
    // second, seen at 1.1 seconds.
    cc_->fastAnimationDoneExternal(0.2f);  // one slow-down pending at a time
    advance(0.5);
    EXPECT_EQ(ui_.frameIntervals.back(), 1);
    advance(0.6);
    EXPECT_EQ(ui_.frameIntervals.back(), 3);

    // Once the game has ended, the slow-down request has no effect: 0.3 seconds later the interval
    // is still 1, although the request asked for 0.1.
    solveAll();
    cc_->changeFrameInterval(1);
    cc_->fastAnimationDoneExternal(0.1f);
    advance(0.3);
    EXPECT_EQ(ui_.frameIntervals.back(), 1);
}

TEST_F(CrosswordControllerTest, ATouchOnTheReportButtonReportsUnlessATileIsHeld) {
    engine::GameObject* cam = driver_->engine().activeScene().createRoot("Camera");
    cam->addComponent<engine::Camera>();
    open(5);
    engine::GameObject* button = pane_->findQuiet("ReportClueButton");
    ASSERT_NE(button, nullptr);
    // Taps are given in screen positions, so the button's place in the world is passed through the
    // camera first. The second point lies away from the button, to show that a touch elsewhere
    // reports nothing.
    const engine::Vec3 at = cam->getComponent<engine::Camera>()->worldToScreen(button->worldPosition());
    const engine::Vec3 away = cam->getComponent<engine::Camera>()->worldToScreen({3, 3, 0});

    GameModel::haveTile = true;
    driver_->tap({at.x, at.y});
    driver_->advanceFrames(2);
    EXPECT_TRUE(ui_.commands.empty());

    GameModel::haveTile = false;
    driver_->tap({away.x, away.y});
    driver_->advanceFrames(2);
    EXPECT_TRUE(ui_.commands.empty());
    // With no clue on show the interface is still asked; it ignores a clue id of 0.
    driver_->tap({at.x, at.y});
    driver_->advanceFrames(2);
    // The record is not cleared between the three taps, so a single entry also confirms that the
    // first two added nothing.
    EXPECT_EQ(ui_.commands, std::vector<std::string>{"reportclue"});
}

}  // namespace

namespace {

// The first board while the tutorial waits for the Y at (1, 4) to be picked up.
class FirstGameGateTest : public CrosswordControllerTest {
  protected:
    void SetUp() override {
        CrosswordControllerTest::SetUp();
        engine::GameObject* cam = driver_->engine().activeScene().createRoot("Main Camera");
        cam->transform().localPosition = {0, 0, -10};
        cam->addComponent<engine::Camera>()->orthographicSize = 9.6f;
        open(0);
        // The board is loaded and settled before the tutorial state is set, so the opening itself
        // runs without it.
        advance(1.5);
        cc_->onboardingController = &ob_;
        // Word 2 is KEY, in the fourth row, which starts as "YEK ". Its Y lies in the first cell
        // and belongs in the third.
        ob_.activeWord = 2;
        GameModel::runningOB = true;
        GameModel::inOBState = GameModel::OB_FIRST_GAME;
        // The value 1 stands for waiting until the tile is picked up. The last test sets 2 to
        // leave that wait.
        GameModel::demoAdvT = 1;
        GameModel::demoABP = {1, 4};
        // Cells are counted from 1, so (0, 0) names no cell and leaves (1, 4) as the single one
        // that may be touched.
        GameModel::demoAltABP = {0, 0};
        // Input is allowed in general, so a refused touch must be the work of the tutorial's gate
        // and not of the overall lock.
        GameModel::pbInputAllowed = true;
    }
    // Turns a board cell into a world position and then into a screen position, and leaves the
    // finger down. Follow it with lift(), which ends the touch with the same id, before pressing
    // another cell.
    void press(int32_t x, int32_t y) {
        const engine::Vec3 w = cc_->playboardController->xyToWorldCoordinate(x, y);
        const engine::Vec3 s = engine::Camera::main()->worldToScreen({w.x, w.y, 0});
        engine::Input::injectTouch(1, {s.x, s.y}, engine::TouchPhase::Began);
        advance(0.05);
    }
    void lift() {
        engine::Input::injectTouch(1, {}, engine::TouchPhase::Ended);
        advance(0.05);
    }
    OnboardingController ob_;
};

TEST_F(FirstGameGateTest, OnlyTheGateCellTakesATouch) {
    // A touch the board takes on a movable letter reports the pick-up to the tutorial.
    for (const Coord c : {Coord{3, 2}, Coord{2, 1}, Coord{3, 4}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        engine::LogCapture log;
        // These cells hold P, U and K, all out of place and therefore movable, so their silence
        // cannot be explained by locked or empty cells.
        press(c.x, c.y);
        lift();
        EXPECT_FALSE(log.contains("Advance OB State"));
    }
    engine::LogCapture log;
    press(1, 4);
    lift();
    EXPECT_TRUE(log.contains("Advance OB State"));
}

TEST_F(FirstGameGateTest, AnotherWordPutRightWhileTheYIsAwaitedStaysOpenAndMovable) {
    Playboard& b = board();
    // Puts CLUE right without calling wordFound, so the decision is left to the board's own check.
    // Its first cell, (2, 1), changes from U to C.
    for (int32_t n = 0; n < b.playWords[1].length(); ++n) {
        const Coord c = b.xyForWordCharIndex(1, n);
        b.charArr[static_cast<size_t>(b.boardIndexFromXY(c.x, c.y))] = b.playWords[1].w[n];
    }
    // Asks for a check of word 1 after 0.25 seconds, and the half second that follows lets it run.
    // While the tutorial waits, the word must be neither marked nor locked, and input must stay
    // allowed.
    cc_->playboardController->checkWordExternal(0.25f, 1);
    advance(0.5);
    EXPECT_EQ(b.playWords[1].f, 0);
    EXPECT_EQ(b.controlCharAtXY(2, 1), '0') << "CLUE's tiles were locked";
    EXPECT_TRUE(GameModel::pbInputAllowed);
    // Once the step no longer waits for the pick-up the same word counts.
    GameModel::demoAdvT = 2;
    // The letters are unchanged since the first check, so the different result comes from the
    // tutorial step alone.
    cc_->playboardController->checkWordExternal(0.25f, 1);
    advance(0.5);
    EXPECT_EQ(b.playWords[1].f, 1);
}

}  // namespace
