// The tutorial controller on a small scene: the first game's walk through its four panes and gates,
// pane timing, pane buttons and bad ids, the directly started steps, saving and analytics.
#include <gtest/gtest.h>

#include <functional>

#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "progression/NeighbourScene.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"

namespace {

// Runs the controller frame by frame on a hand-built scene of numbered panes and pointers, and
// checks the step state held in GameModel's static fields. SetUp() puts fixed board 0 in play,
// after which the controller's poll, or forceOBCheck() at once, can start the first-game step.
// Tests then mark words as found and call advanceState() to move on. A finished step clears the
// running state, sets its bit in obFlag, saves it and fires the completion signal counted in
// completions.
class OnboardingTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        OnboardingController::OBOnboardingComplete.clear();
        OnboardingController::OBOnboardingComplete.subscribe([this] { ++completions; });
        engine::GameObject* root = this->root("Onboarding");
        // Panes 401 to 404 belong to the first game; 451, 491 and 507 belong to the steps started
        // directly. The copy carries both placeholders, so a test can see them replaced.
        for (int32_t n : {401, 402, 403, 404, 451, 491, 507}) {
            engine::GameObject* pane = root->createChild(OnboardingController::objectName("Pane", n));
            pane->addComponent<engine::Animation>();
            pane->createChild("Copy")->addComponent<engine::Text>()->text = "Solve -WORD-, -NAME-!";
        }
        for (int32_t n : {401, 402, 403, 404}) {
            engine::GameObject* hand =
                root->createChild(OnboardingController::objectName("Pointer", n))->createChild("Hand");
            hand->addComponent<engine::SpriteRenderer>();
            hand->addComponent<engine::Animation>();
        }
        engine::GameObject* pointer = root->createChild("UniversalPointer");
        pointer->createChild("Hand")->addComponent<engine::Animation>();
        // Added once the panes and pointers exist. object() looks them up in the controller's
        // obObjects, which nothing in this fixture fills.
        ob = root->addComponent<OnboardingController>();
        ob->universalPointer = pointer;
        pointer->setActive(false);
        ob->uiController = ui_;
        // The phone board view's metrics for a 4 x 4 board.
        board_.playboardLL = {-5.1f, -5.1f, 0};
        board_.cellSize = 784.0f / 5;
        // 10.2 / 5 gives 2.04 world units a cell, and the corner at -5.1 is half of the same 10.2.
        board_.worldCellSize = 10.2f / 5;
        ob->pbController = &board_;
        // Runs before a board is in play and for less than the 0.6 s the tests allow the poll, so
        // no step is running when a test body begins.
        run(0.1);

        prefs().nickname = "Ann";
        playBoard(CrosswordController::fixedBoardText(0));
    }
    // The subscriber captures this fixture, so it has to be removed from the static signal before
    // the fixture is destroyed.
    void TearDown() override {
        OnboardingController::OBOnboardingComplete.clear();
        NeighbourSceneTest::TearDown();
    }

    // Makes a new board on each call, so found marks do not carry over. The first-game rule needs
    // gameState as well as the crossword screen. A failed ASSERT returns from this helper only,
    // before either is set.
    static void playBoard(const std::string& text) {
        GameModel::playboard = std::make_shared<Playboard>();
        ASSERT_TRUE(GameModel::playboard->unBundlePlayboard(text));
        GameModel::gameState = GameModel::GS_IN_GAME;
        GameModel::theUIState = UIController::UI_IN_CROSSWORD;
    }
    // at() throws for an unknown name, so a wrong number fails the test instead of passing as a
    // hidden object.
    engine::GameObject* object(const char* kind, int32_t n) {
        return ob->obObjects.at(OnboardingController::objectName(kind, n));
    }
    bool shows(const char* kind, int32_t n) { return object(kind, n)->activeSelf(); }
    // Runs `seconds` in frames, noting whether the object ever showed.
    bool showsWithin(const char* kind, int32_t n, double seconds) {
        bool seen = false;
        // Does not stop at the first sighting: the clock moves on by the whole span either way,
        // which keeps later timing the same.
        for (double t = 0; t < seconds; t += kFrame) {
            run(kFrame);
            seen = seen || shows(kind, n);
        }
        return seen;
    }
    // Only sets the mark; the controller acts on it at the next advanceState(). On fixed board 0
    // word 2 is KEY, 1 is CLUE and 0 is PLAY.
    static void found(int32_t word) { GameModel::playboard->playWords[static_cast<size_t>(word)].f = 1; }
    // Turns the two float positions into whole cells for exact comparison. (-1, -1) is what an
    // ended step leaves behind.
    static std::pair<Coord, Coord> gates() {
        const auto c = [](engine::Vec2 v) {
            return Coord{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)};
        };
        return {c(GameModel::demoABP), c(GameModel::demoAltABP)};
    }
    static bool bit(int32_t n) { return GameModel::obFlagIsSet(n); }

    OnboardingController* ob = nullptr;
    PlayboardController board_;
    int completions = 0;
};

