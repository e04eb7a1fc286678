// The interface's commands, HUD layout, frame pacing and dialogs on the shipped main scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "commerce/IAPManager.h"
#include "commerce/StoreController.h"
#include "online/GameCore.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "ui/InterfaceTestFixture.h"

namespace {

using UI = UIController;

// Drives the interface controller through named button commands and direct state moves on a loaded
// main scene, then checks the state it lands in, what is shown, texts, layout, frame interval and
// sounds. The tests steer it from outside through the static fields of GameModel and the fixture's
// prefs() and scores(), so values are set before the command or move that reads them. Where a
// table of cases shares one loaded scene, state left by one case reaches the next unless it is put
// back. The waits let the half-second debounce and delayed closings run out before the next step.
TEST_F(InterfaceTest, CommandGuards) {
    UIController& ui = load();
    // Debounce: a second press within half a second is ignored, a later one is taken.
    ui.hitButtonDebounced("settings");
    // The forced form is not held back by the debounce, so it leaves the settings at once. The
    // next press on settings still falls within the half second and is dropped, which is why the
    // main screen stays up.
    ui.hitButtonForced("back");
    ui.hitButtonDebounced("settings");
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    seconds(0.6);
    ui.hitButtonDebounced("settings");
    EXPECT_EQ(ui.curState, UI::UI_IN_SETTINGS);
    ui.hitButtonForced("back");
    // Lets the window opened by the last press on settings run out, so that it cannot swallow the
    // first command of the table.
    seconds(0.6);

    // One command sent from the main screen. arrange changes only what differs from the defaults
    // the loop sets, and expected is the state after the command, with UI_IN_MAIN standing for a
    // refusal.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* command;
        UI::eUIState expected;
    };
    // Two rows need a closer look. The mosaic path with five pictures is not refused but answered
    // with the lock dialog, five being the last value under the limit of six. The last row shows
    // that names are matched by case: "Settings" is unknown while "settings" works.
    const std::vector<Case> cases = {
        {"a tutorial step with the settings code lets settings through",
         [] {
             GameModel::runningOB = true;
             GameModel::demoATT = 512;
         },
         "settings", UI::UI_IN_SETTINGS},
        {"a tutorial step with another code blocks it",
         [] {
             GameModel::runningOB = true;
             GameModel::demoATT = 128;
         },
         "settings", UI::UI_IN_MAIN},
        {"the leaderboards wait while a game starts", [] { GameModel::startingGame = true; }, "leaderboard",
         UI::UI_IN_MAIN},
        {"the store opens from the main screen", [] {}, "store", UI::UI_IN_STORE},
        {"the store waits for a first game", [] { GameModel::gameScores->local.tgp = 0; }, "store",
         UI::UI_IN_MAIN},
        {"the mosaic paths are locked below six pictures", [] { GameModel::gamePrefs->mMax = 5; },
         "mosaicpath", UI::UI_IN_MPATH_LOCK_DIALOG},
        {"settings panes only from the settings", [] {}, "rules", UI::UI_IN_MAIN},
        {"a clue report needs a clue", [] {}, "reportclue", UI::UI_IN_MAIN},
        {"an unknown name does nothing", [] {}, "Settings", UI::UI_IN_MAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes whatever the previous case opened and resets the stack, so each command starts
        // from the main screen alone.
        ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
        GameModel::runningOB = false;
        GameModel::demoATT = 0;
        GameModel::startingGame = false;
        // Twenty games are enough for the store to open; the first-game case overrides this with
        // 0.
        scores().local.tgp = 20;
        prefs().mMax = 1;
        // Has to come after the defaults, which would otherwise overwrite what the case arranges.
        c.arrange();
        press(c.command);
        EXPECT_EQ(ui.curState, c.expected);
    }
    GameModel::runningOB = false;

    // During a purchase only the out-of-gold dialog can be closed.
    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    press("store");
    // With a purchase running even a forced back leaves the store open. The dialog put over it
    // does close, and landing on the store again shows that this back removed the dialog and
    // nothing below it.
    GameModel::inPurchase = 1;
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    ui.showOutOfGoldDialog();
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    // Cleared here because the steps below leave the store with back, which a running purchase
    // would refuse.
    GameModel::inPurchase = 0;

    // The store is refused on a finished board and opened over a live one.
    ui.externalPlayCrossword();
    // Set after the crossword has been entered, so that the store command sees exactly this state.
    // The same command is then repeated with only the game state changed.
    GameModel::gameState = GameModel::GS_GAME_ENDED;
    press("store");
    EXPECT_EQ(ui.curState, UI::UI_IN_CROSSWORD);
    GameModel::gameState = GameModel::GS_IN_GAME;
    press("store");
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    // An additive store lies over the board and keeps it, while one opened from the main screen
    // replaces what was there.
    EXPECT_TRUE(ui.curAdditive);

    // From the gallery the store first goes back to the main screen and opens over it.
    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    prefs().mMax = 3;
    press("gallery");
    ASSERT_EQ(ui.curState, UI::UI_IN_GALLERY);
    press("store");
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    // The store is not an overlay here, and the gallery is no longer beneath it: the back that
    // follows reaches the main screen, not the gallery.
    EXPECT_FALSE(ui.curAdditive);
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
}

TEST_F(InterfaceTest, HudButtonsAreGatedByProgress) {
    UIController& ui = load();
    // One level of progress and what the main screen should then show. The pictures are tested on
    // both sides of their limit, 5 and 6, while 7 and 12 games only bracket the limit for the
    // other buttons. Both values change together, so a failing button does not tell by itself
    // which value it followed.
    struct Case {
        int32_t tgp;
        int32_t mMax;
        bool leaderboard;
        bool daily;
        bool pathLock;
    };
    for (const Case c : {Case{7, 5, false, false, true}, Case{12, 6, true, true, false}}) {
        SCOPED_TRACE(c.tgp);
        // Progress is set before the moves because entering the main screen decides which buttons
        // appear.
        scores().local.tgp = c.tgp;
        prefs().mMax = c.mMax;
        ui.moveToUIState(UI::UI_IN_CROSSWORD, UI::OP_RESET, false);  // hides the main screen's buttons
        ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
        EXPECT_EQ(shown(ui.leaderboardButton), c.leaderboard);
        EXPECT_EQ(shown(ui.playDailyButton), c.daily);
        EXPECT_TRUE(shown(ui.mosaicPathButton));
        // What the drawer draws: the fixed atlas's own lock sprite, not a bare name it cannot resolve.
        const auto drawn = ui.mosaicPathButton->getComponent<engine::Image>()->spriteAsset;
        const auto lock = engine::Resources::sprite("Atlases/FixedAtlas", "ButMPathLock");
        // Without this a missing lock sprite could equal a missing drawn sprite, and the locked
        // case would pass with nothing to draw.
        ASSERT_NE(lock, nullptr);
        // Comparing with the flag covers both directions: the lock must be drawn at five pictures
        // and must be gone at six.
        EXPECT_EQ(drawn == lock, c.pathLock);
    }
    // A tutorial step that must not be disturbed keeps the play button hidden. (A choice made before
    // a screen change is cleared by the change's own check; a running step stays.)
    GameModel::runningOB = true;
    GameModel::inOBState = GameModel::OB_SIGN_IN;
    // The round trip makes the main screen's entry run again with the tutorial step already in
    // place.
    ui.moveToUIState(UI::UI_IN_CROSSWORD, UI::OP_RESET, false);
    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    EXPECT_FALSE(shown(ui.playGameButton));
    // The flag has to agree with the button; the frame interval test relies on it to know that the
    // pulse can run.
    EXPECT_FALSE(ui.pgVisible);
}

TEST_F(InterfaceTest, HudLayoutForPhoneAndTabletAtTwoShapes) {
    // A device with its screen size and the layout expected from it. reduced and zoom are values
    // the layout writes into GameModel, not inputs.
    struct Case {
        int32_t deviceType;
        int width, height;
        float canvasHeight;
        float dailyY;
        float bannerY;
        bool reduced;
        float zoom;
    };
    // The canvas is 768 units wide, so 1080x1920 gives 768 * 1920 / 1080 = 1365.33 units of
    // height. Phones use 0.9 of that for the canvas, 1228.8, but the banner is placed from the
    // full height: -682.67 + 24 = -658.67. A 1536x2048 tablet has 1024 units, no 0.9 factor, and
    // its banner at -512 + 4 = -508. Only the squarer tablet, 1600x2000, is zoomed to 0.9.
    const std::vector<Case> cases = {
        {0, 1080, 1920, 768.0f * 1920 / 1080 * 0.9f, -390, -768 * (1920.0f / 1080) * 0.5f + 24, false, 1},
        {0, 1080, 2400, 768.0f * 2400 / 1080 * 0.9f, -390, -768 * (2400.0f / 1080) * 0.5f + 44, false, 1},
        {1, 1536, 2048, 768.0f * 2048 / 1536, -320, -768 * (2048.0f / 1536) * 0.5f + 4, true, 1},
        {1, 1600, 2000, 768.0f * 2000 / 1600, -320, -768 * (2000.0f / 1600) * 0.5f + 4, true, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceType) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        GameModel::deviceType = c.deviceType;
        // Both are checked as results below. Putting them back keeps a case from passing, or
        // failing, on what the previous one left in them.
        GameModel::hwsZoom = 1;
        GameModel::reducedHeight = false;
        // The size and the device type must be in place before load(), as the layout is read
        // straight after it.
        engine::Screen::set(c.width, c.height);
        // Each shape gets its own load, so nothing placed for the previous screen is carried over.
        UIController& ui = load();
        EXPECT_FLOAT_EQ(ui.theCanvas->rect().sizeDelta.y, c.canvasHeight);
        EXPECT_FLOAT_EQ(ui.playDailyButton->parent()->transform().localPosition.y, c.dailyY);
        EXPECT_FLOAT_EQ(ui.repBannerAd->transform().localPosition.y, c.bannerY);
        EXPECT_EQ(GameModel::reducedHeight, c.reduced);
        EXPECT_FLOAT_EQ(GameModel::hwsZoom, c.zoom);
        const bool tablet = c.deviceType == 1;
        EXPECT_EQ(ui.prefsButton->rect().sizeDelta, tablet ? engine::Vec2(86, 86) : engine::Vec2(96, 96));
        EXPECT_FLOAT_EQ(ui.rewardWheel->transform().localScale.x, tablet ? 1.0f : 1.2f);
        EXPECT_FLOAT_EQ(ui.goldIndicator->transform().localScale.x, tablet ? 0.85f : 1.0f);
        EXPECT_FLOAT_EQ(ui.tournamentsMainButtonTime->getComponent<engine::Text>()->fontSize,
                        tablet ? 22 : 27);
        // On tablets the solver is scaled along with the zoom, 0.94 at zoom 1 and 0.86 at 0.9. On
        // phones the info button is tied to the column of the next-level button, so the two are
        // compared with each other and not with a number.
        if (tablet) {
            EXPECT_FLOAT_EQ(ui.mosaicSolver->transform().localScale.x, c.zoom < 1 ? 0.86f : 0.94f);
            EXPECT_EQ(ui.galleryButton->parent()->transform().localPosition, engine::Vec3(620, 110, 0));
        } else {
            EXPECT_FLOAT_EQ(ui.tournamentsInfoButton->parent()->transform().localPosition.x,
                            ui.playNextLevelButton->parent()->transform().localPosition.x);
        }
    }
    // The screen size is global and would otherwise reach later tests. The EXPECT checks above do
    // not end the test, so this still runs when one of them fails.
    engine::Screen::reset();
}

TEST_F(InterfaceTest, RenderFrameIntervalRules) {
    UIController& ui = load();
    // Reads the current value on every call. An interval of 1 renders each frame, 2 every second
    // one.
    auto interval = [] { return engine::OnDemandRendering::renderFrameInterval(); };
    // A pane asks for full rate and falls back a second later on a still screen.
    ui.showPane(ui.invitePane, true, false);
    EXPECT_EQ(interval(), 1);
    ui.showObject(ui.playGameButton, false);  // no pulse in the way
    seconds(1.1);
    EXPECT_EQ(interval(), 2);
    // The animated screens keep full rate.
    press("leaderboard");
    ASSERT_EQ(ui.curState, UI::UI_IN_LEADERBOARDS);
    // Longer than the one second after which a still screen drops to 2, so a 1 here means the
    // screen itself holds the rate.
    seconds(1.2);
    EXPECT_EQ(interval(), 1);
    // Skin 12's storm keeps full rate from second 59 to 121 of every 300.
    GameModel::lastSkin = 12;
    // A skin time and the interval that should remain after asking for 2. The time wraps at 300:
    // 359.5 becomes 59.5, inside the storm, while 58 and 122 lie just outside it.
    struct Case {
        float skinTime;
        int expected;
    };
    for (const Case c : {Case{60, 1}, Case{122, 2}, Case{359.5f, 1}, Case{58, 2}}) {
        ui.skinTime = c.skinTime;
        // The slower rate is requested outright. The leaderboards are still up, yet outside the
        // storm the request is granted, so only the storm can turn it into 1.
        ui.changeFrameInterval(2);
        EXPECT_EQ(interval(), c.expected) << c.skinTime;
    }
    // Taken off so that the storm cannot hold full rate while the pulse is measured.
    GameModel::lastSkin = 0;

    // The play button pulses at full rate from 1.0 s to 1.5 s of every six seconds.
    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    ASSERT_TRUE(ui.pgVisible);
    // The two flags work in opposite ways: one good frame in the pulse sets the first, and one bad
    // frame in the idle stretch clears the second. The second also stays true if no frame falls in
    // its range.
    bool fullInPulse = false, idleOutside = true;
    for (int i = 0; i < 240; ++i) {
        driver_->advanceFrames(1);
        // Position within the six-second cycle: at 13.1 s it is 1.1, inside the pulse. The ranges
        // below are narrower than the pulse and the idle time, which leaves room for frames near
        // the edges.
        const double p = std::fmod(engine::Time::time(), 6.0);
        if (p >= 1.05 && p < 1.2 && interval() == 1) fullInPulse = true;
        if (p >= 4.0 && p < 5.5 && interval() != 2) idleOutside = false;
    }
    EXPECT_TRUE(fullInPulse);
    EXPECT_TRUE(idleOutside);
}

TEST_F(InterfaceTest, LabelsOfTheHud) {
    // The bubble widens in steps as the number gains digits: 99 to 100 and 999999 to 1000000 are
    // neighbours on either side of a step.
    struct Width {
        int32_t words;
        float width;
    };
    for (const Width w :
         {Width{99, 161}, Width{100, 214}, Width{9999, 274}, Width{999999, 364}, Width{1000000, 437}})
        EXPECT_EQ(UIController::wordsBubbleWidth(w.words), w.width) << w.words;
    // Seconds left and the text for them, always two neighbouring units with two digits each.
    // 90000 is 86400 + 3600, one day and one hour; 5400 is one hour and thirty minutes.
    struct AdFree {
        int64_t left;
        const char* text;
    };
    for (const AdFree a : {AdFree{90000, "Ad Free for 01d 01h"}, AdFree{7200, "Ad Free for 02h 00m"},
                           AdFree{5400, "Ad Free for 01h 30m"}, AdFree{59, "Ad Free for 00m 59s"}})
        EXPECT_EQ(UIController::adFreeText(a.left), a.text);

    UIController& ui = load();
    scores().local.twf = 1234567;
    ui.updateFullDisplay();
    EXPECT_EQ(ui.pgLevLabel->text, "Level 21");
    // The ad-free label shows only while the day without ads runs.
    prefs().gke = GameModel::timestamp() + 7200;
    ui.updateAdFreeTimeRemaining();
    EXPECT_TRUE(ui.adFreeTimeRemaining->activeSelf());
    EXPECT_EQ(ui.adFreeTimeRemaining->getComponent<engine::Text>()->text, "Ad Free for 02h 00m");
    // Moves the clock 100 seconds past the 7200 granted above. The label does not change until the
    // update that follows.
    clock().set(kNow + 7300);
    ui.updateAdFreeTimeRemaining();
    EXPECT_FALSE(ui.adFreeTimeRemaining->activeSelf()) << "the day without ads is over";
}

TEST_F(InterfaceTest, OutOfGoldDialogInTheStoreAndElsewhere) {
    UIController& ui = load();
    // Looks the text up anew on each call, because the same dialog is worded differently in the
    // store and over the board.
    auto message = [&] { return ui.outOfGoldDialog->find("Message")->getComponent<engine::Text>()->text; };
    auto okLabel = [&] {
        return ui.outOfGoldDialog->find("OKButton/Label")->getComponent<engine::Text>()->text;
    };
    // Set before the first dialog, since the event counts below include every showing from here
    // on.
    GameModel::analyticsReady = true;

    press("store");
    ui.showOutOfGoldDialog();
    ASSERT_EQ(ui.curState, UI::UI_IN_OUTOFGOLD_DIALOG);
    EXPECT_EQ(message(), "You do not have sufficient gold to make this purchase.");
    EXPECT_EQ(okLabel(), "OK");
    EXPECT_FALSE(ui.outOfGoldDialog->find("CancelButton")->activeSelf());
    ASSERT_TRUE(driver_->pressButton("Canvas/OutOfGoldDialog/OKButton"));
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE) << "closed without a second store";
    // The main screen and the store: the dialog took its own entry with it and OK added none.
    EXPECT_EQ(ui.uiStateStack.size(), 2u);
    seconds(0.6);

    ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
    ui.externalPlayCrossword();
    GameModel::gameState = GameModel::GS_IN_GAME;
    ui.showOutOfGoldDialog();
    EXPECT_EQ(message(),
              "You do not have sufficient gold to use this item.\nDo you want to go to the Store?");
    EXPECT_EQ(okLabel(), "Yes");
    EXPECT_TRUE(ui.outOfGoldDialog->find("CancelButton")->activeSelf());
    ui.outOfGoldGoToStore();
    EXPECT_EQ(ui.curState, UI::UI_IN_STORE);
    EXPECT_TRUE(ui.curAdditive) << "over the board";
    // One event for each of the two showings; going on to the store adds none.
    EXPECT_EQ(analytics().eventsNamed("out_of_gold").size(), 2u);

