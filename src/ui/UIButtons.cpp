// The interface's named button commands: the debounce, each command's guards and action, and the click
// sound after a command that was taken.
#include <algorithm>
#include <array>

#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"

namespace {

// Borrowed pointer to the live preferences record. It is null when no record exists, so callers
// test it before reading a field.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

// The declared size must match the number of names: too many fail to compile, while too few leave
// null pointers at the end that isButtonName would compare with a string. A new command needs an
// entry here and a branch in executeButton, since neither is derived from the other.
constexpr std::array<const char*, 34> kButtonNames = {
    "settings",      "gameset",        "appearanceset", "rules",         "faq",
    "privacyset",    "avatar",         "rewardad",      "rewardwheel",   "leaderboard",
    "gallery",       "mosaicmain",     "mosaicgame",    "mosaicpath",    "landmarks",
    "invitefriends", "tournamentinfo", "definition",    "reportclue",    "store",
    "storemt",       "back",           "forward",       "main",          "exitgame",
    "delete",        "switch",         "hfhactive",     "deactivatehfh", "mwand",
    "mcgold",        "mcitem",         "confirmmc",     "cancelmc"};

}  // namespace

// Exact, case-sensitive match. True means only that the name is a command; whether it may run now
// is decided by the guards in executeButton.
bool UIController::isButtonName(const std::string& name) {
    return std::find(kButtonNames.begin(), kButtonNames.end(), name) != kButtonNames.end();
}

// ---- debounce ----

void UIController::hitButtonDebounced(const std::string& name) {
    // A name in hitButtons is still in its hold time, so the repeated tap is dropped, not queued.
    // Names are held separately: a held "settings" does not block "store".
    if (std::find(hitButtons.begin(), hitButtons.end(), name) != hitButtons.end()) return;
    hitButtons.push_back(name);
    // The hold starts before the command runs and whatever its guards decide, so a refused tap
    // holds its name too. For example, "gallery" hit at 10.0 s is ignored until about 10.5 s,
    // "rewardad" until about 12.0 s.
    startRoutine(clearHitButton(name, name == "rewardad" ? 2.0f : 0.5f));
    lastHitButtonTime = static_cast<float>(engine::Time::time());
    executeButton(name);
}

