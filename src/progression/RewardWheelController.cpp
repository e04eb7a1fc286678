// The reward wheel: presentation, readiness, the spin that starts by itself, the prize and the way out.
#include "progression/RewardWheelController.h"

#include <algorithm>

#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/Input.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

namespace {
constexpr double kReadyDelay = 0.5;
constexpr double kAutoSpinDelay = 5.0;
constexpr double kSpinTime = 3.0;
constexpr double kCollectTime = 1.0;
constexpr uint32_t kAdFreeDay = 24 * 3600;

void setState(RewardWheelController::WheelState s) {
    GameModel::rewardWheelState = s;
}
}  // namespace

bool RewardWheelController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_);
}

void RewardWheelController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
}

UIController* RewardWheelController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

void RewardWheelController::onDisable() {
    // The wheel is off screen; its routines stop with the component.
    setState(RW_CLOSED);
}

void RewardWheelController::presentRewardWheel() {
    if (presentHandle_.running()) stopRoutine(presentHandle_);
    if (spinHandle_.running()) stopRoutine(spinHandle_);
    ignoredTouches = engine::Input::touchCount();
    setState(RW_PRESENTED);
    presentHandle_ = startRoutine(presentRoutine());
}

engine::Routine RewardWheelController::presentRoutine() {
    co_await engine::wait(kReadyDelay);
    setState(RW_READY);
    co_await engine::wait(kAutoSpinDelay);
    if (GameModel::rewardWheelState == RW_READY) spin();
}

void RewardWheelController::spin() {
    if (GameModel::rewardWheelState != RW_READY) return;
    setState(RW_SPINNING);
    spinHandle_ = startRoutine(spinRoutine());
}

engine::Routine RewardWheelController::spinRoutine() {
    co_await engine::wait(kSpinTime);
    setState(RW_STOPPED);
    collectPrize();
    setState(RW_COLLECTING);
    co_await engine::wait(kCollectTime);
    setState(RW_CLOSED);
    if (UIController* u = ui()) u->hitButtonDebounced("back");
}

void RewardWheelController::collectPrize() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->ddItem == -1) return;
    const int32_t item = p->ddItem;
    const int32_t quant = std::max(0, p->ddQuant);
    if (item == 31) {
        GameModel::awardVC(true, quant, AwardSource::WheelPrize, true);
    } else if (item == 32) {
        GameModel::awardMT(true, quant, AwardSource::WheelPrize, true);
    } else if (item == 39) {
        p->gke = GameModel::timestamp() + kAdFreeDay;
    } else if (item >= 201 && item <= 208) {
        GameModel::awardItem(item - 201, quant);
    }
    lastPrize = item;
    // A prize is collected once.
    p->ddItem = -1;
    p->ddQuant = 0;
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}
