// The interface's entry points for other controllers, its small dialogs and the short timed routines
// that show, hide or restore objects after a delay.
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"

namespace {

// Gives other controllers ways to move the interface between screens, and holds the small dialogs
// and delayed steps around those moves. Most entry points store what the next screen needs and
// then call moveToUIState, with OP_RESET for main destinations and OP_PUSH for panes and dialogs
// that are later backed out of. Work that must wait runs as a coroutine handed to startRoutine, so
// the caller returns before the delayed part has happened. GameModel carries the state shared with
// the rest of the game, and the saved preferences reached through it may be null, which the
// callers here check.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

}  // namespace

// ---- screen moves ----

void UIController::externalPlayCrossword() {
    moveToUIState(UI_IN_CROSSWORD, OP_RESET, false);
}

// The piece flag has to be stored before the state change, because mosaicEnter reads it to choose
// between presenting a new piece and showing the plain puzzle.
void UIController::externalPresentMosaic(bool issuePiece) {
    presentMosaicPiece = issuePiece;
    moveToUIState(UI_IN_MOSAIC, OP_RESET, false);
}

void UIController::externalShowDailyProgressPane(bool complete) {
    Prefs* p = prefs();
    const int32_t solved = p ? p->dpSlv : 0;
    // On completion the pane is first set up one step behind, and the reward call then gets the
    // real count. With dpSlv at 5 that means setup with 4, then a reward for 5; without completion
    // the pane is simply set up with 5.
    if (complete) {
        setupDailyProgressPane(solved - 1, true);
        doDailyProgressReward(solved);
    } else {
        setupDailyProgressPane(solved, false);
    }
    moveToUIState(UI_IN_DAILYPROGRESS, OP_RESET, false);
}

void UIController::externalRewardsComplete(float delay) {
    startRoutine(rewardsCompleteAfterDelay(delay));
}

// The coroutine suspends for the given delay and then runs the same step that ends in
// rewardsComplete(0). The delay travels by value, so it stays valid after externalRewardsComplete
// has returned.
engine::Routine UIController::rewardsCompleteAfterDelay(float delay) {
    co_await engine::wait(delay);
    rewardsCompleteStep();
}

engine::Routine UIController::catchUpAfterDelay(int32_t words) {
    co_await waitForQuarterSecond;
    catchUpLevelCompletion(words);
}

// The mosaic and path indexes, and the index held by the rating pane, are in place before the
// state is pushed, so the pane does not open on the previous mosaic.
void UIController::externalShowMosaicRating(int32_t mosIdx, int32_t pathIdx) {
    lastMosaicCompleted = mosIdx;
    lastMosaicPathIdx = pathIdx;
    setRatingMosaic(mosIdx);
    moveToUIState(UI_IN_MOSAICRATING, OP_PUSH, true);
}

void UIController::externalShowReferralReward() {
    moveToUIState(UI_IN_REFERRALREWARD, OP_PUSH, false);
}

void UIController::externalShowTournamentReward() {
    moveToUIState(UI_IN_TOURNAMENTREWARD, OP_PUSH, false);
}

void UIController::externalShowTournamentInfo() {
    moveToUIState(UI_IN_TOURNAMENTINFO, OP_PUSH, false);
}

void UIController::externalInterstitialAdPlaying() {
    moveToUIState(UI_IN_INTERSITITAL_AD, OP_PUSH, true);
}

void UIController::externalRewardedAdPlaying() {
    moveToUIState(UI_IN_REWARDED_AD, OP_PUSH, true);
}

// Undoes the push made when the ad started. Nothing here checks curState, so this must follow
// exactly one matching externalInterstitialAdPlaying; the rewarded pair follows the same rule.
void UIController::externalInterstitialAdCompleted() {
    reverseUIState();
}

void UIController::externalRewardedAdCompleted() {
    reverseUIState();
}

void UIController::showReplaceReplayMosaicDialog() {
    moveToUIState(UI_IN_REPLACEMOSAIC_DIALOG, OP_PUSH, true);
}

void UIController::rePopulateGallery() {
    galleryRepopulate();
}

// ---- HUD objects ----