TEST_F(OnboardingTest, TheFirstGameGatesKeyThenClueThenPlayAndIsRecordedOnce) {
    GameModel::analyticsReady = true;
    run(0.6);  // the poll chooses and starts the step
    ASSERT_TRUE(GameModel::runningOB);
    EXPECT_EQ(GameModel::inOBState, GameModel::OB_FIRST_GAME);
    EXPECT_EQ(GameModel::demoATT, 3);
    EXPECT_EQ(GameModel::demoAdvT, 1);
    // The pickup has one position, (1, 4), and the second stays at (0, 0). After the advance both
    // are set, to (1, 4) and (3, 4).
    EXPECT_EQ(gates(), std::make_pair(Coord{1, 4}, Coord{0, 0}));
    // The pane number is known at once; the pane comes after a second, the tapping hand after 1.5 s.
    EXPECT_EQ(ob->onPane, 401);
    EXPECT_FALSE(shows("Pane", 401));
    run(1.0);
    EXPECT_TRUE(shows("Pane", 401));
    // -WORD- became the word to solve and -NAME- the nickname set in SetUp().
    EXPECT_EQ(object("Pane", 401)->find("Copy")->getComponent<engine::Text>()->text, "Solve KEY, Ann!");
    run(0.6);
    EXPECT_TRUE(shows("Pointer", 401));

    // One row is one advanceState(): the word marked before it, then the pane and gates expected
    // after it.
    struct Stage {
        int32_t wordFound;  // found before the advance; -1 for the pickup
        int32_t pane;
        std::pair<Coord, Coord> gates;
    } stages[] = {
        {-1, 402, {{1, 4}, {3, 4}}},
        {2, 403, {{2, 1}, {2, 3}}},
        {1, 404, {{3, 2}, {4, 2}}},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.pane);
        if (s.wordFound >= 0) found(s.wordFound);
        ob->advanceState();
        EXPECT_EQ(gates(), s.gates);
        EXPECT_EQ(GameModel::demoAdvT, 2);
        EXPECT_EQ(GameModel::demoATT, 3);
        // This also runs the 2 s in which the new pane appears and the previous one goes, so the
        // two checks below need no wait of their own.
        EXPECT_TRUE(showsWithin("Pointer", s.pane, 2.0));
        EXPECT_TRUE(shows("Pane", s.pane));
        EXPECT_FALSE(shows("Pane", s.pane - 1));
    }
    // PLAY is the last open word, so this advance ends the step instead of opening another pane.
    found(0);
    ob->advanceState();
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_EQ(GameModel::inOBState, GameModel::OB_NIL);
    EXPECT_EQ(gates(), std::make_pair(Coord{-1, -1}, Coord{-1, -1}));
    EXPECT_EQ(GameModel::demoATT, 0);
    EXPECT_EQ(GameModel::demoAdvT, 0);
    EXPECT_TRUE(bit(0));
    // Read from the saved record, not from memory: the bit must already be stored when the step
    // ends.
    EXPECT_EQ(savedPrefs().obFlag & 1, 1);
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(analytics().events().size(), 2u);
    EXPECT_EQ(analytics().events()[0].name, "tutorial_begin");
    EXPECT_EQ(analytics().events()[1].name, "tutorial_complete");
    EXPECT_EQ(analytics().events()[1].text("tutorial"), "FirstGame");
    // Long enough for late panes and for several polls; with bit 0 set the poll must not start the
    // step again.
    run(3.0);
    EXPECT_FALSE(shows("Pane", 404));
    EXPECT_FALSE(shows("Pointer", 404));
    EXPECT_FALSE(GameModel::runningOB);
}

