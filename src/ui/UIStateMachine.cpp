// The interface state machine: moves and the back-stack, each state's entry and exit, panes and HUD
// objects, the crossword pane, and the controller's life cycle.
#include <algorithm>
#include <cmath>

#include "commerce/MobileAdController.h"
#include "content/Tournaments.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "puzzle/Playboard.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"

using uisupport::animatorOf;

namespace {

// The pointer is borrowed from GameModel and can be null, so callers in this file test it before
// use and fall back to a default or do nothing.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

// Halves go to the even neighbour, as the hours of the tournament texts are rounded.
int64_t roundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which is to nearest, ties to even, unless
    // something changes it: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

// The search resumes after the inserted text, so a replacement that contains the tag itself is not
// expanded again. The tag must not be empty: an empty one matches at each position and the loop
// would never end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

// ---- scene file ----

bool UIController::readFields(engine::ComponentFields& f) {
// The member's own name, turned into a string, is the key asked for in the scene data. Renaming a
// member in the list therefore also changes the key it is read under.
#define VANTORIL_UI_READ_REF(name) f.ref(#name, &name);
    VANTORIL_UI_SCENE_REFS(VANTORIL_UI_READ_REF)
#undef VANTORIL_UI_READ_REF
    f.ref("theGameController", &gameControllerObject_);
    // These two are read as plain objects under keys that differ from the member names. The
    // components on them are looked up later, in awake.
    f.ref("theOnboardingController", &onboardingObject_);
    return f.ok();
}

// Swaps each scene reference for the object that remap gives back. It walks the same member list
// as readFields, so a reference added to that list is both read and remapped, while the two fields
// outside the list need their own line in both methods. Unset references are passed on as well, so
// remap has to accept null.
void UIController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
#define VANTORIL_UI_REMAP_REF(name) name = remap(name);
    VANTORIL_UI_SCENE_REFS(VANTORIL_UI_REMAP_REF)
#undef VANTORIL_UI_REMAP_REF
    gameControllerObject_ = remap(gameControllerObject_);
    onboardingObject_ = remap(onboardingObject_);
}

// Calls arrive by method name as text, so these strings must stay equal to the names the callers
// use, whatever the C++ methods are called. An unknown name changes nothing and returns false.
// Methods without a parameter ignore the argument.
bool UIController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "hitButtonDebounced") {
        hitButtonDebounced(arg);
    } else if (method == "hitButtonForced") {
        hitButtonForced(arg);
    } else if (method == "outOfGoldGoToStore") {
        outOfGoldGoToStore();
    } else if (method == "replaceReplayMosaic") {
        // Exactly "true" or "1" counts as yes; other text, such as "True" or an empty argument,
        // means no.
        replaceReplayMosaic(arg == "true" || arg == "1");
    } else if (method == "cancelSwitch") {
        cancelSwitch();
    } else if (method == "switchProfiles") {
        switchProfiles();
    } else if (method == "deleteUserAccount") {
        deleteUserAccount();
    } else if (method == "moveAppToBackground") {
        moveAppToBackground();
    } else {
        return false;
    }
    return true;
}

// ---- life cycle ----

void UIController::awake() {
    // A controller that was already set is kept; the scene object is only the fallback source.
    if (!theGameController && gameControllerObject_)
        theGameController = gameControllerObject_->getComponent<GameSetupController>();
    if (!theOnboardingController && onboardingObject_)
        theOnboardingController = onboardingObject_->getComponent<OnboardingController>();

    // The first state is assigned directly rather than through moveToUIState, so no exit or entry
    // action runs for it. Its exit action runs with the first real move.
    curState = UI_IN_INIT;
    GameModel::theUIState = 0;
    lastEL = static_cast<float>(engine::Time::time());
    setInitialState();
    resizeElements();

    // The play button's image and its two labels are looked up once and kept. Without the button
    // these pointers stay as they were.
    if (playGameButton) {
        pgPlayButton = playGameButton->getComponent<engine::Image>();
        pgLevLabel = uisupport::textAt(playGameButton, "PlayButtonLabel");
        pgPlayLabel = uisupport::textAt(playGameButton, "PlayButtonLabel2");
    }
    if (!theAdController) {
        engine::Engine* eng = engine::Engine::current();
        // The ad controller is found by its global object name, not by a scene reference. With no
        // engine or no such object, theAdController stays null.
        if (engine::GameObject* ads = eng ? eng->findGlobal("AdController") : nullptr)
            theAdController = ads->getComponent<MobileAdController>();
    }
}

void UIController::onEnable() {
    GameModel::GMReloadSkin.subscribe(this, [this] { setSkin(); });
    // The three loading events share one handler, which gets the skin number each time, so
    // stageSkin has to cope with being called several times for one skin and with parts coming in
    // whatever order they load.
    GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t skin) { stageSkin(skin); });
    GameModel::GMSkinChestAtlasLoaded.subscribe(this, [this](int32_t skin) { stageSkin(skin); });
    GameModel::GMSkinSoundtrackLoaded.subscribe(this, [this](int32_t skin) { stageSkin(skin); });
    subscribeServiceEvents();
    // The skin goes on once, when the controller is first enabled: before any screen opens, so a
    // first game that starts on the first frame is not sent back by the skin change.
    if (firstEnable) {
        firstEnable = false;
        setSkin();
    }
}

void UIController::onDisable() {
    // The subscriptions made in onEnable are tied to this component and end here by themselves.
}

void UIController::start() {
    collectDimElements();
    updateFullDisplay();
}

// Puts the scene into its starting look, then checks whether the last session ended before a
// finished level's rewards were played out. What it finds is left in GameModel flags, which
// enterMainScreen consumes when the main screen first opens.
void UIController::setInitialState() {
    for (engine::GameObject* go : {backgroundFadeButton, prefsPane, creditsPane, avatarPane, leaderboardPane,
                                   storePane, landmarksPane, mosaicPathPane, rulesPane, faqPane, privacyPane,
                                   switchDialog, outOfGoldDialog, replaceReplayMosaicDialog, rewardWheel})
        if (go) go->setActive(false);
    for (engine::GameObject* go : {backButton, playNextLevelButton, tournamentsInfoButton})
        setAnimatorBool(go, "Show", false);
    uisupport::setActiveAt(playDailyButton, "NewIndicator", false);

    Prefs* p = prefs();
    const int32_t tgp = GameModel::localGamesPlayed();
    int32_t level = tgp;
    // A nonzero wcr means that a reward sequence is still owed. A negative value leaves just the
    // mosaic part to do; a positive one is the word count to replay, after which the sequence can
    // go on.
    if (p && p->wcr != 0) {
        if (p->wcr < 0) {
            engine::Log::info("Catching up on mosaic from last level");
            GameModel::pushMosaic = true;
        } else {
            engine::Log::info("Catching up on rewards from last level");
            GameModel::pushWordCount = p->wcr;
            // The finished level is already in the games count, so the bar is drawn one game back
            // and the catch-up can advance it. With 8 games played and a count pending, level is 7
            // and the bar reads 3/4 instead of 0/4.
            level = tgp - 1;
        }
        // The mode of the interrupted level is restored too, because the later steps branch on
        // these flags: 1 is the daily puzzle, 2 a tournament, and other values leave both flags
        // alone.
        if (p->wcrMd == 1) GameModel::playingDaily = true;
        if (p->wcrMd == 2) GameModel::inTournament = true;
        GameModel::suppressOB = true;
    }
    // The added 4 keeps the step within 0 to 3 for a negative level as well. With no games played
    // and a count pending, level is -1, the C++ remainder is -1, and the step becomes 3.
    const int32_t step = ((level % 4) + 4) % 4;
    // The fill moves in quarters, so it takes the values 0, 0.25, 0.5 and 0.75 here and is never
    // drawn full.
    if (engine::Image* fill = uisupport::imageAt(progressBar, "Fill"))
        fill->material.setFloat("Progress", static_cast<float>(step) * 0.25f);
    uisupport::setTextAt(progressBar, "Counter", std::to_string(step) + "/4");
}

