// The main controller's calls into the mosaic, the tutorial and the rewarded ad, and the online
// outcomes it takes no action on.
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "onboarding/OnboardingController.h"
#include "platform/GameObject.h"
#include "platform/Services.h"

void GameSetupController::swapMosaics() {
    const bool swapStep = GameModel::runningOB && GameModel::demoATT == OnboardingController::kTapMosaicSwap;
    if (GameModel::runningOB && !swapStep) return;
    if (auto* mosaic = mosaicSolver ? mosaicSolver->getComponent<MosaicController>() : nullptr)
        mosaic->swapBoards();
    if (swapStep && onboardingController) onboardingController->advanceState();
}

void GameSetupController::showRewardAd() {
    muteAudioListener();
    const bool shown = engine::Services::ads().showRewarded([] { GameModel::rewardAdWatched = true; });
    // Nothing showed: the critical loop gives the sound back.
    if (!shown) GameModel::rewardAdFailed = true;
}

void GameSetupController::accountProcessFailure(const std::string&) {}
void GameSetupController::updateCloudGameScoresSuccess(const std::string&) {}
void GameSetupController::updateCloudGameScoresFail(const std::string&) {}
