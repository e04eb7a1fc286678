// The interface's calls into the other areas of the game (mosaic, gallery, landmarks, daily calendar,
// reward wheel, leaderboards, store, sign-in, tutorial, sounds and the reward sequence), kept in one
// place. Where an area is not part of the game yet its call does nothing, or the least that keeps the
// screen flow going.
#include <cstdio>

#include "commerce/IAPManager.h"
#include "commerce/LeaderboardController.h"
#include "commerce/MobileAdController.h"
#include "commerce/StoreController.h"
#include "content/LandmarksDB.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "mosaic/GalleryController.h"
#include "mosaic/MosaicController.h"
#include "mosaic/RateMosaicController.h"
#include "onboarding/OnboardingController.h"
#include "online/GameCore.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "progression/DailyProgressController.h"
#include "progression/LandmarkController.h"
#include "progression/RewardWheelController.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/PlayboardController.h"
#include "puzzle/ReportClueController.h"
#include "ui/AudioController.h"
#include "ui/UIController.h"

namespace {

// The component T on `preferred`, else on the main scene's object named `fallback`.
template <class T>
T* controllerOn(engine::GameObject* preferred, std::string_view fallback) {
    // The assigned object wins if it carries the component. A null object, or one without the
    // component, leads to the search by name, and the result is null when the engine, the object
    // or the component is absent, so callers must test it.
    if (preferred)
        if (T* t = preferred->getComponent<T>()) return t;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findGlobal(fallback) : nullptr;
    return go ? go->getComponent<T>() : nullptr;
}

}  // namespace

// Connects events raised by other areas to this controller's own methods. The handlers capture
// this, so the subscriptions must not outlive the controller, which is passed as their owner.
void UIController::subscribeServiceEvents() {
    GameCore::GCAskToMergeProfiles.subscribe(this, [this] { showSwitchDialog(); });
    GameCore::GCUpdateSkin.subscribe(this, [this] { setSkin(); });
    IAPManager::SLPurchasesRestored.subscribe(this, [this](const std::string& m) { purchasesRestored(m); });
    GameModel::GMLandmarkSpriteLoaded.subscribe(
        this, [this](int32_t img, int32_t callback) { updateLandmarkSprite(img, callback); });
}

void UIController::presentRewardWheel() {
    if (auto* wheel = controllerOn<RewardWheelController>(rewardWheel, "RewardWheelController"))
        wheel->presentRewardWheel();
}

void UIController::showLandmarksPane() {
    if (auto* lm = controllerOn<LandmarkController>(theLandmarkControllerObject, "LandmarkController"))
        lm->showLandmarksPane();
}

// Without a landmark controller the answer is false, the same as when the coins have not been
// collected.
bool UIController::landmarkPaneCollectedCoins() {
    auto* lm = controllerOn<LandmarkController>(theLandmarkControllerObject, "LandmarkController");
    return lm && lm->lmPanelCoinsCollected;
}

void UIController::advanceAfterLandmarkUpdate() {
    if (auto* lm = controllerOn<LandmarkController>(theLandmarkControllerObject, "LandmarkController"))
        lm->advanceAfterLandmarkUpdate();
}

// The flag tells the pane whether a reward is about to follow. externalShowDailyProgressPane calls
// this before doDailyProgressReward, with a count one lower than the reward's.
void UIController::setupDailyProgressPane(int32_t solved, bool reward) {
    if (auto* d = controllerOn<DailyProgressController>(theDailyProgressControllerObject,
                                                        "DailyProgressController"))
        d->setupDailyProgressPane(solved, reward);
}

void UIController::doDailyProgressReward(int32_t solved) {
    if (auto* d = controllerOn<DailyProgressController>(theDailyProgressControllerObject,
                                                        "DailyProgressController"))
        d->doDailyProgressReward(solved);
}

void UIController::mosaicEnter() {
    auto* m = controllerOn<MosaicController>(mosaicSolver, "MosaicController");
    if (!m) return;
    // The backgrounds are set from the last skin before the board is presented, so the board does
    // not first appear with an earlier skin.
    m->setMosaicBackgrounds(GameModel::lastSkin);
    // The flag stored by externalPresentMosaic decides the branch. It is not cleared here, so a
    // later entry needs it set afresh if it wants the other behaviour.
    if (presentMosaicPiece) {
        m->presentNewPiece();
    } else {
        m->externalShowPuzzle();
    }
}

void UIController::mosaicDismissBoard() {
    if (auto* m = controllerOn<MosaicController>(mosaicSolver, "MosaicController")) m->dismissBoard();
}

void UIController::mosaicSuspendInput(bool suspend) {
    if (auto* m = controllerOn<MosaicController>(mosaicSolver, "MosaicController")) m->suspendInput(suspend);
}

// The method and cost pass through unchanged; any confirmation, such as the one in
// confirmCompleteMosaicRoutine, has to happen before this call.
void UIController::magicCompleteMosaic(int32_t method, int32_t cost) {
    if (auto* m = controllerOn<MosaicController>(mosaicSolver, "MosaicController"))
        m->magicCompleteMosaic(method, cost);
}

void UIController::galleryViewImage(int32_t image) {
    if (auto* g = controllerOn<GalleryController>(galleryPane, "GalleryController"))
        g->externalViewImage(image);
}

void UIController::galleryDismissImage() {
    if (auto* g = controllerOn<GalleryController>(galleryPane, "GalleryController")) g->dismissImage();
}

void UIController::galleryRepopulate() {
    if (auto* g = controllerOn<GalleryController>(galleryPane, "GalleryController")) g->rePopulateGallery();
}