// ---- moves ----

void UIController::moveToUIState(int32_t newState, int32_t stackOP, bool additive) {
    if (moveDepth_ > 0) {
        // Asked for from inside a move: it runs once this one has settled.
        pendingMoves_.push_back({newState, stackOP, additive, false});
        return;
    }
    ++moveDepth_;
    runMove(newState, stackOP, additive);
    while (!pendingMoves_.empty()) {
        // The entry is copied and removed before it runs, because runMove can append to the same
        // vector and would invalidate a reference into it.
        const PendingMove m = pendingMoves_.front();
        pendingMoves_.erase(pendingMoves_.begin());
        if (!m.reverse) {
            runMove(m.state, m.stackOP, m.additive);
            continue;
        }
        // A queued back step looks at the stack when its turn comes, not when it was asked for,
        // since the moves before it may have pushed or cleared entries. With nothing left to
        // return to it is dropped.
        if (uiStateStack.empty()) continue;
        const auto below = uiStateStack.back();
        uiStateStack.pop_back();
        runMove(below.first, OP_BACK, below.second);
    }
    // The depth drops only once the queue is empty. Lowering it earlier would let an entry action
    // start a move inside another one.
    --moveDepth_;
    GameModel::inUIStateChange = false;
    updateNewItemsBadge();
}

void UIController::updateNewItemsBadge() {
    if (auto* gold = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr)
        gold->updateNewItemsBadge();
}

// Goes back one screen. The entry is popped here and the move then runs as OP_BACK, which leaves
// the stack alone in runMove; the popped additive flag becomes that of the current screen again.
// An empty stack means there is no move.
void UIController::reverseUIState() {
    if (moveDepth_ > 0) {
        // The state and the additive value are fillers: the last field marks a back step, and the
        // loop in moveToUIState then takes both from the stack.
        pendingMoves_.push_back({0, OP_BACK, false, true});
        return;
    }
    if (uiStateStack.empty()) return;
    const auto below = uiStateStack.back();
    uiStateStack.pop_back();
    moveToUIState(below.first, OP_BACK, below.second);
}

// Carries out one move in a fixed order: settle the real destination, collect covered screens,
// change the stack, publish the new state, close what goes, open what comes. Later steps rely on
// earlier ones, so the order matters. It must be called from moveToUIState, which guards against
// nesting and does the clean-up.
void UIController::runMove(int32_t requested, int32_t stackOP, bool additive) {
    // Raised for each move but lowered by moveToUIState after the last queued one, so it stays
    // true across a whole chain and is also cleared when this move returns early.
    GameModel::inUIStateChange = true;
    const eUIState old = curState;
    const bool oldAdditive = curAdditive;
    auto newState = static_cast<eUIState>(requested);
    Prefs* p = prefs();

    if (stackOP == OP_PUSH && newState == old) {
        // The screen is already up: a second push would leave a back step that leads nowhere.
        engine::Log::info("Already in state = " + stateName(newState));
        return;
    }

    // A redirect replaces the requested screen and turns the move into a plain reset: the stack is
    // rebuilt with the main screen alone, so back from the substituted screen leads there.
    auto redirect = [&](eUIState to) {
        newState = to;
        stackOP = OP_RESET;
        additive = false;
    };
    // An awarded spin takes precedence over whatever destination was asked for when the daily
    // progress screen closes. The award flag is cleared first, so the next time that screen is
    // left the move goes through normally.
    if (old == UI_IN_DAILYPROGRESS && GameModel::dpSpinAwarded && p && p->ddItem != -1) {
        GameModel::dpSpinAwarded = false;
        redirect(UI_IN_REWARDWHEEL);
    } else if (old == UI_IN_CROSSWORD && newState == UI_IN_MAIN) {
        // The tournament flag is tested before the daily one, the same order storeBoardInPlay uses
        // to choose its slot. An ordinary level meets neither test and goes to the main screen as
        // requested.
        if (GameModel::inTournament) {
            redirect(UI_IN_LEADERBOARDS);
        } else if (GameModel::playingDaily) {
            uisupport::setActiveAt(playDailyButton, "NewIndicator", false);
            setupDailyProgressPane(p ? p->dpSlv : 0, false);
            redirect(UI_IN_DAILYPROGRESS);
        }
    } else if (old == UI_IN_MOSAIC && newState == UI_IN_MAIN && GameModel::inTournament) {
        redirect(UI_IN_LEADERBOARDS);
    } else if (old == UI_IN_INIT && p && p->wni != GameModel::whatsNewIndex) {
        // The new index is saved in either case, but a stored 0 does not bring the screen up. With
        // a current index of 5, a stored 4 leads to the screen once, a stored 0 goes straight on,
        // and a stored 5 does not get here.
        const bool returning = p->wni != 0;
        p->wni = GameModel::whatsNewIndex;
        GameModel::SavePrefs(false, false);
        if (returning) redirect(UI_IN_WHATSNEW);
    }

    // A reset from an overlay also closes the screens the overlay lay on, so none stays up under
    // the new one.
    std::vector<eUIState> covered;
    if (stackOP == OP_RESET && oldAdditive && !additive) {
        bool over = true;
        // The walk goes down the stack for as long as the entries are overlays and includes the
        // full screen they rest on. With MAIN, A, and an additive B on the stack and an additive C
        // current, it collects B and A; MAIN was already closed when A opened. It has to run
        // before the stack is cleared below.
        for (auto it = uiStateStack.rbegin(); it != uiStateStack.rend() && over; ++it) {
            covered.push_back(it->first);
            over = it->second;
        }
    }

    if (stackOP == OP_PUSH) {
        // The old screen's own additive flag is stored with it, because a later back step and the
        // walk above need to know whether something still lies beneath it.
        uiStateStack.emplace_back(old, oldAdditive);
    } else if (stackOP == OP_RESET) {
        // Whatever was on the stack, a reset leaves the main screen as the single step back.
        uiStateStack.clear();
        uiStateStack.emplace_back(UI_IN_MAIN, false);
    }

    // The state is published before any exit or entry action. The onboarding check follows at
    // once, since the showObject calls in those actions decide through showAllowed, which reads
    // the onboarding step.
    curState = newState;
    curAdditive = additive;
    GameModel::theUIState = newState;
    if (theOnboardingController) theOnboardingController->forceOBCheck();

    // An additive move leaves the old screen up beneath the new one, so its exit action is
    // skipped. A back step closes the old screen even when the one returned to is itself an
    // overlay.
    if (!additive || stackOP == OP_BACK) {
        engine::Log::info("Removing last state = " + stateName(old));
        exitState(old, newState);
        for (eUIState below : covered) exitState(below, newState);
    }
    // When an overlay closes by a back step, the screen below was never closed and its entry
    // action must not run again. An overlay's exit action therefore has to undo by itself whatever
    // its entry changed, such as blocked input or the fade.
    if (oldAdditive && stackOP == OP_BACK) return;

    engine::Log::info("Moving to state = " + stateName(newState));
    enterState(newState, old);
}