void UIController::externalShowTournamentsInfoButton(bool show) {
    showObject(tournamentsInfoButton, show);
}

void UIController::externalShowBackButton(bool show) {
    showObject(backButton, show);
}

void UIController::externalShowMosaicButton(bool show) {
    showObject(mosaicButton, show);
}

// The requested visibility is recorded in rewardAdButtonShown as well as applied to the object.
void UIController::externalShowRewardAdButton(bool show) {
    rewardAdButtonShown = show;
    showObject(rewardButton, show);
}

void UIController::externalShowRewardWheelButton(bool show) {
    showObject(rewardWheelButton, show);
}

void UIController::externalShowProgressBar(bool show) {
    showObject(progressBarComp, show);
}

void UIController::externalShowMosaicSwapButton(bool show) {
    Prefs* p = prefs();
    // A request to show is only granted when preferences exist, rpImg is nonzero and no tournament
    // is running. A request to hide is always honoured.
    const bool toShow = show && p && p->rpImg != 0 && !GameModel::inTournament;
    if (toShow && swapMosaicButton && swapMosaicButton->parent()) {
        // Starting from the stored location rather than the current one keeps the shift from
        // adding up: two calls after a finished level still leave the parent 80 units to the left,
        // not 160.
        engine::Vec3 at = swapMosaicButtonOLoc;
        if (GameModel::justFinishedLevel) at.x -= 80;
        swapMosaicButton->parent()->transform().localPosition = at;
    }
    if (GameModel::skinMainAtlas && swapMosaicButton && p) {
        if (auto* img = swapMosaicButton->getComponent<engine::Image>()) {
            // The last digit of mShow picks the picture, so 23 gives "MosaicSel3". If the atlas
            // has no such sprite, the button keeps the image it had.
            const std::string name = "MosaicSel" + std::to_string(p->mShow % 10);
            if (auto sprite = GameModel::skinMainAtlas->sprite(name)) {
                img->sprite = name;
                img->spriteAsset = sprite;
            }
        }
    }
    showObject(swapMosaicButton, toShow);
    // The swap tutorial starts only after the button has been placed and shown, and only if no
    // other tutorial is running and its flag is not yet set.
    if (toShow && !GameModel::runningOB && !GameModel::obFlagIsSet(GameModel::OB_MOSAIC_SWAP))
        runOBMosaicSwap();
}

void UIController::externalShowPlayNextLevelButton(bool show) {
    // While pacActive is set, only the "Show" parameter changes; navigation state and the tutorial
    // are left alone. Otherwise the button is driven by "ShowPos2".
    if (GameModel::pacActive) {
        setAnimatorBool(playNextLevelButton, "Show", show);
        return;
    }
    GameModel::inNavigation = show;
    if (GameModel::runningOB && GameModel::demoATT == 0x10000) tutorialAdvance();
    setAnimatorBool(playNextLevelButton, "ShowPos2", show);
}

// ---- dialogs ----

void UIController::showOutOfGoldDialog() {
    Prefs* p = prefs();
    // The reward ad tutorial takes the dialog's place when an ad is loaded, that tutorial has not
    // been done, lrt is 0 and the player is outside the store. The out_of_gold event is sent on
    // both paths.
    if (GameModel::rewardAdLoaded && !GameModel::obFlagIsSet(GameModel::OB_REWARD_AD) && p && p->lrt == 0 &&
        curState != UI_IN_STORE) {
        runOBRewardAd();
    } else {
        // Inside the store there is nowhere further to send the player, so the dialog becomes a
        // plain notice with "OK" and no cancel button. Elsewhere it is a yes or no question.
        const bool inStore = curState == UI_IN_STORE;
        uisupport::setTextAt(outOfGoldDialog, "Message",
                             inStore
                                 ? "You do not have sufficient gold to make this purchase."
                                 : "You do not have sufficient gold to use this item.\nDo you want to go to "
                                   "the Store?");
        uisupport::setTextAt(outOfGoldDialog, "OKButton/Label", inStore ? "OK" : "Yes");
        uisupport::setActiveAt(outOfGoldDialog, "CancelButton", !inStore);
        moveToUIState(UI_IN_OUTOFGOLD_DIALOG, OP_PUSH, true);
    }
    sendEvent("out_of_gold");
}