TEST_F(OnboardingTest, AWordFoundOutOfOrderHandsThePointerToTheNextOpenWord) {
    struct Case {
        const char* what;
        std::vector<int32_t> foundBefore403;  // besides KEY
        std::vector<int32_t> foundBefore404;
        std::pair<Coord, Coord> at403, at404;
        int32_t word404;
    } cases[] = {
        {"in order", {}, {1}, {{2, 1}, {2, 3}}, {{3, 2}, {4, 2}}, 0},
        {"CLUE with KEY", {1}, {0}, {{1, 4}, {3, 4}}, {{1, 4}, {3, 4}}, 2},
        {"PLAY before CLUE", {}, {0}, {{2, 1}, {2, 3}}, {{2, 1}, {2, 3}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round leaves its step running and may leave bits set, and either would keep
        // forceOBCheck() from starting the first game anew.
        GameModel::runningOB = false;
        prefs().obFlag = 0;
        playBoard(CrosswordController::fixedBoardText(0));
        ob->forceOBCheck();
        ASSERT_TRUE(GameModel::runningOB);
        ob->advanceState();
        found(2);
        for (int32_t w : c.foundBefore403) found(w);
        ob->advanceState();
        EXPECT_EQ(gates(), c.at403);
        for (int32_t w : c.foundBefore404) found(w);
        ob->advanceState();
        EXPECT_EQ(gates(), c.at404);
        // In the last row PLAY is found early, so at pane 404, where word 0 is due in order, the
        // controller goes back to CLUE, word 1, and its gates.
        EXPECT_EQ(ob->activeWord, c.word404);
        // Lets the delayed panes and pointers of this round come due before the next round starts.
        run(3.0);
    }
}

TEST_F(OnboardingTest, APaneOrPointerOvertakenBeforeItsDelayNeverShows) {
    ob->forceOBCheck();
    // The Y picked up 0.3 s into the step, while pane 401 and its hand were still pending; KEY solved
    // 0.3 s after the pickup, while pane 402 and its drag pointer were.
    run(0.3);
    ob->advanceState();
    run(0.3);
    found(2);
    ob->advanceState();
    // The pane number changes at once, ahead of the delayed display.
    EXPECT_EQ(ob->onPane, 403);
    bool early = false;
    // Looks after each frame, since a stale pane that showed briefly and hid again would be missed
    // by one check at the end.
    for (int i = 0; i < 60; ++i) {
        run(kFrame);
        early = early || shows("Pane", 401) || shows("Pointer", 401) || shows("Pane", 402) ||
                shows("Pointer", 402);
    }
    EXPECT_FALSE(early);
    EXPECT_TRUE(shows("Pane", 403));
    EXPECT_TRUE(shows("Pointer", 403));
}

TEST_F(OnboardingTest, TheFirstGameStartsOnlyOnTheFixedFirstBoardAndComesBackAfterAStop) {
    // A repaired or restored record at games played 0 on another board: nothing starts, the bit stays
    // clear and the check keeps choosing it without harm.
    playBoard(CrosswordController::fixedBoardText(1));
    run(2.0);
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_FALSE(bit(0));
    // Still the initial 0: a started step would have put 1 here and an ended one -1.
    EXPECT_EQ(GameModel::demoABP.x, 0);

    playBoard(CrosswordController::fixedBoardText(0));
    run(0.6);
    ASSERT_TRUE(GameModel::runningOB);
    ob->advanceState();
    // The app stops here: the running state is not kept, the bit is still clear on the device.
    GameModel::SavePrefs(true, true);
    EXPECT_EQ(savedPrefs().obFlag & 1, 0);
    // Acts out the restart: the running flag is dropped by hand, the saved record is loaded with
    // bit 0 clear, and the check chooses the first game again.
    GameModel::runningOB = false;
    GameModel::LoadPrefs();
    GameModel::updateOBFlagState();
    EXPECT_EQ(GameModel::nextOBState, GameModel::OB_FIRST_GAME);
}

TEST_F(OnboardingTest, ButtonsAndPanesWithoutARuleLeaveTheStepRunning) {
    ob->forceOBCheck();
    ASSERT_TRUE(GameModel::runningOB);
    engine::LogCapture log;
    ob->obHitButton(401);    // a first-game pane has no OK rule
    ob->obHitButton(12345);  // no pane carries this id
    ob->obExitButton(12345);
    // "-7" parses as a number, so the call counts as handled although no pane has that id. "4O1"
    // contains a letter O and is refused.
    EXPECT_TRUE(ob->receiveCall("obHitButton", "-7"));
    EXPECT_FALSE(ob->receiveCall("obHitButton", "4O1"));
    // The pane number is taken over even though the pane is missing, which is why the advance
    // below is logged from pane 999. The error comes once the 0.1 s delay has run out.
    ob->showPane(999, 0.1f);  // no such pane in the scene
    run(0.2);
    ob->advanceState();
    EXPECT_TRUE(GameModel::runningOB);
    EXPECT_EQ(GameModel::inOBState, GameModel::OB_FIRST_GAME);
    EXPECT_TRUE(log.contains("Advance OB State from pane 999"));
    EXPECT_TRUE(log.containsError("Onboarding pane 999 is not in the scene"));
    EXPECT_EQ(completions, 0);
}

TEST_F(OnboardingTest, ExitingThePickNamePaneEndsItAsDoneAndScrollsTheLeaderboardAgain) {
    engine::GameObject* pane = root("LeaderboardPane");
    auto* scroll = pane->createChild("Scroll View")->addComponent<engine::ScrollView>();
    // Switched off beforehand, so that finding it enabled later proves the exit turned it on.
    scroll->setEnabled(false);
    ui_->leaderboardPane = pane;
    GameModel::analyticsReady = true;
    // The step is set up by hand, as the scene has no pane 441 and the exit needs only this state.
    GameModel::runningOB = true;
    GameModel::inOBState = GameModel::OB_PICK_NAME;
    ob->tutName = "PickName";
    ob->obExitButton(441);
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_TRUE(bit(4));
    EXPECT_TRUE(savedPrefs().obFlag & (1 << 4));
    EXPECT_TRUE(scroll->enabled());
    EXPECT_FALSE(GameModel::forceNameEntry);
    // Leaving by the exit button still counts as a completion, but analytics gets a single
    // tutorial_exit and no tutorial_complete.
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(analytics().events().size(), 1u);
    EXPECT_EQ(analytics().events()[0].name, "tutorial_exit");
    EXPECT_EQ(analytics().events()[0].text("tutorial"), "PickName");
}

TEST_F(OnboardingTest, DirectStartsNeedTheirPaneAreDroppedOverARunningStepAndEndOnTheirRule) {
    struct Case {
        const char* what;
        // run starts the step and end closes it by its own rule: an advance for the store and the
        // swap, the pane's button for the reward ad. tapCode is the demoATT expected in between.
        std::function<void(OnboardingController&)> run, end;
        int32_t step, tapCode, pane;
    } cases[] = {
        {"store", [](OnboardingController& o) { o.runOBStore(); },
         [](OnboardingController& o) { o.advanceState(); }, GameModel::OB_STORE, 64, 451},
        {"mosaic swap", [](OnboardingController& o) { o.runOBMosaicSwap(); },
         [](OnboardingController& o) { o.advanceState(); }, GameModel::OB_MOSAIC_SWAP, 16, 507},
        {"reward ad", [](OnboardingController& o) { o.runOBRewardAd(); },
         [](OnboardingController& o) { o.obHitButton(491); }, GameModel::OB_REWARD_AD, 0, 491},
    };
    // Leaves the crossword, otherwise the poll could start the first game on the fixture's board
    // during the runs below.
    GameModel::theUIState = UIController::UI_IN_MAIN;
    GameModel::gameState = GameModel::GS_INIT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Over a running step the start is dropped and its bit stays clear.
        GameModel::runningOB = true;
        GameModel::inOBState = GameModel::OB_FIRST_GAME;
        c.run(*ob);
        EXPECT_EQ(GameModel::inOBState, GameModel::OB_FIRST_GAME);
        GameModel::runningOB = false;
        GameModel::inOBState = GameModel::OB_NIL;

        // Moves time on, so lastOBStart can equal the present timestamp only if this start wrote
        // it.
        clock().advance(10);
        c.run(*ob);
        ASSERT_TRUE(GameModel::runningOB);
        EXPECT_EQ(GameModel::inOBState, c.step);
        EXPECT_EQ(GameModel::demoATT, c.tapCode);
        EXPECT_EQ(OnboardingController::lastOBStart, GameModel::timestamp());
        run(0.2);
        EXPECT_TRUE(shows("Pane", c.pane));
        c.end(*ob);
        EXPECT_FALSE(GameModel::runningOB);
        EXPECT_EQ(GameModel::demoATT, 0);
        EXPECT_TRUE(bit(c.step));
        EXPECT_TRUE(savedPrefs().obFlag & (1 << c.step));
        // The step is over at once, while its pane is given up to a second to disappear.
        run(1.0);
        EXPECT_FALSE(shows("Pane", c.pane));
        // Shown once.
        c.run(*ob);
        EXPECT_FALSE(GameModel::runningOB);
    }
    // Without its pane in the scene a step would gate the game with nothing to close it: not started.
    prefs().obFlag = 0;
    object("Pane", 451)->setParent(nullptr);
    ob->obObjects.erase("Pane451");
    ob->runOBStore();
    EXPECT_FALSE(GameModel::runningOB);
    // A start that was refused is not recorded as done, so the step can still run later.
    EXPECT_FALSE(bit(GameModel::OB_STORE));
}

TEST_F(OnboardingTest, AStepRunsAndEndsWhileAnalyticsIsNotReadyAndStrayBitsAreHarmless) {
    // Sets bits 28 to 31, above the step bits. The top one makes the int32_t negative, hence the
    // unsigned casts in the comparisons.
    prefs().obFlag = static_cast<int32_t>(0xF0000000u);
    ob->forceOBCheck();
    ASSERT_TRUE(GameModel::runningOB);
    EXPECT_EQ(ob->tutName, "FirstGame");
    // The word is marked after the advance, because the first advance is the pickup and needs
    // none. The fourth advance, after PLAY, ends the step.
    for (int32_t w : {2, 1, 0}) {
        ob->advanceState();
        found(w);
    }
    ob->advanceState();
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_TRUE(analytics().events().empty());
    EXPECT_EQ(completions, 1);
    // Ending adds bit 0 and keeps the stray bits: 0xF0000000 becomes 0xF0000001.
    EXPECT_EQ(static_cast<uint32_t>(savedPrefs().obFlag), 0xF0000001u);
    // Ending with no step marks nothing.
    ob->endOnboarding(true);
    EXPECT_EQ(static_cast<uint32_t>(prefs().obFlag), 0xF0000001u);
}

TEST_F(OnboardingTest, AUniversalPointerWhoseTargetIsMissingStaysHiddenWithOneLogLine) {
    engine::LogCapture log;
    ob->showUniversalPointer(451, 0.2f);
    run(0.5);
    EXPECT_FALSE(ob->universalPointer->activeSelf());
    int lines = 0;
    // Adds 1 for an error line naming the missing target. A total of 1 shows that the message is
    // not repeated from frame to frame.
    for (const auto& l : log.lines()) lines += l.error && l.text.find("GPIndicatorRoot") != std::string::npos;
    EXPECT_EQ(lines, 1);

    engine::GameObject* target = root("GPIndicatorRoot");
    target->transform().localPosition = {2, 3, 0};
    ob->showUniversalPointer(451, 0.2f);
    run(0.5);
    EXPECT_TRUE(ob->universalPointer->activeSelf());
    const engine::Vec3 at = ob->universalPointer->worldPosition();
    // The pointer sits beside its target, 1.5 to the right and 0.25 below: (2, 3) gives (3.5,
    // 2.75).
    EXPECT_NEAR(at.x, 3.5f, 1e-4);
    EXPECT_NEAR(at.y, 2.75f, 1e-4);
}

}  // namespace