// Runs the command even while its name is held, which lets one command close its dialog through
// "back" straight after a tap on back. The name is added only if absent, so each entry has one
// clearing routine; a hold already running is not extended, and a debounced tap that follows is
// still dropped.
void UIController::hitButtonForced(const std::string& name) {
    if (std::find(hitButtons.begin(), hitButtons.end(), name) == hitButtons.end()) {
        hitButtons.push_back(name);
        startRoutine(clearHitButton(name, 0.5f));
        lastHitButtonTime = static_cast<float>(engine::Time::time());
    }
    executeButton(name);
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the wait.
engine::Routine UIController::clearHitButton(std::string name, float delay) {
    co_await engine::wait(delay);
    // Searched again after the wait, since other names may have been added or erased meanwhile and
    // an earlier position could be stale.
    auto it = std::find(hitButtons.begin(), hitButtons.end(), name);
    if (it != hitButtons.end()) hitButtons.erase(it);
}

// ---- guards ----

bool UIController::tutorialAllows(int32_t code) const {
    // Outside the tutorial every code passes. While it runs, only the command whose code equals
    // demoATT does: with demoATT at 32 the reward wheel opens and settings, which asks for 512, is
    // refused.
    return !GameModel::runningOB || GameModel::demoATT == code;
}

// Guarded commands call this after their checks, so a refused tap leaves the tutorial at its step.
void UIController::advanceTutorialIfRunning() {
    if (GameModel::runningOB) tutorialAdvance();
}

void UIController::sendEvent(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& params) {
    // Events raised before analytics is ready are dropped, not kept for later.
    if (!GameModel::analyticsReady) return;
    std::vector<engine::AnalyticsParam> out;
    for (const auto& [k, v] : params) out.push_back({k, v});
    engine::Services::analytics().logEvent(name, out);
}

// ---- dispatch ----

bool UIController::executeButton(const std::string& name) {
    // The lambda lets each branch return early and still reach the shared sound step below. False
    // means a guard refused the command; true means it was taken, even if it only opened a lock
    // dialog.
    const bool taken = [&]() -> bool {
        Prefs* p = prefs();
        const bool noStep = !GameModel::runningOB;
        const bool notStarting = !GameModel::startingGame;
        auto push = [this](eUIState s, bool additive) { moveToUIState(s, OP_PUSH, additive); };

        if (name == "settings") {
            if (curState != UI_IN_MAIN || !tutorialAllows(512)) return false;
            advanceTutorialIfRunning();
            push(UI_IN_SETTINGS, false);
            return true;
        }
        // These five panes share one guard: they open only from the settings screen and never
        // during the tutorial.
        static const std::array<std::pair<const char*, eUIState>, 5> kSettingsPanes = {
            {{"gameset", UI_IN_GAMESETTINGS},
             {"appearanceset", UI_IN_APPEARSETTINGS},
             {"rules", UI_IN_RULES},
             {"faq", UI_IN_FAQ},
             {"privacyset", UI_IN_PRIVACY}}};
        for (const auto& [cmd, state] : kSettingsPanes) {
            if (name != cmd) continue;
            if (curState != UI_IN_SETTINGS || !noStep) return false;
            push(state, false);
            return true;
        }
        if (name == "avatar") {
            advanceTutorialIfRunning();
            push(UI_IN_AVATAR, true);
            sendEvent("avatars_view");
            return true;
        }
        if (name == "rewardad") {
            // When a condition fails no ad is shown, yet the command still counts as taken.
            if (rewardedAdLoaded() && !GameModel::inChest && noStep && GameModel::rewardWheelState == -1 &&
                GameModel::pbInputType != 1)
                showRewardAd();
            return true;  // the sound step runs in every case
        }
        if (name == "rewardwheel") {
            if (curState != UI_IN_MAIN || !tutorialAllows(32)) return false;
            advanceTutorialIfRunning();
            push(UI_IN_REWARDWHEEL, false);
            return true;
        }
        if (name == "leaderboard") {
            if ((curState != UI_IN_MAIN && curState != UI_IN_DAILYPROGRESS) || !tutorialAllows(128) ||
                !notStarting)
                return false;
            advanceTutorialIfRunning();
            // A spin already awarded, with ddItem other than -1, sends the player to the reward
            // wheel instead; the leaderboard_view event is then not sent.
            if (GameModel::dpSpinAwarded && p && p->ddItem != -1) {
                moveToUIState(UI_IN_REWARDWHEEL, OP_RESET, false);
            } else {
                moveToUIState(UI_IN_LEADERBOARDS, OP_RESET, false);
                sendEvent("leaderboard_view");
            }
            return true;
        }
        if (name == "gallery") {
            if (curState != UI_IN_MAIN || !tutorialAllows(256) || !notStarting) return false;
            advanceTutorialIfRunning();
            push(UI_IN_GALLERY, false);
            sendEvent("gallery_view");
            return true;
        }
        if (name == "mosaicmain") {
            if (curState != UI_IN_MAIN || !tutorialAllows(4) || !notStarting) return false;
            advanceTutorialIfRunning();
            presentMosaicPiece = false;
            push(UI_IN_MOSAIC, false);
            return true;
        }
        if (name == "mosaicgame") {
            if (curState != UI_IN_CROSSWORD || !noStep || GameModel::pbInputType == 1) return false;
            presentMosaicPiece = false;
            push(UI_IN_MOSAIC, false);
            return true;
        }
        if (name == "mosaicpath") {
            if (curState != UI_IN_MAIN || !tutorialAllows(0x80000) || !notStarting) return false;
            // With no record, or mMax at 5 or lower, the lock dialog opens; 6 is the first value
            // that opens the path. The locked branch does not advance the tutorial.
            if (!p || p->mMax < 6) {
                push(UI_IN_MPATH_LOCK_DIALOG, true);
                if (p && p->sfxOn == 1) playCommandSound("nope");
                sendEvent("mosaicpath_lock");
            } else {
                advanceTutorialIfRunning();
                push(UI_IN_MOSAICPATH, false);
                sendEvent("mosaicpath_view");
            }
            return true;
        }
        if (name == "landmarks") {
            if (curState != UI_IN_MAIN || !tutorialAllows(0x20000) || !notStarting) return false;
            advanceTutorialIfRunning();
            push(UI_IN_LANDMARKS, false);
            return true;
        }
        if (name == "invitefriends") {
            if (curState != UI_IN_MAIN || !noStep) return false;
            push(UI_IN_INVITEFRIENDS, false);
            return true;
        }
        if (name == "tournamentinfo") {
            if ((curState != UI_IN_MAIN && curState != UI_IN_CROSSWORD) || !noStep) return false;
            // Laid over the crossword when opened from there, but not additive when opened from
            // the main screen.
            push(UI_IN_TOURNAMENTINFO, curState == UI_IN_CROSSWORD);
            return true;
        }
        if (name == "definition") {
            if (curState != UI_IN_CROSSWORD || !noStep) return false;
            push(UI_IN_DEFINITION, true);
            return true;
        }
        if (name == "reportclue") {
            // A clue id of 0 counts as no clue to report. The id is set before the dialog opens.
            if (curState != UI_IN_CROSSWORD || !noStep || currentClueID() == 0) return false;
            reportClueSetID();
            push(UI_IN_REPORTCLUE_DIALOG, true);
            return true;
        }
        if (name == "store" || name == "storemt") return storeCommand(name);
        if (name == "back") return backCommand();
        if (name == "forward") return forwardCommand();
        if (name == "main") {
            moveToUIState(UI_IN_MAIN, OP_RESET, false);
            return true;
        }
        if (name == "exitgame") {
            moveAppToBackground();
            return true;
        }
        if (name == "delete") {
            push(UI_IN_DELETE_DIALOG, true);
            return true;
        }
        if (name == "switch") {
            push(UI_IN_SWITCH_DIALOG, true);
            return true;
        }
        if (name == "hfhactive") {
            push(UI_IN_HFH_ACTIVE_DIALOG, true);
            return true;
        }
        if (name == "deactivatehfh") {
            // Cleared before the save, so the saved record already has it off.
            if (p) p->hFH = false;
            GameModel::SavePrefs(true, true);
            hitButtonForced("back");
            return true;
        }
        if (name == "mwand") return mwandCommand();
        if (name == "mcgold") {
            hitButtonForced("back");
            // Worked out at the moment of choice and kept in the member, because "confirmmc" later
            // passes that same value on. Gold equal to the cost is enough: at a cost of 500, 500
            // gold goes to the confirmation and 499 to the out-of-gold dialog.
            completeMosaicCost = costToCompleteMosaic();
            if (GameModel::myGold < completeMosaicCost) {
                showOutOfGoldDialog();
            } else {
                confirmCompleteMosaic(0);
            }
            return true;
        }
        if (name == "mcitem") {
            hitButtonForced("back");
            confirmCompleteMosaic(1);
            return true;
        }
        if (name == "confirmmc") {
            // Set before the back step, so anything run while the dialog closes already sees the
            // choice as confirmed.
            completeMosaicConfirmed_ = true;
            hitButtonForced("back");
            magicCompleteMosaic(completeMosaicMethod, completeMosaicCost);
            return true;
        }
        if (name == "cancelmc") {
            GameModel::mosInputAllowed = true;
            hitButtonForced("back");
            return true;
        }
        return true;  // an unknown name reaches only the sound step, which has nothing for it
    }();
    if (!taken) return false;
    Prefs* p = prefs();
    // A command that forces "back" goes through executeButton twice, so the sound step for "back"
    // comes before the one for the command itself.
    if (p && p->sfxOn == 1) playCommandSound(name);
    return true;
}

// ---- commands with several steps ----

bool UIController::storeCommand(const std::string& name) {
    // Lists the screens the store may open from; others refuse. The crossword allows it only until
    // the game has ended, and the mosaic only while input is allowed or the mosaic is complete.
    switch (curState) {
        case UI_IN_MAIN:
        case UI_IN_LANDMARKS:
        case UI_IN_MOSAICPATH:
        case UI_IN_GALLERY:
        case UI_IN_DAILYPROGRESS:
        case UI_IN_OUTOFGOLD_DIALOG:
            break;
        case UI_IN_CROSSWORD:
            if (GameModel::gameState == GameModel::GS_GAME_ENDED) return false;
            break;
        case UI_IN_MOSAIC:
            if (!GameModel::mosInputAllowed && !GameModel::mosaicCompleted) return false;
            break;
        default:
            return false;
    }
    // While a game is being entered or the tutorial runs, only demoATT 64 lets the store open.
    if ((GameModel::goingToPlay || GameModel::runningOB) && GameModel::demoATT != 64) return false;
    if (GameModel::pbInputType == 1 || GameModel::localGamesPlayed() < 1 || GameModel::interstitialAdClosed ||
        GameModel::startingGame)
        return false;
    advanceTutorialIfRunning();
    // The dialog or gallery is closed first so the store does not open on top of it. This changes
    // what curState is compared with in the move below, which reads it after the back step.
    if (curState == UI_IN_OUTOFGOLD_DIALOG || curState == UI_IN_GALLERY) hitButtonDebounced("back");
    if (name == "storemt") GameModel::storeSection = "mt";
    moveToUIState(UI_IN_STORE, OP_PUSH, curState != UI_IN_MAIN);
    return true;
}

bool UIController::backCommand() {
    // The tutorial blocks back except at step 0x10000 or on the landmark update, which has its own
    // dismissal check below.
    if (GameModel::runningOB && GameModel::demoATT != 0x10000 && curState != UI_IN_LANDMARK_UPDATE)
        return false;
    // During a purchase only the out-of-gold dialog may be closed, which storeCommand relies on
    // when it leaves that dialog.
    if (GameModel::inPurchase && curState != UI_IN_OUTOFGOLD_DIALOG) return false;
    if (GameModel::pbInputType == 1) return false;
    Prefs* p = prefs();
    if (curState == UI_IN_LANDMARK_UPDATE) {
        if (!allowLUCDismiss) return false;
        engine::Log::info("Dismiss Landmark Update Callback = " + std::to_string(lucDissmissCallback));
        // The stored number picks the follow-up work, done before the screen closes. Any value
        // outside 1 to 4 just closes it.
        switch (lucDissmissCallback) {
            case 1:
                advanceAfterLandmarkUpdate();
                break;
            case 2:
                showObject(backButton, true);
                break;
            case 3:
                showObject(backButton, true);
                externalShowPlayNextLevelButton(true);
                break;
            case 4:
                GameModel::SavePrefs(true, true);
                GameModel::updateCloudGameScores(false);
                break;
            default:
                break;
        }
        goBack();
        return true;
    }
    if (curState == UI_IN_MOSAIC) {
        GameModel::justFinishedLevel = false;
        if (GameModel::inTournament) GameModel::updateTournamentLeaderboard();
        // mShow falls back to 0 only when it is 1 and rpImg is 0; this happens before the cloud
        // update and before leaving the screen.
        if (p && p->mShow == 1 && p->rpImg == 0) p->mShow = 0;
        GameModel::updateCloudGameScores(false);
    }
    goBack();
    return true;
}

bool UIController::forwardCommand() {
    // Tested ahead of the tutorial and screen guards, so this case continues from any state. The
    // flag is cleared before continuing, so the next forward does not take this branch again.
    if (GameModel::pacActive) {
        externalShowPlayNextLevelButton(false);
        GameModel::pacActive = false;
        crosswordContinueAfterPAC();
        return true;
    }
    // Once the skin trial is over, forward acts as back. The comparison is strict: with
    // trySkinStop at 1000, a timestamp of 1000 passes on to the checks below and 1001 goes back.
    if (GameModel::trySkin != 0 && GameModel::timestamp() > GameModel::trySkinStop) {
        hitButtonForced("back");
        return true;
    }
    if (GameModel::runningOB && GameModel::demoATT != 0x10000) return false;
    if (curState != UI_IN_MOSAIC || GameModel::pbInputType == 1) return false;
    GameModel::updateCloudGameScores(false);
    showObject(backButton, false);
    externalShowPlayNextLevelButton(false);
    if (GameModel::inTournament) {
        // With no tournament board left there is nothing to play next, so the player goes back.
        if (GameModel::tournamentBoardsRemain() < 1) {
            hitButtonForced("back");
        } else {
            // Set before playGame, so the start of the game can already see it.
            GameModel::playNextLevel = true;
            if (theGameController) theGameController->playGame(2);
        }
    } else {
        GameModel::playNextLevel = true;
        if (theGameController) theGameController->playGame(0);
    }
    return true;
}

bool UIController::mwandCommand() {
    if (curState != UI_IN_MOSAIC || GameModel::runningOB) return false;
    Prefs* p = prefs();
    // Needs at least eight entries to read index 7; a missing record or a shorter list counts as
    // zero, which disables the item choice below.
    const int32_t wands = p && p->nItems.size() > 7 ? p->nItems[7] : 0;
    uisupport::setTextAt(completeMosaicPane, "CompleteGold/CompGoldLabel",
                         std::to_string(costToCompleteMosaic()));
    uisupport::setTextAt(completeMosaicPane, "CompleteItem/CompItemLabel",
                         "You have " + std::to_string(wands));
    if (engine::GameObject* item = uisupport::childAt(completeMosaicPane, "CompleteItem"))
        if (auto* button = item->getComponent<engine::Button>()) button->interactable = wands > 0;
    // Default material parameters replace the disabled look, so an icon greyed on an earlier
    // opening recovers once the count is above zero.
    if (engine::Image* icon = uisupport::imageAt(completeMosaicPane, "CompleteItem/Icon"))
        icon->material = wands > 0 ? engine::MaterialParams{} : disabledMaterial;
    // Moved to last, so the dialog opens with the cost, count and button already up to date.
    moveToUIState(UI_IN_COMPMOS_DIALOG, OP_PUSH, true);
    return true;
}