// ---- entry actions ----

void UIController::enterState(eUIState state, eUIState from) {
    Prefs* p = prefs();
    const int32_t tgp = GameModel::localGamesPlayed();
    auto hideAll = [this](std::initializer_list<engine::GameObject*> list) {
        for (engine::GameObject* go : list) showObject(go, false);
    };
    auto hideMain = [this] { showMainButtons(false, false, false, false, false, false, false); };

    switch (state) {
        case UI_IN_MAIN:
            enterMainScreen();
            break;
        case UI_IN_STORE:
            changeFrameInterval(1);
            showObject(mosaicTokenIndicator, true);
            hideMain();
            hideAll({prefsButton, wordsObject, progressBarComp, rewardButton, inviteButton, leaderboardButton,
                     rewardWheelButton});
            updateStorePricing();
            if (storePane) storePane->setActive(true);
            showObject(backButton, true);
            // Input to the screen beneath is blocked for as long as the store is open. The store's
            // exit action gives it back, and only when it closes onto that same screen while play
            // there can go on.
            if (from == UI_IN_MOSAIC) mosaicSuspendInput(true);
            if (from == UI_IN_CROSSWORD) GameModel::pbInputAllowed = false;
            if (p && p->gul) uisupport::setActiveAt(storePane, "Scroll View/Viewport/Content/NoAds", false);
            break;
        case UI_IN_INVITEFRIENDS:
            showObject(backgroundFadeButton, true);
            showPane(invitePane, true, false);
            break;
        case UI_IN_SETTINGS:
            hideMain();
            hideAll({prefsButton, goldIndicator, wordsObject, progressBarComp, rewardButton, inviteButton,
                     leaderboardButton, rewardWheelButton});
            showObject(backButton, true);
            showObject(backgroundFadeButton, true);
            showPane(prefsPane, true, false);
            break;
        case UI_IN_GAMESETTINGS:
            showPane(gameSettingsPane, true, false);
            // Remembered so that the exit action can tell whether the region was changed here and
            // the skin has to be applied again.
            lastRegion = p ? p->cLoc : -1;
            break;
        case UI_IN_APPEARSETTINGS:
            showPane(appearancePane, true, false);
            break;
        case UI_IN_RULES:
            showPane(rulesPane, true, false);
            break;
        case UI_IN_FAQ:
            showPane(faqPane, true, false);
            break;
        case UI_IN_PRIVACY:
            showPane(privacyPane, true, false);
            break;
        case UI_IN_TOURNAMENTINFO:
            showObject(backgroundFadeButton, true);
            showPane(tournamentInfoPane, true, false);
            fillTournamentInfo();
            // Outside a tournament no board is being played beneath this pane, so input is left
            // alone. The exit action tests the same flag.
            if (GameModel::inTournament) GameModel::pbInputAllowed = false;
            break;
        case UI_IN_LANDMARKS:
            showObject(prefsButton, false);
            showObject(backButton, true);
            showPane(landmarksPane, true, false);
            showLandmarksPane();
            break;
        case UI_IN_LEADERBOARDS:
            hideMain();
            hideAll({prefsButton, wordsObject, progressBarComp, rewardWheelButton, goldIndicator,
                     rewardButton, inviteButton, leaderboardButton});
            showObject(backButton, true);
            showObject(backgroundFadeButton, true);
            showPane(leaderboardPane, true, false);
            leaderboardScrolling(true);
            break;
        case UI_IN_AVATAR:
            // The name and avatar as they stand on entry are what exitAvatar compares against, so
            // they must be taken before the pane lets the player edit them.
            lastPlayerName = p ? p->nickname : std::string();
            lastPlayerAvatar = p ? p->avatar : 0;
            showObject(avatarBGFadeButton, true);
            showPane(avatarPane, true, false);
            break;
        case UI_IN_REWARDWHEEL:
            showObjectAfterDelay(prefsButton, 0.17f, true);
            showObject(mosaicTokenIndicator, true);
            hideMain();
            hideAll({backButton, wordsObject, progressBarComp, leaderboardButton});
            showPane(rewardWheel, true, false);
            presentRewardWheel();
            dimInterface = true;
            dimInterfaceTime = 0;
            break;
        case UI_IN_CROSSWORD:
            hideMain();
            hideAll({prefsButton, wordsObject, progressBarComp, leaderboardButton, rewardWheelButton,
                     inviteButton});
            // Until a first game has been finished there is no back button and no tournament
            // button on the board.
            if (tgp != 0) {
                showObjectAfterDelay(backButton, 0.17f, true);
                if (GameModel::inTournament) showObjectAfterDelay(tournamentsInfoButton, 0.17f, true);
            }
            showCrosswordSolverAfterTime(0.1f, true);
            checkSuspendedParticles();
            break;
        case UI_IN_DEFINITION:
            showObject(backgroundFadeButton, true);
            GameModel::pbInputAllowed = false;
            showPane(definitionPane, true, false);
            uisupport::setTextAt(defWord, "", GameModel::defWord);
            uisupport::setTextAt(defDefinition, "", GameModel::defDefinition);
            // Back to the origin, so that a position left over from the previous word does not
            // carry over to the new text.
            if (defDefinition) defDefinition->transform().localPosition = {0, 0, 0};
            break;
        case UI_IN_MOSAIC:
            hideMain();
            hideAll({prefsButton, wordsObject, progressBarComp, leaderboardButton, rewardWheelButton,
                     inviteButton});
            mosaicEnter();
            break;
        case UI_IN_GALLERY:
            hideMain();
            hideAll({prefsButton, wordsObject, progressBarComp, rewardWheelButton, rewardButton, inviteButton,
                     leaderboardButton});
            showObject(backgroundFadeButton, true);
            showObject(backButton, false);
            showPane(galleryPane, true, false);
            // With mShow at 1 and an image number stored, the gallery opens directly on that
            // picture rather than on its list.
            if (p && p->mShow == 1 && p->rpImg != 0) galleryViewImage(p->rpImg);
            checkSuspendedParticles();
            break;
        case UI_IN_MOSAICPATH:
            showObject(prefsButton, false);
            showObject(mosaicTokenIndicator, true);
            showObject(backButton, true);
            showPane(mosaicPathPane, true, false);
            break;
        case UI_IN_DAILYPROGRESS:
            hideMain();
            hideAll(
                {prefsButton, rewardButton, inviteButton, wordsObject, progressBarComp, rewardWheelButton});
            showObjectAfterDelay(backButton, 0.17f, true);
            showObject(leaderboardButton, true);
            showPane(dailyProgressPane, true, false);
            break;
        case UI_IN_WORDSCOUNT: {
            changeFrameInterval(1);
            updateWordsValueSize();
            bool bar = false;
            // justFinishedLevel is what later lets the next-level button appear. It is set after
            // an ordinary level and after a tournament board with more to follow, but not after
            // the daily puzzle. The progress bar counts ordinary levels, so it is wanted just for
            // those.
            if (!GameModel::inTournament) {
                if (GameModel::playingDaily) {
                    uisupport::setActiveAt(playDailyButton, "NewIndicator", false);
                } else {
                    GameModel::justFinishedLevel = true;
                    bar = true;
                }
            } else if (GameModel::tournamentBoardsRemain() > 0) {
                GameModel::justFinishedLevel = true;
            }
            // Straight from the board, the counter and the bar wait for the board to have shrunk away,
            // which they would otherwise cover while it goes.
            if (from == UI_IN_CROSSWORD) {
                startRoutine(showCountersAfterBoardOut(bar));
            } else {
                if (bar) showObject(progressBarComp, true);
                showObject(wordsObject, true);
            }
            break;
        }
        case UI_IN_LANDMARK_UPDATE:
            showObject(backgroundFadeButton, true);
            showPane(landmarkUpdateCard, true, false);
            break;
        case UI_IN_OUTOFGOLD_DIALOG:
            showPane(outOfGoldDialog, true, false);
            GameModel::pbInputAllowed = false;
            break;
        case UI_IN_REPLACEMOSAIC_DIALOG:
            showPane(replaceReplayMosaicDialog, true, false);
            break;
        case UI_IN_SWITCH_DIALOG:
            // Dialogs switched on directly skip showPane: they are not entered in objectActive and
            // get no closing animation. Their exit actions have to switch them off in the same
            // direct way.
            if (switchDialog) switchDialog->setActive(true);
            break;
        case UI_IN_DELETE_DIALOG:
            if (deleteDialog) deleteDialog->setActive(true);
            break;
        case UI_IN_MPATH_LOCK_DIALOG:
            if (mpathLockDialog) mpathLockDialog->setActive(true);
            break;
        case UI_RESTORE_PURCHASES_DIALOG:
            showPane(restPurchDialog, true, false);
            break;
        case UI_IN_WHATSNEW:
            showPane(whatsNewPane, true, false);
            break;
        case UI_IN_REFERRALREWARD:
            hideMain();
            showObject(backgroundFadeButton, true);
            // The last argument asks for the pane's own sound, which plays when sfxOn is 1 and the
            // pane has an audio source.
            showPane(referralRewardPane, true, true);
            break;
        case UI_IN_TOURNAMENTREWARD:
            hideMain();
            showObject(backgroundFadeButton, true);
            showPane(tournamentRewardPane, true, true);
            break;
        case UI_IN_MOSAICRATING:
            showPane(rateMosaicPane, true, false);
            break;
        case UI_IN_REPORTCLUE_DIALOG:
            showObject(backgroundFadeButton, true);
            GameModel::pbInputAllowed = false;
            showPane(reportCluePane, true, false);
            break;
        case UI_IN_COMPMOS_DIALOG:
            showObject(backgroundFadeButton, true);
            GameModel::mosInputAllowed = false;
            showPane(completeMosaicPane, true, false);
            break;
        case UI_IN_COMPMOSCONF_DIALOG:
            // Starts out as unanswered. The exit action reads the flag to tell a given answer from
            // a dialog that was merely closed.
            completeMosaicConfirmed_ = false;
            GameModel::mosInputAllowed = false;
            showPane(completeMosaicConfirmPane, true, false);
            break;
        case UI_IN_HFH_ACTIVE_DIALOG:
            if (hfhActiveDialog) hfhActiveDialog->setActive(true);
            break;
        case UI_IN_TOUR_COMPLETE_DIALOG:
            enterTournamentComplete();
            break;
        default:
            // UI_IN_INIT, the never-entered states and the reward sequence's own steps.
            break;
    }
}

