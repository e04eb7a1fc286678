// The interface state machine on the shipped main scene: the scene inventory, what each screen shows,
// pauses and saves, the back-stack with its redirects, and moves asked for from inside moves.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "content/Tournaments.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "puzzle/Playboard.h"
#include "ui/InterfaceTestFixture.h"

namespace {

using UI = UIController;

// Checks the interface's state machine on a loaded main scene: which state a move lands in, what
// its entry and exit actions change, and what is left on the back-stack. Moves come from button
// commands, from moveToUIState with a stack operation and an overlay flag, and from
// reverseUIState. The bottom entry of the stack is the screen the player is on when nothing lies
// over it, so a size of one means there is nothing to go back to. Some actions finish a little
// after the move, hence the waits before their results are read.
TEST_F(InterfaceTest, TheShippedSceneBindsTheInventoryAndOpensOnTheMainScreen) {
    UIController& ui = load();
    // The objects of other parts of the scene that the interface reads but that those parts bring.
    // The theme effect on show is set when the skin's effect is placed, not by the scene.
    const std::set<std::string> elsewhere = {"curPFXRoot"};
    // All unbound references are gathered before the check, so one gap does not hide how the rest
    // of the list is handled.
    std::vector<std::string> unbound;
// Expanded once for each name in the reference list. The stringized name serves both for the
// lookup among the exceptions and for the failure text, and a reference added to the list is
// checked with no change here.
#define CHECK_REF(name) \
    if (!ui.name && !elsewhere.count(#name)) unbound.push_back(#name);
    // The message below names the first gap. It is evaluated only on failure, so front() is not
    // called on an empty list.
    VANTORIL_UI_SCENE_REFS(CHECK_REF)
#undef CHECK_REF
    EXPECT_TRUE(unbound.empty()) << unbound.front();
    EXPECT_NE(ui.theGameController, nullptr);
    EXPECT_NE(ui.theOnboardingController, nullptr);
    EXPECT_NE(ui.theAdController, nullptr);

    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    // GameModel carries a copy of the state for code outside the interface, and it must agree with
    // the controller's.
    EXPECT_EQ(GameModel::theUIState, UI::UI_IN_MAIN);
    ASSERT_EQ(ui.uiStateStack.size(), 1u);
    EXPECT_EQ(ui.uiStateStack[0].first, UI::UI_IN_MAIN);
    EXPECT_TRUE(shown(ui.playGameButton));
    EXPECT_TRUE(shown(ui.leaderboardButton)) << "20 games played";
    EXPECT_FALSE(shown(ui.backButton));
    EXPECT_FALSE(ui.prefsPane->activeSelf());

    // A set keeps equal names once, so two states sharing a name, or a common fallback text, would
    // bring the count below 46.
    std::set<std::string> names;
    for (int s = 0; s <= UI::UI_HOLD; ++s) names.insert(UIController::stateName(s));
    EXPECT_EQ(names.size(), 46u);
    EXPECT_EQ(UIController::stateName(UI::UI_IN_STORE), "UI_IN_STORE");
    for (const char* c : {"settings", "storemt", "cancelmc", "deactivatehfh", "exitgame"})
        EXPECT_TRUE(UIController::isButtonName(c)) << c;
    EXPECT_FALSE(UIController::isButtonName("Settings"));

    // A scene button reaches the interface through its binding.
    ASSERT_TRUE(driver_->pressButton("Canvas/PrefsButton"));
    EXPECT_EQ(ui.curState, UI::UI_IN_SETTINGS);
}

// What a player notices on entering and leaving a screen.
TEST_F(InterfaceTest, EntryAndExitActionsOfTheScreens) {
    // A screen is entered, checked, left with back and checked again. The loop waits between these
    // steps, so the checks see the settled screen.
    struct Case {
        const char* name;
        std::function<void(UIController&)> enter;
        std::function<void(UIController&)> afterEntry;
        std::function<void(UIController&)> afterBack;
    };
    // Several rows set a value the screen is expected to take away and give back. Board input, for
    // example, is switched on before the overlay, must be off under it and on again after back;
    // otherwise the last check could not tell a restored value from an untouched one.
    const std::vector<Case> cases = {
        {"settings shows its pane and the back button, and saves a change on leaving",
         [](UIController& ui) { ui.hitButtonDebounced("settings"); },
         [](UIController& ui) {
             EXPECT_TRUE(ui.prefsPane->activeSelf());
             EXPECT_TRUE(shown(ui.backButton));
             EXPECT_TRUE(ui.backgroundFadeButton->activeSelf());
             EXPECT_FALSE(shown(ui.playGameButton));
             // Stands in for a player's toggle: the new value together with the flag that marks
             // the preferences as changed. Leaving the settings is expected to clear the flag.
             GameModel::gamePrefs->sfxOn = 0;
             GameModel::prefsChanged = true;
         },
         [](UIController& ui) {
             EXPECT_FALSE(ui.prefsPane->activeSelf());
             EXPECT_FALSE(ui.backgroundFadeButton->activeSelf());
             EXPECT_FALSE(shown(ui.backButton));
             EXPECT_TRUE(shown(ui.playGameButton));
             EXPECT_FALSE(GameModel::prefsChanged) << "the change was saved";
         }},
        {"the out-of-gold dialog over the board holds board input until it closes",
         [](UIController& ui) {
             ui.externalPlayCrossword();
             GameModel::pbInputAllowed = true;
             ui.showOutOfGoldDialog();
         },
         [](UIController& ui) {
             EXPECT_TRUE(ui.outOfGoldDialog->activeSelf());
             EXPECT_FALSE(GameModel::pbInputAllowed);
             EXPECT_TRUE(GameModel::crosswordSolverShowing) << "the board stays up under the dialog";
         },
         [](UIController& ui) {
             EXPECT_FALSE(ui.outOfGoldDialog->activeSelf());
             EXPECT_TRUE(GameModel::pbInputAllowed);
             EXPECT_EQ(ui.curState, UI::UI_IN_CROSSWORD);
         }},
        {"the definition shows the looked-up word over the board",
         [](UIController& ui) {
             ui.externalPlayCrossword();
             // The definition is asked for over a live board, and the word and its text are in
             // place beforehand because the pane is filled from them.
             GameModel::gameState = GameModel::GS_IN_GAME;
             GameModel::defWord = "clue";
             GameModel::defDefinition = "a hint";
             ui.hitButtonDebounced("definition");
         },
         [](UIController& ui) {
             EXPECT_TRUE(ui.definitionPane->activeSelf());
             EXPECT_EQ(ui.defWord->getComponent<engine::Text>()->text, "clue");
             EXPECT_EQ(ui.defDefinition->getComponent<engine::Text>()->text, "a hint");
             EXPECT_FALSE(GameModel::pbInputAllowed);
         },
         [](UIController& ui) {
             EXPECT_FALSE(ui.definitionPane->activeSelf());
             EXPECT_TRUE(GameModel::pbInputAllowed);
         }},
        {"the leaderboards end the tournament view and drop their fade",
         [](UIController& ui) {
             // Switched on before entry, so that finding it off afterwards shows it was ended by
             // the visit.
             GameModel::inTournament = true;
             ui.hitButtonDebounced("leaderboard");
         },
         [](UIController& ui) {
             EXPECT_TRUE(ui.leaderboardPane->activeSelf());
             EXPECT_TRUE(ui.backgroundFadeButton->activeSelf());
             EXPECT_FALSE(shown(ui.goldIndicator));
         },
         [](UIController& ui) {
             EXPECT_FALSE(GameModel::inTournament);
             EXPECT_FALSE(ui.leaderboardPane->activeSelf());
             EXPECT_FALSE(ui.backgroundFadeButton->activeSelf());
             EXPECT_TRUE(shown(ui.goldIndicator));
         }},
        {"the reward wheel dims the HUD and restores it exactly",
         [](UIController& ui) {
             GameModel::gamePrefs->ddItem = 31;
             ui.hitButtonDebounced("rewardwheel");
         },
         [](UIController& ui) {
             EXPECT_TRUE(ui.rewardWheel->activeSelf());
             EXPECT_TRUE(shown(ui.mosaicTokenIndicator));
             // The next line reads the first element. Inside a lambda a failed ASSERT leaves only
             // the lambda, so the case still goes on to its back step.
             ASSERT_FALSE(ui.dimImage.empty());
             // A channel at full brightness 1.0 becomes 0.30; the limit of 0.35 leaves a little
             // room.
             EXPECT_LT(ui.dimImage[0]->color.r, 0.35f) << "darkened to 30 %";
         },
         [](UIController& ui) {
             EXPECT_FALSE(ui.rewardWheel->activeSelf());
             // dimImageClr holds the original colour at the same index. The comparison is exact,
             // so brightening the dimmed colour by calculation could miss it through rounding,
             // while putting the stored one back cannot.
             for (size_t i = 0; i < ui.dimImage.size(); ++i)
                 EXPECT_EQ(ui.dimImage[i]->color, ui.dimImageClr[i]);
             EXPECT_EQ(ui.backgroundFadeSprite->getComponent<engine::Image>()->color.a, 0.0f);
         }},
        {"the tournament reward pane sounds when shown",
         [](UIController& ui) { ui.externalShowTournamentReward(); },
         [](UIController& ui) {
             EXPECT_TRUE(ui.tournamentRewardPane->activeSelf());
             auto* audio = ui.tournamentRewardPane->getComponent<engine::AudioSource>();
             ASSERT_NE(audio, nullptr);
             // Any entry in the source's log is enough here; which call it was is not checked.
             EXPECT_FALSE(audio->calls().empty());
             EXPECT_FALSE(shown(ui.playGameButton));
         },
         [](UIController& ui) {
             EXPECT_FALSE(ui.tournamentRewardPane->activeSelf());
             EXPECT_TRUE(shown(ui.playGameButton));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets fresh game state, preferences and scores, so a flag left by one screen
        // cannot decide the next. The reset comes first because the objects and values set after
        // it must survive until load() reads them.
        GameModel::ResetForTests();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        scores().local.tgp = 20;
        // Marks the news as already seen; an older index could open the what's-new screen in place
        // of the main screen.
        prefs().wni = GameModel::whatsNewIndex;
        UIController& ui = load();
        c.enter(ui);
        // Long enough for the half-second debounce and for delayed parts of the entry.
        seconds(0.6);
        c.afterEntry(ui);
        ui.hitButtonForced("back");
        seconds(0.6);
        c.afterBack(ui);
    }
}

TEST_F(InterfaceTest, LeavingTheBoardStoresItInTheSlotOfTheModeUnlessTheWordCountFollows) {
    // A play mode, the move that leaves the board, where it really lands, and the preference that
    // should receive the board. The slot is a pointer to member, so one check serves all three
    // modes.
    struct Case {
        const char* mode;
        bool daily;
        bool tournament;
        UI::eUIState to;
        UI::eUIState landsOn;
        std::string Prefs::*slot;
    };
    // landsOn differs from to where leaving is redirected: a daily board asked to go to the main
    // screen lands on the daily progress, a tournament board on the leaderboards. Going to the
    // mosaic is not redirected, yet the tournament board is stored all the same.
    const std::vector<Case> cases = {
        {"level", false, false, UI::UI_IN_MAIN, UI::UI_IN_MAIN, &Prefs::pbrd},
        {"daily", true, false, UI::UI_IN_MAIN, UI::UI_IN_DAILYPROGRESS, &Prefs::dpBrd},
        {"tournament", false, true, UI::UI_IN_MAIN, UI::UI_IN_LEADERBOARDS, &Prefs::tcBrd},
        {"tournament to the mosaic", false, true, UI::UI_IN_MOSAIC, UI::UI_IN_MOSAIC, &Prefs::tcBrd},
    };
    UIController& ui = load();
    auto board = std::make_shared<Playboard>();
    ASSERT_TRUE(board->unBundlePlayboard(prefs().pbrd));
    // The expected text is what the board itself writes after being read, so the comparison does
    // not depend on the stored form being identical to a freshly written one.
    const std::string text = board->bundlePlayboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The play screen loads the board of the mode from its slot once the pane is in.
        GameModel::playingDaily = c.daily;
        GameModel::inTournament = c.tournament;
        // All three slots are filled, so the play screen finds a board whichever mode is on.
        prefs().pbrd = prefs().dpBrd = prefs().tcBrd = text;
        ui.externalPlayCrossword();
        seconds(0.3);
        GameModel::playboard = board;
        // Emptied once the board is up. Text found in the slot later can therefore only have been
        // written by leaving the board.
        prefs().pbrd = prefs().dpBrd = prefs().tcBrd = "";
        // The mosaic is pushed over the board and the other targets reset the stack, which is why
        // the stack size is checked only for the latter.
        ui.moveToUIState(c.to, c.to == UI::UI_IN_MOSAIC ? UI::OP_PUSH : UI::OP_RESET, false);
        EXPECT_EQ(ui.curState, c.landsOn);
        EXPECT_EQ(prefs().*c.slot, text);
        EXPECT_TRUE(fileExists(GameModel::kPrefsV2File)) << "saved";
        // The board is taken down with a delay, so its flag is read only after this wait.
        seconds(0.7);
        EXPECT_FALSE(GameModel::crosswordSolverShowing);
        if (c.landsOn != UI::UI_IN_MOSAIC) {
            EXPECT_EQ(ui.uiStateStack.size(), 1u) << "redirects reset the stack";
        }
        ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    }
    // Back to level mode, so that the slot in question is pbrd again.
    GameModel::playingDaily = GameModel::inTournament = false;
    ui.externalPlayCrossword();
    seconds(0.3);
    // Emptied before leaving, so a board stored by mistake would show up as text.
    prefs().pbrd = "";
    ui.moveToUIState(UI::UI_IN_WORDSCOUNT, UI::OP_RESET, false);
    EXPECT_TRUE(prefs().pbrd.empty()) << "the word count follows the finished board without storing it";
    // The move also has to record that a level was just finished.
    EXPECT_TRUE(GameModel::justFinishedLevel);
}

// Leaving before the board has loaded (or after its finish) must not put what happens to be in memory
// over the board waiting in the slot.
TEST_F(InterfaceTest, LeavingTheBoardStoresOnlyABoardThatWasLoaded) {
    UIController& ui = load();
    // The board waiting in the slot, which must come through every round unchanged.
    const std::string next = prefs().pbrd;
    // The first two states come before a board is in play and the last after it has ended; in none
    // of them may leaving write to the slot.
    for (auto state : {GameModel::GS_INIT, GameModel::GS_START_GAME, GameModel::GS_GAME_ENDED}) {
        SCOPED_TRACE(state);
        GameModel::playingDaily = GameModel::inTournament = false;
        ui.externalPlayCrossword();
        seconds(0.3);
        // An empty board in memory makes a wrong store visible: its text would replace the waiting
        // one.
        GameModel::playboard = std::make_shared<Playboard>();  // nothing loaded yet
        // Set after the wait, directly before the move, so that the play screen's own start cannot
        // change it again.
        GameModel::gameState = state;
        ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
        EXPECT_EQ(prefs().pbrd, next);
        seconds(0.7);
    }
}

TEST_F(InterfaceTest, BackStackWithOverlays) {
    UIController& ui = load();
    // A store opened from the main screen: going back enters the main screen again.
    press("store");
    ASSERT_EQ(ui.curState, UI::UI_IN_STORE);
    EXPECT_FALSE(ui.curAdditive);
    EXPECT_TRUE(ui.storePane->activeSelf());
    // An overlay on the store keeps the store; backing out of it runs only its own exit.
    ui.moveToUIState(UI::UI_IN_OUTOFGOLD_DIALOG, UI::OP_PUSH, true);
    EXPECT_TRUE(ui.storePane->activeSelf());
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    EXPECT_TRUE(ui.storePane->activeSelf());
    ui.hitButtonForced("back");
    seconds(0.6);
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    EXPECT_FALSE(ui.storePane->activeSelf());
    EXPECT_TRUE(shown(ui.playGameButton)) << "the main screen was entered again";

    // A store over the board: going back closes only the store; the board is not entered again.
    ui.externalPlayCrossword();
    seconds(0.5);
    GameModel::gameState = GameModel::GS_IN_GAME;
    // Set by hand so that both changes can be seen: off while the store lies over the board, on
    // again after back.
    GameModel::pbInputAllowed = true;
    press("store");
    ASSERT_EQ(ui.curState, UI::UI_IN_STORE);
    EXPECT_TRUE(ui.curAdditive);
    EXPECT_FALSE(GameModel::pbInputAllowed);
    GameModel::goingToPlay = true;  // the board's entry would clear it
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_CROSSWORD);
    EXPECT_TRUE(GameModel::pbInputAllowed);
    // Gives a delayed part of the board's entry time to run, as it would clear the flag only then.
    seconds(0.3);
    EXPECT_TRUE(GameModel::goingToPlay) << "the board's entry did not run again";
    EXPECT_EQ(ui.uiStateStack.size(), 1u);

    // Back from the base entry changes nothing further.
    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    // The reset left a single entry, so these calls go past the bottom of the stack. The last one
    // runs on an empty stack and must neither fail nor change the state.
    ui.reverseUIState();
    ui.reverseUIState();
    EXPECT_TRUE(ui.uiStateStack.empty());
    ui.reverseUIState();
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
}

TEST_F(InterfaceTest, RedirectsAndTheFirstMoveOutOfInit) {
    // A stored news index and the screen the first move should reach. An index of 0 goes straight
    // to the main screen and 42, one behind, shows the news; both are then stored as 43, so the
    // news is not shown again.
    struct WniCase {
        int32_t wni;
        UI::eUIState lands;
    };
    for (const WniCase c : {WniCase{0, UI::UI_IN_MAIN}, WniCase{42, UI::UI_IN_WHATSNEW}}) {
        SCOPED_TRACE(c.wni);
        // Has to be set before load(), because the first move out of the initial state happens
        // inside it.
        prefs().wni = c.wni;
        UIController& ui = load();
        EXPECT_EQ(ui.curState, c.lands);
        EXPECT_EQ(prefs().wni, 43);
        EXPECT_EQ(ui.uiStateStack.size(), 1u);
        EXPECT_EQ(ui.whatsNewPane->activeSelf(), c.lands == UI::UI_IN_WHATSNEW);
    }

    // The daily calendar hands over to the wheel when a series spin was won.
    UIController& ui = *ui_;
    ui.moveToUIState(UI::UI_IN_DAILYPROGRESS, UI::OP_RESET, false);
    // Set while the calendar is up, since it is leaving the calendar that looks at it.
    GameModel::dpSpinAwarded = true;
    prefs().ddItem = 31;
    ui.moveToUIState(UI::UI_IN_SETTINGS, UI::OP_PUSH, false);
    // The settings were asked for, but the won spin takes precedence. The flag is used up by this,
    // and although the move was a push, the redirect leaves a single entry.
    EXPECT_EQ(ui.curState, UI::UI_IN_REWARDWHEEL);
    EXPECT_FALSE(GameModel::dpSpinAwarded);
    EXPECT_EQ(ui.uiStateStack.size(), 1u);
}

// The value 1 in tmSlv marks a reward still to be paid. The main screen's entry pays 250, so 100
// gold becomes 350, and sets the value to 2.
TEST_F(InterfaceTest, TheTournamentRewardIsPaidOnceWhenTheMainScreenOpens) {
    prefs().tmSlv = 1;
    GameModel::myGold = 100;
    UIController& ui = load();
    EXPECT_EQ(ui.curState, UI::UI_IN_TOUR_COMPLETE_DIALOG) << "the move asked for inside the main entry ran";
    EXPECT_EQ(prefs().tmSlv, 2);
    EXPECT_EQ(GameModel::myGold, 350);
    EXPECT_TRUE(ui.tourCompleteDialog->activeSelf());
    EXPECT_EQ(ui.tourCompleteDialog->find("Gold/GoldValue")->getComponent<engine::Text>()->text, "x250");
    EXPECT_EQ(ui.uiStateStack.size(), 1u);
    // The dialog's move was asked for while another was still running; the flag must be down once
    // both are finished, or later moves would look like nested ones.
    EXPECT_FALSE(GameModel::inUIStateChange);
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    EXPECT_FALSE(ui.tourCompleteDialog->activeSelf());
    EXPECT_TRUE(shown(ui.playGameButton));
    // Going back enters the main screen a second time. With tmSlv at 2 nothing more is paid, so
    // the gold stays at 350.
    EXPECT_EQ(GameModel::myGold, 350);
}

TEST_F(InterfaceTest, MovesFromInsideMovesAndHandlersKeepTheStackExact) {
    UIController& ui = load();
    // Pushing the screen that is already up leaves no dead back step.
    ui.moveToUIState(UI::UI_IN_OUTOFGOLD_DIALOG, UI::OP_PUSH, true);
    ui.moveToUIState(UI::UI_IN_OUTOFGOLD_DIALOG, UI::OP_PUSH, true);
    // The main screen and one dialog; a second entry for the dialog would make the next back
    // appear to do nothing.
    EXPECT_EQ(ui.uiStateStack.size(), 2u);
    ui.reverseUIState();
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);

    // Deleting the account from a dialog two levels above the main screen lands on the main screen.
    press("settings");
    press("delete");
    ASSERT_EQ(ui.curState, UI::UI_IN_DELETE_DIALOG);
    EXPECT_TRUE(ui.deleteDialog->activeSelf());
    // Called with the main screen, the settings and the dialog stacked up. It must close both
    // upper levels, and not just step back once to the settings.
    ui.deleteUserAccount();
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    EXPECT_FALSE(ui.deleteDialog->activeSelf());
    EXPECT_FALSE(ui.prefsPane->activeSelf() && shown(ui.prefsPane));
    // A probe for the delayed part of entering the main screen: set after the move, it must be
    // cleared within the wait.
    GameModel::adFire = 1;
    seconds(0.4);
    EXPECT_EQ(GameModel::adFire, 0);
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    EXPECT_EQ(ui.uiStateStack.size(), 1u);

    // A reset from an overlay also closes the board the overlay lay on.
    ui.externalPlayCrossword();
    seconds(0.3);
    ui.hitButtonDebounced("hfhactive");
    ASSERT_EQ(ui.curState, UI::UI_IN_HFH_ACTIVE_DIALOG);
    // The dialog is an overlay, so the board beneath it has not been left yet. The reset has to
    // run the board's exit as well as the dialog's.
    ui.hitButtonForced("main");
    EXPECT_FALSE(ui.hfhActiveDialog->activeSelf());
    // The dialog is gone at once, but the board's flag falls only after its delayed closing.
    seconds(0.7);
    EXPECT_FALSE(GameModel::crosswordSolverShowing);
    EXPECT_EQ(ui.uiStateStack.size(), 1u);
}

}  // namespace
