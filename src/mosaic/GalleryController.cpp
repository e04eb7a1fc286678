// The gallery of completed pictures: the grid, the zoomed view and the replay item.
#include "mosaic/GalleryController.h"

#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

namespace {
constexpr double kViewDelay = 0.35;
}

bool GalleryController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("replaySizePane", &replaySizePane);
}

void GalleryController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    replaySizePane = remap(replaySizePane);
}

UIController* GalleryController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

// Completed pictures are the main series below Prefs::mMax and the finished pictures of each path.
void GalleryController::rePopulateGallery() {
    galleryImages.clear();
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    const int32_t lastMain = std::min(p->mMax - 1, GameModel::maxMosaics);
    for (int32_t i = lastMain; i >= 1; --i) galleryImages.push_back(i);
    for (size_t path = 0; path < p->mpIdx.size() && path < GameModel::mpMax.size(); ++path) {
        const int32_t done = std::min<int32_t>(p->mpIdx[path], GameModel::mpMax[path]);
        for (int32_t j = done - 1; j >= 0; --j)
            galleryImages.push_back(1000 + 200 * static_cast<int32_t>(path) + j);
    }
}

void GalleryController::externalViewImage(int32_t picture) {
    if (viewRoutine_.running()) stopRoutine(viewRoutine_);
    viewRoutine_ = startRoutine(viewImageAfterDelay(picture));
}

engine::Routine GalleryController::viewImageAfterDelay(int32_t picture) {
    co_await engine::wait(kViewDelay);
    viewedImage = picture;
}

void GalleryController::dismissImage() {
    if (viewRoutine_.running()) stopRoutine(viewRoutine_);
    viewRoutine_ = {};
    viewedImage = 0;
    replaySizeShowing = false;
    if (replaySizePane) replaySizePane->setActive(false);
    replayArmed = false;
}

void GalleryController::replaceReplayMosaic(bool replace) {
    if (replace) {
        replaySizeShowing = true;
        replayArmed = true;
        if (replaySizePane) replaySizePane->setActive(true);
        return;
    }
    replayArmed = false;
    replaySizeShowing = false;
    if (replaySizePane) replaySizePane->setActive(false);
}

void GalleryController::preExecuteItem(int32_t itemNum) {
    if (itemNum != kItemReplay) return;
    if (GameModel::runningOB && GameModel::demoATT == kReplayTapCode) {
        // The tutorial is the interface's neighbour; a scene without the binding has it beside the interface.
        if (!onboardingController && uiController)
            onboardingController = uiController->theOnboardingController;
        if (!onboardingController)
            onboardingController =
                neighbours::componentOn<OnboardingController>(nullptr, neighbours::kInterfaceObject);
        if (onboardingController) onboardingController->advanceState();
    }
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && p->rpImg != 0) {
        // A replay already exists: the player decides first whether it is replaced.
        askReplaceReplay();
        return;
    }
    replayArmed = true;
    replaySizeShowing = true;
    if (replaySizePane) replaySizePane->setActive(true);
}

void GalleryController::cancelItem(int32_t itemNum) {
    if (itemNum != kItemReplay) return;
    replayArmed = false;
    replaySizeShowing = false;
    if (replaySizePane) replaySizePane->setActive(false);
}

void GalleryController::executeItem(int32_t itemNum, Coord, bool trackUse, bool accountedFor) {
    if (itemNum != kItemReplay) return;
    replaySwitchRequested = true;
    replayArmed = false;
    if (trackUse && !accountedFor) GameModel::analyticsConsumeVC(0, itemNum + 201, 1);
}

void GalleryController::askReplaceReplay() {
    replaceDialogAsked = true;
    if (UIController* u = ui()) u->showReplaceReplayMosaicDialog();
}

void GalleryController::showOutOfGoldDialog() {
    if (UIController* u = ui()) u->showOutOfGoldDialog();
}