// Opens the main screen in one of three ways, tested in this order: resume an interrupted reward
// sequence with the buttons hidden, pass on to the tournament completion dialog, or show the
// ordinary menu. The gold counter and the progress bar come up in each of them, the bar subject to
// showAllowed.
void UIController::enterMainScreen() {
    Prefs* p = prefs();
    showObject(goldIndicator, true);
    if (!GameModel::pushMosaic) showObject(wordsObject, true);
    showObject(progressBarComp, true);

    if (GameModel::pushWordCount != 0 || GameModel::pushMosaic) {
        showMainButtons(false, false, false, false, false, false, false);
        for (engine::GameObject* go :
             {prefsButton, leaderboardButton, inviteButton, rewardButton, rewardWheelButton})
            showObject(go, false);
        if (GameModel::pushWordCount != 0) {
            startRoutine(catchUpAfterDelay(GameModel::pushWordCount));
            // The pending count, like the mosaic flag below, is cleared as soon as its sequence
            // has been started, so the next return to the main screen does not start it again.
            GameModel::pushWordCount = 0;
        } else {
            externalRewardsComplete(0.25f);
            GameModel::pushMosaic = false;
        }
    } else if (p && p->tmSlv == 1) {
        // This runs inside a move, so the request is queued: the rest of this method finishes
        // first and the dialog opens afterwards. It does not loop, because opening the dialog sets
        // tmSlv to 2.
        moveToUIState(UI_IN_TOUR_COMPLETE_DIALOG, OP_RESET, false);
    } else {
        showObject(backButton, false);
        // Asking for all seven is fine even for a new player, as showAllowed holds back the
        // buttons not yet earned.
        showMainButtons(true, true, true, true, true, true, true);
        if (GameModel::localGamesPlayed() != 0) showObjectAfterDelay(prefsButton, 0.17f, true);
        for (engine::GameObject* go : {leaderboardButton, inviteButton, rewardButton, rewardWheelButton})
            showObject(go, true);
    }
    showObject(backgroundFadeButton, false);
    checkSuspendedParticles();
}

