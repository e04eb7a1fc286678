// The tutorial controller's step names.
#include "onboarding/OnboardingController.h"

#include <array>

#include "model/GameModel.h"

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
