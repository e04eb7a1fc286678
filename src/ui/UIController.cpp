// The interface controller's state names and the gold fly-in after a delay.
#include "ui/UIController.h"

#include <array>

#include "model/GameModel.h"
#include "platform/GameObject.h"
#include "ui/CurrencyController.h"

// Turns screen state numbers into text and plays a delayed gold award into the gold indicator. The
// name lookup is a pure table read that touches no controller state. The award goes through a
// public entry point that starts a coroutine: it first records the balance and the source
// position, then waits, then hands both to the indicator's CurrencyController. Nothing here
// changes the balance, so the caller has to update GameModel::myGold before asking for the
// animation.
std::string UIController::stateName(int32_t state) {
    // The position in this table is the eUIState value, so entry 0 is UI_IN_INIT and entry 45 is
    // UI_HOLD. A state inserted in the enum needs its name at the same position here, or every
    // later state reports a wrong name. The size is fixed at 46: raising it without adding a name
    // leaves a null pointer at the end, which must not be turned into a std::string.
    static constexpr std::array<const char*, 46> kNames = {"UI_IN_INIT",
                                                           "UI_IN_MAIN",
                                                           "UI_IN_STORE",
                                                           "UI_IN_INVITEFRIENDS",
                                                           "UI_IN_SETTINGS",
                                                           "UI_IN_GAMESETTINGS",
                                                           "UI_IN_APPEARSETTINGS",
                                                           "UI_IN_RULES",
                                                           "UI_IN_FAQ",
                                                           "UI_IN_PRIVACY",
                                                           "UI_IN_TOURNAMENTINFO",
                                                           "UI_IN_LANDMARKS",
                                                           "UI_IN_LEADERBOARDS",
                                                           "UI_IN_TOURNAMENTLEADERBOARD",
                                                           "UI_IN_AVATAR",
                                                           "UI_IN_REWARDWHEEL",
                                                           "UI_IN_CROSSWORD",
                                                           "UI_IN_DEFINITION",
                                                           "UI_IN_MOSAIC",
                                                           "UI_IN_GALLERY",
                                                           "UI_IN_MOSAICPATH",
                                                           "UI_IN_DAILYPROGRESS",
                                                           "UI_IN_WORDSCOUNT",
                                                           "UI_IN_PROGRESSUPDATE",
                                                           "UI_IN_REWARDCHEST",
                                                           "UI_IN_INTERSITITAL_AD",
                                                           "UI_IN_REWARDED_AD",
                                                           "UI_IN_LANDMARK_UPDATE",
                                                           "UI_IN_OUTOFGOLD_DIALOG",
                                                           "UI_IN_REPLACEMOSAIC_DIALOG",
                                                           "UI_IN_SWITCH_DIALOG",
                                                           "UI_IN_DELETE_DIALOG",
                                                           "UI_IN_MPATH_LOCK_DIALOG",
                                                           "UI_RESTORE_PURCHASES_DIALOG",
                                                           "UI_IN_NOTIFICATION",
                                                           "UI_IN_DIALOG",
                                                           "UI_IN_WHATSNEW",
                                                           "UI_IN_REFERRALREWARD",
                                                           "UI_IN_TOURNAMENTREWARD",
                                                           "UI_IN_MOSAICRATING",
                                                           "UI_IN_REPORTCLUE_DIALOG",
                                                           "UI_IN_COMPMOS_DIALOG",
                                                           "UI_IN_COMPMOSCONF_DIALOG",
                                                           "UI_IN_HFH_ACTIVE_DIALOG",
                                                           "UI_IN_TOUR_COMPLETE_DIALOG",
                                                           "UI_HOLD"};
    // A number outside the table comes back as its decimal text instead of failing: 45 gives
    // "UI_HOLD", while 46 gives "46" and -1 gives "-1".
    if (state < 0 || static_cast<size_t>(state) >= kNames.size()) return std::to_string(state);
    return kNames[static_cast<size_t>(state)];
}


void UIController::externalShowGoldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay) {
    startRoutine(goldRewardAfterDelay(from, amount, delay));
}

// The amount is passed on but never added to the end value. With 120 gold after an award of 20,
// the end value is 120, and it stays 120 even if 50 is spent during the delay.
engine::Routine UIController::goldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay) {
    // The balance the coins count up to is the one at the moment of the award, not after the wait.
    const int32_t endValue = GameModel::myGold;
    // Read before the wait so that the source object is not touched afterwards and may be gone by
    // then. A null source gives the default position.
    const engine::Vec3 p = from ? from->worldPosition() : engine::Vec3{};
    co_await engine::wait(delay);
    // Checked after the wait, so the indicator bound at that moment counts. Without one the
    // animation is skipped and the balance is unaffected.
    if (!goldIndicator) co_return;
    if (auto* gold = goldIndicator->getComponent<CurrencyController>())
        gold->rewardAnimation(amount, p.x, p.y, p.z, false, 0, endValue);
}