// Pays out the completion award while opening the dialog. The amount comes from the current
// tournament, or is 250 when there is no valid one. Everything is credited and saved before the
// animation is started, so the award does not depend on the player closing the dialog.
void UIController::enterTournamentComplete() {
    Prefs* p = prefs();
    if (tourCompleteDialog) tourCompleteDialog->setActive(true);
    int32_t amount = 250;
    if (GameModel::theTournaments) {
        const int32_t idx = GameModel::theTournaments->curTournamentIdx();
        if (idx >= 0 && static_cast<size_t>(idx) < GameModel::theTournaments->tourns.size())
            amount = GameModel::theTournaments->tourns[static_cast<size_t>(idx)].cr;
    }
    // Set before the save, so the stored prefs no longer ask for this dialog; left at 1, the main
    // screen would open it and pay again.
    if (p) p->tmSlv = 2;
    GameModel::awardVC(true, amount, AwardSource::TournamentCompleted, true);
    GameModel::SavePrefs(true, true);
    GameModel::updateCloudGameScores(false);
    uisupport::setTextAt(tourCompleteDialog, "Gold/GoldValue", "x" + std::to_string(amount));
    engine::GameObject* from = uisupport::childAt(tourCompleteDialog, "Gold");
    // The animation is skipped when the dialog's gold object or the counter is missing; the award
    // above stands regardless.
    if (from && goldIndicator) {
        if (auto* gold = goldIndicator->getComponent<CurrencyController>()) {
            const engine::Vec3 at = from->worldPosition();
            gold->rewardAnimation(amount, at.x, at.y, at.z, false, 0, GameModel::myGold);
        }
    }
}

// Fills the pane from the current tournament's text template. Without a tournament list or a valid
// index it returns early and the pane keeps the text it had.
void UIController::fillTournamentInfo() {
    const Tournaments* ts = GameModel::theTournaments.get();
    if (!ts) return;
    const int32_t idx = ts->curTournamentIdx();
    if (idx < 0 || static_cast<size_t>(idx) >= ts->tourns.size()) return;
    const Tournament& t = ts->tourns[static_cast<size_t>(idx)];
    std::string text;
    std::string hours;
    // Someone taking part gets info1 with the time that is left; anyone else gets info0 with the
    // full length of the tournament.
    if (GameModel::inTournament) {
        text = t.info1;
        const float left = ts->tournamentHoursRemaining();
        // Below one hour the wording changes, because rounding 0.4 would otherwise read "roughly 0
        // hours". With 2.5 hours left the text says "roughly 2 hours".
        hours = left < 1 ? "less than 1 hour" : "roughly " + std::to_string(roundHalfEven(left)) + " hours";
    } else {
        text = t.info0;
        hours = std::to_string(roundHalfEven(ts->tournamentLengthHours())) + " hours";
    }
    replaceAll(text, "<hr>", hours);
    // The number of boards is the square of msze, so a size of 4 puts 16 into the text.
    replaceAll(text, "<nb>", std::to_string(t.msze * t.msze));
    replaceAll(text, "<cr>", std::to_string(t.cr));
    uisupport::setTextAt(tournamentInfoPane, "TournamentsCopy", text);
}

// ---- exit actions ----

