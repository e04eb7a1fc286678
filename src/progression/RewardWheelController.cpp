// The reward wheel.
#include "progression/RewardWheelController.h"

#include "platform/ComponentFields.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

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

void RewardWheelController::onDisable() {}
void RewardWheelController::presentRewardWheel() {}
void RewardWheelController::spin() {}
engine::Routine RewardWheelController::presentRoutine() {
    co_return;
}
engine::Routine RewardWheelController::spinRoutine() {
    co_return;
}
