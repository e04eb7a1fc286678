// The notice controller's switch and its one-time app-update pane.
#include "commerce/NotificationController.h"

#include "model/GameModel.h"
#include "platform/Engine.h"

void NotificationController::enableNotifications() {
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* canvas = eng ? eng->findQuiet("Canvas") : nullptr;
    updatePane_ = canvas ? canvas->findQuiet("UpdatePane") : nullptr;
    if (updatePane_) updatePane_->setActive(false);
    updateShown_ = false;
    active_ = true;
}

void NotificationController::disableNotifications() {
    active_ = false;
    // The pane belongs to the scene being left; it must not be touched after the change.
    updatePane_ = nullptr;
}

void NotificationController::update(float) {
    if (!active_ || updateShown_ || !GameModel::updateRequired) return;
    updateShown_ = true;
    if (updatePane_) updatePane_->setActive(true);
}