void UIController::exitState(eUIState state, eUIState to) {
    Prefs* p = prefs();
    auto saveWhenChanged = [] {
        if (GameModel::prefsChanged) GameModel::SavePrefs(true, false);
    };
    switch (state) {
        case UI_IN_INIT:
            // The resting place of the button's parent is recorded as the initial state is left,
            // after awake has laid the elements out.
            if (swapMosaicButton && swapMosaicButton->parent())
                swapMosaicButtonOLoc = swapMosaicButton->parent()->transform().localPosition;
            break;
        case UI_IN_STORE:
            if (storePane) storePane->setActive(false);
            // Input returns to the board only while its game is still running, and to the mosaic
            // only if it is unfinished and no new level is about to start.
            if (to == UI_IN_CROSSWORD && GameModel::gameState == GameModel::GS_IN_GAME)
                GameModel::pbInputAllowed = true;
            if (to == UI_IN_MOSAIC && !GameModel::mosaicCompleted && !GameModel::goingToPlay)
                mosaicSuspendInput(false);
            // The values have to be cleared before the badge is refreshed, or it would be drawn
            // from the old ones.
            GameModel::clearStoreBadgeValues();
            updateNewItemsBadge();
            // The mosaic path screen uses the same indicator. If the store lay over it as an
            // overlay, its entry action will not run again to bring the indicator back, so it must
            // not be hidden here.
            if (to != UI_IN_MOSAICPATH) showObject(mosaicTokenIndicator, false);
            updateFullDisplay();
            break;
        case UI_IN_INVITEFRIENDS:
            showPane(invitePane, false, false);
            break;
        case UI_IN_SETTINGS:
            showPane(prefsPane, false, false);
            saveWhenChanged();
            break;
        case UI_IN_GAMESETTINGS:
            showPane(gameSettingsPane, false, false);
            if (p && p->cLoc != lastRegion) setSkin();
            saveWhenChanged();
            break;
        case UI_IN_APPEARSETTINGS:
            showPane(appearancePane, false, false);
            saveWhenChanged();
            break;
        case UI_IN_RULES:
            showPane(rulesPane, false, false);
            break;
        case UI_IN_FAQ:
            showPane(faqPane, false, false);
            break;
        case UI_IN_PRIVACY:
            showPane(privacyPane, false, false);
            break;
        case UI_IN_TOURNAMENTINFO:
            showObject(backgroundFadeButton, false);
            showPane(tournamentInfoPane, false, false);
            if (GameModel::inTournament) GameModel::pbInputAllowed = true;
            break;
        case UI_IN_LANDMARKS:
            if (landmarkPaneCollectedCoins()) GameModel::updateCloudGameScores(false);
            showPane(landmarksPane, false, false);
            break;
        case UI_IN_LEADERBOARDS:
            // Tournament mode ends when the leaderboards close. Boards and mosaics left in that
            // mode are redirected here by runMove, so a flag still set would send the next
            // ordinary level to the leaderboards as well.
            GameModel::inTournament = false;
            GameModel::leaderboardUp = false;
            GameModel::SavePrefs(false, false);
            showPane(leaderboardPane, false, false);
            // The fade the leaderboards brought up would otherwise stay over the next screen.
            showObject(backgroundFadeButton, false);
            break;
        case UI_IN_AVATAR:
            exitAvatar();
            break;
        case UI_IN_REWARDWHEEL:
            showPane(rewardWheel, false, false);
            showObject(mosaicTokenIndicator, false);
            dimInterface = false;
            dimInterfaceTime = 0;
            showObject(rewardWheelButton, false);
            break;
        case UI_IN_CROSSWORD:
            // Going to the word count means the board is finished, so there is nothing to store.
            // On other ways out the board is kept for resuming.
            if (to == UI_IN_WORDSCOUNT) {
                changeFrameInterval(1);
            } else {
                storeBoardInPlay();
                changeFrameInterval(1);
                if (to == UI_IN_MOSAIC) showObject(backButton, false);
            }
            showObject(tournamentsInfoButton, false);
            showObject(mosaicButton, false);
            showCrosswordSolverAfterTime(0, false);
            break;
        case UI_IN_DEFINITION:
            showObject(backgroundFadeButton, false);
            // Play input returns if the game has not ended, or if pacActive says the board is
            // still in use after the end. Otherwise a finished board would take input again once
            // the definition closes.
            if (GameModel::gameState < GameModel::GS_GAME_ENDED || GameModel::pacActive)
                GameModel::pbInputAllowed = true;
            showPane(definitionPane, false, false);
            break;
        case UI_IN_MOSAIC:
            mosaicDismissBoard();
            externalShowMosaicSwapButton(false);
            externalShowPlayNextLevelButton(false);
            break;
        case UI_IN_GALLERY:
            showObject(backgroundFadeButton, false);
            galleryDismissImage();
            showPane(galleryPane, false, false);
            break;
        case UI_IN_MOSAICPATH:
            showObject(mosaicTokenIndicator, false);
            showPane(mosaicPathPane, false, false);
            saveWhenChanged();
            break;
        case UI_IN_DAILYPROGRESS:
            showPane(dailyProgressPane, false, false);
            break;
        case UI_IN_LANDMARK_UPDATE:
            showObject(backgroundFadeButton, false);
            showPane(landmarkUpdateCard, false, false);
            break;
        case UI_IN_OUTOFGOLD_DIALOG:
            showPane(outOfGoldDialog, false, false);
            // Board input comes back only where the board is the screen returned to.
            if (to == UI_IN_CROSSWORD) GameModel::pbInputAllowed = true;
            break;
        case UI_IN_REPLACEMOSAIC_DIALOG:
            showPane(replaceReplayMosaicDialog, false, false);
            break;
        case UI_IN_SWITCH_DIALOG:
            if (switchDialog) switchDialog->setActive(false);
            break;
        case UI_IN_DELETE_DIALOG:
            if (deleteDialog) deleteDialog->setActive(false);
            break;
        case UI_IN_MPATH_LOCK_DIALOG:
            if (mpathLockDialog) mpathLockDialog->setActive(false);
            break;
        case UI_RESTORE_PURCHASES_DIALOG:
            showPane(restPurchDialog, false, false);
            break;
        case UI_IN_WHATSNEW:
            showPane(whatsNewPane, false, false);
            break;
        case UI_IN_REFERRALREWARD:
            showObject(backgroundFadeButton, false);
            showPane(referralRewardPane, false, false);
            break;
        case UI_IN_TOURNAMENTREWARD:
            showObject(backgroundFadeButton, false);
            showPane(tournamentRewardPane, false, false);
            break;
        case UI_IN_MOSAICRATING:
            showPane(rateMosaicPane, false, false);
            GameModel::presentingMosaicRating = false;
            // The check may answer true, and then the back and next-level buttons are left as they
            // are. On false they come back, the second one only after a finished level outside a
            // tournament.
            if (!postMosaicRatingLandmarkCheck(lastMosaicCompleted, lastMosaicPathIdx, 1.0f)) {
                showObject(backButton, true);
                if (GameModel::justFinishedLevel && !GameModel::inTournament)
                    externalShowPlayNextLevelButton(true);
            }
            break;
        case UI_IN_REPORTCLUE_DIALOG:
            hitButtons.push_back("reportclue");
            startRoutine(clearHitButton("reportclue", 0.5f));
            showObject(backgroundFadeButton, false);
            if (GameModel::gameState < GameModel::GS_GAME_ENDED || GameModel::pacActive)
                GameModel::pbInputAllowed = true;
            refreshReportClueButton();
            showPane(reportCluePane, false, false);
            break;
        case UI_IN_COMPMOS_DIALOG:
            hitButtons.push_back("mwand");
            startRoutine(clearHitButton("mwand", 0.5f));
            showObject(backgroundFadeButton, false);
            // If the confirmation dialog replaces this one, its entry action blocks the input
            // again, since exits run before entries.
            GameModel::mosInputAllowed = true;
            showPane(completeMosaicPane, false, false);
            break;
        case UI_IN_COMPMOSCONF_DIALOG:
            showPane(completeMosaicConfirmPane, false, false);
            // Closed without an answer (the back button): the mosaic takes input again.
            if (!completeMosaicConfirmed_) GameModel::mosInputAllowed = true;
            break;
        case UI_IN_HFH_ACTIVE_DIALOG:
            if (hfhActiveDialog) hfhActiveDialog->setActive(false);
            break;
        case UI_IN_TOUR_COMPLETE_DIALOG:
            if (tourCompleteDialog) tourCompleteDialog->setActive(false);
            break;
        default:
            break;
    }
}

// Saves the board on screen as text into the slot of the current mode, so it can be resumed.
// Tournament, daily puzzle and ordinary level each have their own slot, and the mode flags must
// still be those of the board when this is called.
void UIController::storeBoardInPlay() {
    Prefs* p = prefs();
    if (!p || !GameModel::playboard) return;
    // Only a board that was loaded and is being played goes back into its slot: before the load the
    // board in memory is empty or another one, and after the finish the slot already holds the next.
    if (GameModel::gameState != GameModel::GS_IN_GAME || GameModel::playboard->playWords.empty()) return;
    const std::string text = GameModel::playboard->bundlePlayboard();
    if (GameModel::inTournament) {
        p->tcBrd = text;
    } else if (GameModel::playingDaily) {
        p->dpBrd = text;
    } else {
        p->pbrd = text;
    }
    GameModel::SavePrefs(true, true);
}