    // A player who never watched a reward ad is shown the reward-ad step instead.
    ui.moveToUIState(UI::UI_IN_CROSSWORD, UI::OP_RESET, false);
    // Both conditions are needed for the reward-ad step: an ad is loaded and lrt is still 0.
    GameModel::rewardAdLoaded = true;
    prefs().lrt = 0;
    ui.showOutOfGoldDialog();
    EXPECT_EQ(ui.curState, UI::UI_IN_CROSSWORD);
    // The event is counted although no dialog opened, so it follows the lack of gold and not the
    // dialog.
    EXPECT_EQ(analytics().eventsNamed("out_of_gold").size(), 3u);
}

TEST_F(InterfaceTest, ReplaceRestoreSwitchDialogs) {
    UIController& ui = load();
    ui.showReplaceReplayMosaicDialog();
    EXPECT_TRUE(ui.replaceReplayMosaicDialog->activeSelf());
    ui.replaceReplayMosaic(false);
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    seconds(0.6);

    // The dialog is opened by the event alone, which shows that the loaded interface listens to it
    // and passes its text on.
    IAPManager::SLPurchasesRestored.raise("Restored 2 purchases.");
    ASSERT_EQ(ui.curState, UI::UI_RESTORE_PURCHASES_DIALOG);
    EXPECT_EQ(ui.restPurchDialog->find("Message")->getComponent<engine::Text>()->text,
              "Restored 2 purchases.");
    ASSERT_TRUE(driver_->pressButton("Canvas/RestPurchDialog/OKButton"));
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    seconds(0.6);

    GameCore::GCAskToMergeProfiles.raise();
    ASSERT_EQ(ui.curState, UI::UI_IN_SWITCH_DIALOG);
    EXPECT_TRUE(ui.switchDialog->activeSelf());
    ASSERT_TRUE(driver_->pressButton("Canvas/SwitchDialog/CancelButton"));
    EXPECT_EQ(ui.curState, UI::UI_IN_SWITCH_DIALOG) << "closes after a short pause";
    seconds(0.4);
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    EXPECT_FALSE(ui.switchDialog->activeSelf());
    // Three dialogs were opened and closed, and none may leave an entry behind.
    EXPECT_EQ(ui.uiStateStack.size(), 1u);
}

}  // namespace

