// The interface's calls into the other areas of the game (mosaic, gallery, landmarks, daily calendar,
// reward wheel, leaderboards, store, sign-in, tutorial, sounds and the reward sequence), kept in one
// place. Where an area is not part of the game yet its call does nothing, or the least that keeps the
// screen flow going.
#include "commerce/MobileAdController.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "ui/UIController.h"

void UIController::subscribeServiceEvents() {
    // The profile-merge question, the backend's skin update and the restored purchases arrive here
    // once the sign-in and store services raise them.
}

void UIController::presentRewardWheel() {}
void UIController::showLandmarksPane() {}
bool UIController::landmarkPaneCollectedCoins() {
    return false;
}
void UIController::advanceAfterLandmarkUpdate() {}
void UIController::setupDailyProgressPane(int32_t, bool) {}
void UIController::doDailyProgressReward(int32_t) {}
void UIController::mosaicEnter() {}
void UIController::mosaicDismissBoard() {}
void UIController::mosaicSuspendInput(bool) {}
void UIController::magicCompleteMosaic(int32_t, int32_t) {}
void UIController::galleryViewImage(int32_t) {}
void UIController::galleryDismissImage() {}
void UIController::galleryRepopulate() {}
void UIController::galleryReplaceReplay(bool) {}
bool UIController::postMosaicRatingLandmarkCheck() {
    return false;
}
void UIController::setRatingMosaic(int32_t) {}
void UIController::reportClueSetID() {}
int32_t UIController::currentClueID() const {
    return 0;
}
void UIController::refreshReportClueButton() {}
void UIController::crosswordLeaveBoard() {}
void UIController::crosswordContinueAfterPAC() {}
void UIController::storeCancelOutOfGold() {}
void UIController::playCommandSound(const std::string&) {}
void UIController::showRewardAd() {}

bool UIController::rewardedAdLoaded() const {
    return theAdController && theAdController->RewardedAdIsLoaded();
}

void UIController::hideBannerAd() {
    if (theAdController) theAdController->HideBannerAd();
}

int32_t UIController::landmarkRewardsWaiting() const {
    return 0;
}
int32_t UIController::costToCompleteMosaic() const {
    return 0;
}
void UIController::runOBRewardAd() {}
void UIController::runOBMosaicSwap() {}
void UIController::tutorialAdvance() {}
void UIController::setUserAvatar(int16_t) {}
void UIController::updateLeaderboardNameAvatar() {}
void UIController::reportSwitchAnswer(bool) {}
void UIController::requestAccountDeletion() {}
void UIController::showLandmarkCard(const std::string& code) {
    engine::Log::info("Landmark update waiting for its card: " + code);
}

void UIController::rewardsCompleteStep() {
    // Until the reward sequence's own closing step is in: back to the main screen.
    moveToUIState(UI_IN_MAIN, OP_RESET, false);
}

void UIController::catchUpLevelCompletion(int32_t words) {
    externalShowWordCountUpdate(words);
}

void UIController::dismissRewardCard() {}