// Compares the current name and avatar with those remembered on entry and reports only what
// differs. Without prefs both comparisons are false and the pane simply closes.
void UIController::exitAvatar() {
    Prefs* p = prefs();
    const bool avatarChanged = p && p->avatar != lastPlayerAvatar;
    const bool nameChanged = p && p->nickname != lastPlayerName;
    if (avatarChanged) {
        char digits[16];
        // The avatar number is padded to four digits, so 37 becomes "0037". Sixteen characters
        // hold any 32-bit value with its sign and terminator.
        std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(p->avatar));
        setUserAvatar(p->avatar);
        if (GameModel::analyticsReady) sendEvent("avatar_change", {{"avatar", digits}});
    }
    if (nameChanged) sendEvent("name_change");
    showPane(avatarPane, false, false);
    showObject(avatarBGFadeButton, false);
    if (avatarChanged || nameChanged) {
        // Either change makes the three leaderboards out of date, so they are marked after the
        // shown name and picture have been updated.
        updateLeaderboardNameAvatar();
        for (const char* id : {"TWF", "MWF", "DWF"}) GameModel::markLeaderboardDirty(id);
    }
}

// ---- panes and HUD objects ----

void UIController::setAnimatorBool(engine::GameObject* go, const std::string& name, bool value) {
    if (engine::Animator* a = animatorOf(go)) a->setBool(name, value);
}

// Panes with an Animator close in two steps: Show goes false at once and the object is switched
// off a quarter of a second later, when the animation has had its time. Panes without one vanish
// immediately. A null pane is allowed and skips the whole block.
void UIController::showPane(engine::GameObject* pane, bool show, bool playAudio) {
    changeFrameInterval(1);
    if (pane) {
        if (show) {
            if ((pane == prefsPane || pane == invitePane || pane == whatsNewPane) &&
                GameModel::gameUnlockLevel() == 1)
                pane->transform().localPosition = {0, 0, 0};
            if (pane == gameSettingsPane) disableGameSettingsFrame();
            pane->setActive(true);
            // A pane is listed once, even when it is shown again before its delayed closing has
            // run.
            if (std::find(objectActive.begin(), objectActive.end(), pane) == objectActive.end())
                objectActive.push_back(pane);
            setAnimatorBool(pane, "Show", true);
            Prefs* p = prefs();
            if (playAudio && p && p->sfxOn == 1)
                if (auto* audio = pane->getComponent<engine::AudioSource>()) audio->play();
        } else if (animatorOf(pane)) {
            setAnimatorBool(pane, "Show", false);
            // The pane stays in objectActive until it is really switched off, as it is still
            // visible during the animation.
            activateLater(pane, 0.25f, false, true);
        } else {
            pane->setActive(false);
            std::erase(objectActive, pane);
        }
    }
    startRoutine(fastAnimationDone(1.0f));
}

void UIController::activateLater(engine::GameObject* go, float delay, bool active, bool forgetPane) {
    (void)active;
    // The object's serial is taken now and compared after the wait. A null object passes 0 and the
    // routine ends without doing anything.
    startRoutine(deactivateAfter(go, delay, go ? go->serial() : 0, forgetPane));
}

engine::Routine UIController::deactivateAfter(engine::GameObject* go, float delay, uint64_t serial,
                                              bool forgetPane) {
    co_await engine::wait(delay);
    // A differing serial means this is no longer the object the request was made for, so it is
    // left alone.
    if (!go || go->serial() != serial) co_return;
    // Shown again meanwhile: it stays.
    if (engine::Animator* a = animatorOf(go); a && a->getBool("Show")) co_return;
    go->setActive(false);
    if (forgetPane) std::erase(objectActive, go);
}

// Decides whether a button or counter may appear yet, from the number of games played, the
// onboarding step and the prefs. Objects not named here are allowed. The limits differ in form:
// the leaderboard needs at least 8 games, while the tournament buttons need more than 17, so they
// start at 18.
bool UIController::showAllowed(const engine::GameObject* o) const {
    if (!o) return false;
    Prefs* p = prefs();
    const int32_t tgp = GameModel::localGamesPlayed();
    auto blockingStep = [](std::initializer_list<GameModel::obFlagState> steps) {
        for (GameModel::obFlagState s : steps)
            if (GameModel::nextOBState == s || GameModel::inOBState == s) return true;
        return false;
    };
    // These steps hold back the play, mosaic and daily buttons. The landmarks button below has its
    // own list without OB_LM_BUTTON and OB_LM_COLL_FULL, so it can be shown during those two while
    // the others are hidden.
    const bool blocking =
        blockingStep({GameModel::OB_DAILY_REWARD, GameModel::OB_RATING_REQUEST, GameModel::OB_LEADERBOARD,
                      GameModel::OB_SIGN_IN, GameModel::OB_SKILL_SETTING, GameModel::OB_RE_RATING_REQ,
                      GameModel::OB_LM_BUTTON, GameModel::OB_LM_COLL_FULL});
    const bool tournament = GameModel::theTournaments && GameModel::theTournaments->curTournamentIdx() != -1;
    if (o == leaderboardButton) return tgp >= 8;
    if (o == rewardWheelButton) return p && p->ddItem != -1 && tgp >= 6;
    if (o == tournamentsMainButton || o == tournamentsInfoButton) return tgp > 17 && tournament;
    if (o == inviteButton) return tgp > 13 && GameModel::hasNetworkConnection();
    if (o == wordsObject || o == progressBarComp) return tgp != 0;
    if (o == playGameButton || o == mosaicMainButton) return !blocking;
    if (o == playDailyButton) return tgp > 11 && !blocking;
    // The path button is allowed from an mMax of 2, but showObject draws it with the lock until
    // mMax reaches 6.
    if (o == galleryButton || o == mosaicPathButton) return p && p->mMax > 1;
    if (o == landmarksMainButton)
        return tgp > 4 && p && p->lmksOn &&
               !blockingStep({GameModel::OB_DAILY_REWARD, GameModel::OB_RATING_REQUEST,
                              GameModel::OB_LEADERBOARD, GameModel::OB_SIGN_IN, GameModel::OB_SKILL_SETTING,
                              GameModel::OB_RE_RATING_REQ});
    if (o == rewardButton) return GameModel::rewardAdLoaded;
    return true;
}

// An object on its way out is still active but has Show off, so it counts as not showing. Without
// an Animator, being active in the hierarchy is enough.
bool UIController::objectShowing(const engine::GameObject* o) const {
    if (!o || !o->activeInHierarchy()) return false;
    engine::Animator* a = o->getComponent<engine::Animator>();
    return !a || a->getBool("Show");
}

