// The tutorial controller: step names, the step gate and the steps other controllers start.
#include "onboarding/OnboardingController.h"

#include <array>

#include "model/GameModel.h"
#include "platform/Log.h"
#include "storage/Prefs.h"

std::string OnboardingController::stepName(int32_t step) {
    static constexpr std::array<const char*, 29> kNames = {"OB_FIRST_GAME",
                                                           "OB_BULB_HINT",
                                                           "OB_ZAP_HINT",
                                                           "OB_DAILY_REWARD",
                                                           "OB_PICK_NAME",
                                                           "OB_STORE",
                                                           "OB_WELCOME_GIFT",
                                                           "OB_RATING_REQUEST",
                                                           "OB_LEADERBOARD",
                                                           "OB_GLASS_HINT",
                                                           "OB_SWITCH_CLUE",
                                                           "OB_MOSAIC",
                                                           "OB_GALLERY",
                                                           "OB_LOST_MOSAIC",
                                                           "OB_REWARD_AD",
                                                           "OB_MOSAIC_TOOLS",
                                                           "OB_SIGN_IN",
                                                           "OB_SKILL_SETTING",
                                                           "OB_RE_RATING_REQ",
                                                           "OB_REPLAY_MOSAIC",
                                                           "OB_MOSAIC_SWAP",
                                                           "OB_NAVIGATION",
                                                           "OB_LM_MOSAIC",
                                                           "OB_LM_BUTTON",
                                                           "OB_LM_FIRST_DISC",
                                                           "OB_LM_FIRST_BUILD",
                                                           "OB_LM_COLL_FULL",
                                                           "OB_MOSIAC_PATHS",
                                                           "OB_NIL"};
    if (step < 0 || static_cast<size_t>(step) >= kNames.size()) return std::to_string(step);
    return kNames[static_cast<size_t>(step)];
}

void OnboardingController::forceOBCheck() {
    if (GameModel::inUIStateChange || GameModel::runningOB || GameModel::suppressOB) return;
    ++obChecks;
}

void OnboardingController::beginStep(int32_t step, int32_t panes, int32_t tapCode) {
    // One step at a time, and a step once shown is never shown again.
    if (GameModel::runningOB || GameModel::obFlagIsSet(step)) return;
    GameModel::runningOB = true;
    GameModel::nextOBState = static_cast<GameModel::obFlagState>(step);
    GameModel::inOBState = static_cast<GameModel::obFlagState>(step);
    GameModel::demoATT = tapCode;
    GameModel::demoAdvT = 0;
    GameModel::demoABP = {};
    GameModel::demoAltABP = {};
    panesLeft = panes;
    lastOBStart = GameModel::timestamp();
    engine::Log::info("Onboarding step " + stepName(step));
}

void OnboardingController::endStep() {
    const int32_t step = GameModel::inOBState;
    if (GameModel::gamePrefs && step >= 0 && step < GameModel::OB_NIL)
        GameModel::gamePrefs->obFlag |= static_cast<int32_t>(1u << (static_cast<uint32_t>(step) % 32u));
    GameModel::runningOB = false;
    GameModel::demoATT = 0;
    GameModel::demoAdvT = 0;
    GameModel::demoABP = {};
    GameModel::demoAltABP = {};
    GameModel::inOBState = GameModel::OB_NIL;
    GameModel::nextOBState = GameModel::OB_NIL;
    activeWord = -1;
    panesLeft = 0;
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
    OBOnboardingComplete.raise();
}

void OnboardingController::advanceState() {
    if (!GameModel::runningOB) return;
    if (panesLeft > 0) {
        --panesLeft;
        return;
    }
    endStep();
}

// The pane and its pointer show together; pressing the swap button ends the step.
void OnboardingController::runOBMosaicSwap() {
    beginStep(GameModel::OB_MOSAIC_SWAP, 0, kTapMosaicSwap);
}

void OnboardingController::runOBRewardAd() {
    beginStep(GameModel::OB_REWARD_AD, 0, kTapRewardAd);
}

void OnboardingController::runOBStore() {
    beginStep(GameModel::OB_STORE, 0, kTapStore);
}