// Carries the player's answer from replaceReplayMosaic to the gallery, for a refusal as well as
// for an acceptance.
void UIController::galleryReplaceReplay(bool replace) {
    if (auto* g = controllerOn<GalleryController>(galleryPane, "GalleryController"))
        g->replaceReplayMosaic(replace);
}

// The result says whether a landmark controller was there to run the check, not whether the check
// found an update. A caller that gets false must carry the flow on by itself.
bool UIController::checkLandmarkSteps() {
    auto* lm = controllerOn<LandmarkController>(theLandmarkControllerObject, "LandmarkController");
    if (!lm) return false;
    lm->checkForLandmarksUpdate();
    return true;
}

// Only stores the index on the rating controller and opens nothing, which is why
// externalShowMosaicRating calls it before moving to the rating state.
void UIController::setRatingMosaic(int32_t mosIdx) {
    if (auto* r = controllerOn<RateMosaicController>(rateMosaicPane, "RateMosaicController"))
        r->mIdx = mosIdx;
}

// Unlike the lookups through controllerOn, this one has no search by name. If the pane is unset or
// lacks the component the result is null, and the crossword calls below then do nothing or return
// a default.
CrosswordController* UIController::crossword() const {
    return crosswordSolverPane ? crosswordSolverPane->getComponent<CrosswordController>() : nullptr;
}

// Copies the current clue's ID into the report pane, so it must run while the clue to be reported
// is still the current one. Without a crossword the ID passed on is 0.
void UIController::reportClueSetID() {
    if (auto* r = controllerOn<ReportClueController>(reportCluePane, "ReportCluePane"))
        r->setClueID(currentClueID());
}

int32_t UIController::currentClueID() const {
    const CrosswordController* cw = crossword();
    return cw ? cw->getCurClueID() : 0;
}

void UIController::refreshReportClueButton() {
    if (CrosswordController* cw = crossword()) cw->showReportClueButton();
}

void UIController::crosswordLeaveBoard() {
    CrosswordController* cw = crossword();
    if (!cw) return;
    // Input is stopped before the board state is reset, so an entry in progress does not carry on
    // against a board that has just been cleared. The playboard is optional; the reset happens
    // without it too.
    if (cw->playboardController) cw->playboardController->stopCurrentInput();
    cw->resetBoardState(true);
}

void UIController::crosswordContinueAfterPAC() {
    if (CrosswordController* cw = crossword()) cw->continueAfterPAC();
}

void UIController::storeCancelOutOfGold() {
    if (auto* s = controllerOn<StoreController>(storePane, "StoreController")) s->cancelOutOfGoldDialog();
}

// Sounds are requested by name. If no audio controller is found the request is dropped, so callers
// need no check of their own.
void UIController::playCommandSound(const std::string& name) {
    if (auto* audio = controllerOn<AudioController>(theAudioControllerObject, "AudioController"))
        audio->playSound(name);
}

// Showing the ad goes through the game controller, whereas rewardedAdLoaded asks the ad
// controller, so one may be present without the other.
void UIController::showRewardAd() {
    if (theGameController) theGameController->showRewardAd();
}

bool UIController::rewardedAdLoaded() const {
    return theAdController && theAdController->RewardedAdIsLoaded();
}

void UIController::hideBannerAd() {
    if (theAdController) theAdController->HideBannerAd();
}

// A database that has not been set up counts as no rewards waiting.
int32_t UIController::landmarkRewardsWaiting() const {
    return GameModel::theLandmarksDB ? GameModel::theLandmarksDB->allLandmarkRewards() : 0;
}

int32_t UIController::costToCompleteMosaic() const {
    return GameModel::costToCompleteMosaic();
}

void UIController::runOBRewardAd() {
    if (theOnboardingController) theOnboardingController->runOBRewardAd();
}

void UIController::runOBMosaicSwap() {
    if (theOnboardingController) theOnboardingController->runOBMosaicSwap();
}

// Moves a running tutorial on by one state. It does not test whether one is running, so callers do
// that first, as externalShowPlayNextLevelButton does with runningOB.
void UIController::tutorialAdvance() {
    if (theOnboardingController) theOnboardingController->advanceState();
}

void UIController::setUserAvatar(int16_t avatar) {
    char digits[16];
    // The avatar is sent as text padded with zeros to at least four digits: 7 becomes "0007" and
    // 123 becomes "0123". Larger values keep their full length, and the longest 16-bit value,
    // "-32768", still fits the buffer with its terminator.
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(avatar));
    GameCore::setUserAvatar(digits);
}

void UIController::updateLeaderboardNameAvatar() {
    if (auto* lb = controllerOn<LeaderboardController>(leaderboardPane, "LeaderboardController"))
        lb->updateLeaderboardNameAvatar();
}

// Exactly one of the two answers goes out per call. cancelSwitch and switchProfiles both come
// through here, after starting the routine that closes the dialog.
void UIController::reportSwitchAnswer(bool accepted) {
    if (accepted) {
        GameCore::switchAccepted();
    } else {
        GameCore::switchCancelled();
    }
}

void UIController::requestAccountDeletion() {
    GameCore::deleteUserAccount();
}

// The step that rewardsCompleteAfterDelay runs once its wait is over; the argument is fixed at 0.
void UIController::rewardsCompleteStep() {
    rewardsComplete(0);
}

// The delayed catch-up ends here: the word count goes in as the second argument of
// crosswordComplete, with the first fixed at 0.
void UIController::catchUpLevelCompletion(int32_t words) {
    crosswordComplete(0, words);
}

void UIController::dismissRewardCard() {
    dismissReward();
}