// Shows or hides a HUD object through its Animator and keeps the flags that mirror some of the
// buttons. A refused show is not a hide: the Animator keeps its setting, although the mirrored
// flag becomes false. Ordinary objects stay active when hidden; just the two fades are switched on
// and off as well.
void UIController::showObject(engine::GameObject* uiObject, bool show) {
    if (!uiObject) return;
    bool shown = false;
    if (show) {
        if (showAllowed(uiObject)) {
            // The fades are switched off after being hidden, so they must be active again before
            // their Animator is told to show them.
            if (uiObject == backgroundFadeButton || uiObject == avatarBGFadeButton) uiObject->setActive(true);
            shown = true;
        }
    } else {
        shown = false;
    }
    // Hiding needs an object that is itself active; showing needs permission. In other cases
    // neither the sprite nor the Animator is touched.
    const bool animate = show ? shown : uiObject->activeSelf();
    if (animate) {
        if (uiObject == mosaicPathButton) {
            Prefs* p = prefs();
            // The picture is chosen on each call, so the lock goes away the next time the button
            // is shown or hidden after mMax reaches 6. Missing prefs count as locked.
            const bool locked = !p || p->mMax < 6;
            if (locked)
                engine::showSprite(uiObject, engine::Resources::sprite("Atlases/FixedAtlas", "ButMPathLock"),
                                   "ButMPathLock");
            else if (GameModel::skinMainAtlas)
                engine::showSprite(uiObject, GameModel::skinMainAtlas->sprite("ButMPath"), "ButMPath");
            else if (engine::Image* img = uiObject->getComponent<engine::Image>()) {
                // Not the lock any more; the skin's sprite comes with its atlas.
                img->sprite = "ButMPath";
                img->spriteAsset = nullptr;
            }
        }
        setAnimatorBool(uiObject, "Show", show);
    }
    // From here on the mirrored flags follow the result, not the request, so a show that was
    // refused is recorded as not showing.
    if (uiObject == rewardWheelButton) GameModel::ddItemShowing = shown;
    if (uiObject == tournamentsMainButton) {
        tmbShowing = shown;
        if (shown) updateTournamentTimeRemaining();
    }
    if (uiObject == playGameButton) pgVisible = shown;
    if (uiObject == rewardButton) GameModel::rewardAdShowing = shown;
    // The quarter second leaves time for the fade to finish. A fade that is already off is not
    // scheduled again, and one shown again in the meantime is spared by deactivateAfter.
    if ((uiObject == backgroundFadeButton || uiObject == avatarBGFadeButton) && !shown &&
        uiObject->activeSelf())
        activateLater(uiObject, 0.25f, false, true);
}

void UIController::showObjectAfterDelay(engine::GameObject* uiObject, float delay, bool show) {
    startRoutine(showObjectAfterDelayRoutine(uiObject, delay, show));
}

engine::Routine UIController::showObjectAfterDelayRoutine(engine::GameObject* uiObject, float delay,
                                                          bool show) {
    co_await engine::wait(delay);
    // The screen can have changed during the wait. The settings button belongs to the main screen,
    // so a late show elsewhere is turned into a hide; other objects are handled as requested.
    if (uiObject == prefsButton && show && curState != UI_IN_MAIN) show = false;
    showObject(uiObject, show);
}

// The flags stand for play, daily, mosaic, landmarks, tournaments, gallery and mosaic path, in
// that order. They are all bool, so two swapped arguments would compile without a complaint.
void UIController::showMainButtons(bool showP, bool showPD, bool showM, bool showLM, bool showT, bool showG,
                                   bool showMP) {
    showObject(playGameButton, showP);
    showObject(playDailyButton, showPD);
    showObject(mosaicMainButton, showM);
    showObject(landmarksMainButton, showLM);
    showObject(tournamentsMainButton, showT);
    showObject(galleryButton, showG);
    showObject(mosaicPathButton, showMP);
}

// ---- the crossword pane ----

void UIController::showCrosswordSolverAfterTime(float delay, bool show) {
    // A screen left before its pane came up (the catch-up of an interrupted level goes on to the mosaic
    // at once) must not bring the pane up afterwards: it would stay marked as showing, and every later
    // play request would wait for it to go.
    if (!show && crCrosswordShow) {
        stopRoutine(crCrosswordShow);
        crCrosswordShow.clear();
    }
    const engine::RoutineHandle h = startRoutine(crosswordSolverRoutine(delay, show));
    // Only a show is remembered, as only a show may be cancelled. A hide has to run to its end,
    // because it leads to the board being left and the pane being switched off.
    if (show) crCrosswordShow = h;
}

engine::Routine UIController::crosswordSolverRoutine(float delay, bool show) {
    if (delay > 0) co_await engine::wait(delay);
    changeFrameInterval(1);
    engine::GameObject* pane = crosswordSolverPane;
    if (!pane) co_return;
    if (show) {
        GameModel::goingToPlay = false;
        // Coming back to the board soon after leaving it, the delayed switch-off of the last visit
        // may still be waiting. Left running, it would close the pane that is now opening.
        if (crCrosswordDeactivate) stopRoutine(crCrosswordDeactivate);
        crCrosswordDeactivate.clear();
        // The scale is set to zero before the pane is switched on, so it is not seen at full size
        // before the animation starts.
        pane->transform().localScale = {0, 0, 0};
        pane->setActive(true);
        GameModel::crosswordSolverShowing = true;
        animatePane(pane, 0, -1, true, GameModel::hwsZoom);
    } else {
        animatePane(pane, 0, -1, false, GameModel::hwsZoom);
        // An earlier switch-off is replaced, so at most one is pending and its time counts from
        // this hide.
        if (crCrosswordDeactivate) stopRoutine(crCrosswordDeactivate);
        crCrosswordDeactivate = startRoutine(crosswordDeactivateRoutine());
    }
}

engine::Routine UIController::showCountersAfterBoardOut(bool progressBar) {
    // The pane's pop-out starts on the frame after the move; a pane that never shrinks is waited
    // for no longer than its animation with some frames to spare.
    const double began = engine::Time::time();
    // The scale is compared with a small limit rather than with zero, since an animation need not
    // end exactly there. A missing or inactive pane ends the wait at once.
    co_await engine::until([this, began] {
        const engine::GameObject* pane = crosswordSolverPane;
        return !pane || !pane->activeInHierarchy() || pane->transform().localScale.x <= 0.001f ||
               engine::Time::time() - began > kPanePopSeconds + 0.2;
    });
    // The player may have moved on during the wait, and the counters must not appear over another
    // screen.
    if (curState != UI_IN_WORDSCOUNT) co_return;
    if (progressBar) showObject(progressBarComp, true);
    showObject(wordsObject, true);
}

// Finishes the hiding of the board about 0.6 seconds after it began: half a second for the
// animation, then the board is left, then a short pause before the pane is switched off. A new
// show can stop it at either wait.
engine::Routine UIController::crosswordDeactivateRoutine() {
    co_await waitForHalfSecond;
    crosswordLeaveBoard();
    GameModel::pbInputAllowed = false;
    co_await engine::wait(0.1);
    if (crosswordSolverPane) crosswordSolverPane->setActive(false);
    // The handle is cleared by the routine itself, so a later show does not try to stop one that
    // has already finished.
    crCrosswordDeactivate.clear();
    // Lowered last, when the pane is really off, because a play request waits for this flag and
    // would otherwise reopen a pane that is still closing.
    GameModel::crosswordSolverShowing = false;
}