namespace {

// Number of "play" entries in the sound's call log. A missing object or audio source gives -1,
// which matches no expected count, so a lost sound fails even the cases that expect silence.
int plays(const engine::GameObject* sound) {
    if (!sound) return -1;
    const auto* a = sound->getComponent<engine::AudioSource>();
    if (!a) return -1;
    return static_cast<int>(std::count(a->calls().begin(), a->calls().end(), "play"));
}

TEST_F(InterfaceTest, ATakenCommandPlaysItsSoundOnceAndNoneWithEffectsOff) {
    UIController& ui = load();
    engine::GameObject* click = driver_->engine().find("AudioController/Click");
    engine::GameObject* close = driver_->engine().find("AudioController/Close");
    engine::GameObject* nope = driver_->engine().find("AudioController/Nope");
    // Commands sent in order from the main screen, and how often each of the three sounds should
    // play over the whole row.
    struct Case {
        const char* what;
        int32_t sfxOn;
        std::vector<const char*> commands;
        int clicks, closes, nopes;
    };
    // Each command has one sound: back adds a close and no second click, and the locked path plays
    // the refusal without a click.
    const std::vector<Case> cases = {
        {"settings clicks", 1, {"settings"}, 1, 0, 0},
        {"back closes", 1, {"settings", "back"}, 1, 1, 0},
        {"a locked mosaic path says no", 1, {"mosaicpath"}, 0, 0, 1},
        {"a refused command is silent", 1, {"rules"}, 0, 0, 0},
        {"effects off: nothing", 0, {"settings", "back", "mosaicpath"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.moveToUIState(UI::UI_IN_MAIN, UI::OP_RESET, false);
        prefs().mMax = 1;
        prefs().sfxOn = c.sfxOn;
        // Cleared after the move to the main screen, so sounds from that move are not counted for
        // the case.
        for (auto* o : {click, close, nope}) o->getComponent<engine::AudioSource>()->clearCalls();
        for (const char* command : c.commands) press(command);
        EXPECT_EQ(plays(click), c.clicks);
        EXPECT_EQ(plays(close), c.closes);
        EXPECT_EQ(plays(nope), c.nopes);
    }
}

TEST_F(InterfaceTest, TheNewItemsBadgeShowsUnseenStoreItemsUntilTheStoreIsLeft) {
    UIController& ui = load();
    engine::GameObject* badge = ui.goldIndicator->find("NewItemsBadge");
    ASSERT_NE(badge, nullptr);
    // The number on the badge is the sum of both counters, 2 + 1 = 3 below.
    auto quant = [&] { return badge->find("Quant")->getComponent<engine::Text>()->text; };
    EXPECT_FALSE(badge->activeSelf()) << "nothing new";

    GameModel::newWPs = 2;
    GameModel::newSkins = 1;
    press("settings");
    EXPECT_TRUE(badge->activeSelf()) << "a state change redraws it";
    EXPECT_EQ(quant(), "3");
    ui.hitButtonForced("back");
    seconds(0.6);

    press("store");
    ASSERT_EQ(ui.curState, UI::UI_IN_STORE);
    // A purchase redraws it at once (here a skin's showing was taken off by the purchase).
    GameModel::newSkins = 0;
    GameModel::myGold = 100;
    auto* store = driver_->engine().findGlobal("StoreController")->getComponent<StoreController>();
    ASSERT_TRUE(store->purchaseWithGold(10, 3, 12));
    EXPECT_EQ(quant(), "2");
    ui.hitButtonForced("back");
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN);
    // newWPs was still 2 while the store was open, so it is leaving the store, not the purchase,
    // that clears the badge.
    EXPECT_FALSE(badge->activeSelf()) << "everything in the store has been seen";
}

TEST_F(InterfaceTest, TheQuitCommandSendsTheAppToTheBackground) {
    UIController& ui = load();
    press("settings");
    // The counter may already hold requests from earlier, so only the difference is checked.
    const int before = engine::Application::backgroundRequests();
    press("exitgame");
    EXPECT_EQ(engine::Application::backgroundRequests(), before + 1);
    EXPECT_EQ(ui.curState, UI::UI_IN_MAIN) << "it goes back first";
}

}  // namespace
