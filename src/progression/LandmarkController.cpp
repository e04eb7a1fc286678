// Landmark transitions, the landmarks pane and the discovery at main-scene start.
#include "progression/LandmarkController.h"

#include "platform/ComponentFields.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

bool LandmarkController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_);
}

void LandmarkController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
}

UIController* LandmarkController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

void LandmarkController::start() {}
void LandmarkController::checkForLandmarksUpdate() {}
void LandmarkController::advanceAfterLandmarkUpdate() {}
void LandmarkController::showLandmarksPane() {}
std::string LandmarkController::updateCode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return {};
}
void LandmarkController::discoverLandmarks() {}
engine::Routine LandmarkController::showUpdateAfterDelay(std::string) {
    co_return;
}
engine::Routine LandmarkController::rewardsCompleteAfterDelay() {
    co_return;
}
engine::Routine LandmarkController::checkAfterDelay() {
    co_return;
}
engine::Routine LandmarkController::discoverAfterStart() {
    co_return;
}