void UIController::outOfGoldGoToStore() {
    hitButtonDebounced("back");
    if (curState == UI_IN_STORE) {
        storeCancelOutOfGold();
    } else {
        hitButtonDebounced("store");
    }
}

void UIController::confirmCompleteMosaic(int32_t method) {
    startRoutine(confirmCompleteMosaicRoutine(method));
}

engine::Routine UIController::confirmCompleteMosaicRoutine(int32_t method) {
    co_await waitForQuarterSecond;
    // The state is tested after the wait because the player may have left the mosaic, or a
    // tutorial may have begun, during that quarter second. In either case no dialog is pushed.
    if (curState != UI_IN_MOSAIC || GameModel::runningOB) co_return;
    // The method is kept for the step that follows confirmation. Method 1 asks about a wand; other
    // values quote completeMosaicCost in coins.
    completeMosaicMethod = method;
    uisupport::setTextAt(completeMosaicConfirmPane, "Message",
                         method == 1
                             ? "Are you sure you want to use a mosaic wand to complete this mosaic?"
                             : "Are you sure you want to spend " + std::to_string(completeMosaicCost) +
                                   " coins to complete this mosaic?");
    moveToUIState(UI_IN_COMPMOSCONF_DIALOG, OP_PUSH, true);
}

void UIController::replaceReplayMosaic(bool replace) {
    hitButtonDebounced("back");
    galleryReplaceReplay(replace);
}

void UIController::purchasesRestored(const std::string& message) {
    uisupport::setTextAt(restPurchDialog, "Message", message);
    moveToUIState(UI_RESTORE_PURCHASES_DIALOG, OP_PUSH, true);
}

void UIController::showSwitchDialog() {
    hitButtonDebounced("switch");
}

void UIController::cancelSwitch() {
    startRoutine(dismissSwitchDialog());
    reportSwitchAnswer(false);
}

void UIController::switchProfiles() {
    startRoutine(dismissSwitchDialog());
    reportSwitchAnswer(true);
}

// Shared by both answers. The answer is reported straight away, while the dialog itself is backed
// out of 0.3 seconds later.
engine::Routine UIController::dismissSwitchDialog() {
    co_await engine::wait(0.3);
    hitButtonDebounced("back");
}

void UIController::deleteUserAccount() {
    // Two backs in direct succession use the forced press, not the debounced one that the other
    // dialogs use. The rest waits in a routine so that these moves can settle first.
    hitButtonForced("back");
    hitButtonForced("back");
    startRoutine(deleteAccountAfterDelay());
}

engine::Routine UIController::deleteAccountAfterDelay() {
    co_await engine::wait(0.33);
    GameModel::adFire = 0;
    // The next interstitial waits a full interval from now.
    GameModel::timeSinceLastAd = 0;
    // The two backs already reached the main screen when the dialog lay two levels up; a third
    // would only take the back-stack's base away.
    if (curState != UI_IN_MAIN) hitButtonForced("back");
    // The deletion request comes last, after the ad counters are reset and the screen has been
    // brought back.
    requestAccountDeletion();
}

void UIController::moveAppToBackground() {
    hitButtonDebounced("back");
    engine::Log::info("Moving the app to the background");
    engine::Application::moveToBackground();
}

// ---- small timed routines ----

void UIController::clearGoingToPlayVar() {
    startRoutine(clearGoingToPlayRoutine());
}

engine::Routine UIController::clearGoingToPlayRoutine() {
    co_await waitForOneSecond;
    GameModel::goingToPlay = false;
}

void UIController::disableGameSettingsFrame() {
    startRoutine(gameSettingsFrameRoutine());
}

// Switches the scroll view off at the end of one frame and on again at the end of the next, so it
// is inactive for one frame in between. A pane without that child passes through both waits
// unchanged.
engine::Routine UIController::gameSettingsFrameRoutine() {
    engine::GameObject* scroll = uisupport::childAt(gameSettingsPane, "Scroll View");
    co_await engine::endOfFrame();
    if (scroll) scroll->setActive(false);
    co_await engine::endOfFrame();
    if (scroll) scroll->setActive(true);
}
