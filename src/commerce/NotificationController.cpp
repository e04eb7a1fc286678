// The notice controller's switch, its sign-in listener and its one-time app-update pane.
#include "commerce/NotificationController.h"

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Engine.h"

void NotificationController::enableNotifications() {
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* canvas = eng ? eng->findQuiet("Canvas") : nullptr;
    siwaIndicator_ = canvas ? canvas->findQuiet("SIWARoot/SIWAIndicator") : nullptr;
    updatePane_ = canvas ? canvas->findQuiet("UpdatePane") : nullptr;
    if (updatePane_) updatePane_->setActive(false);
    updateShown_ = false;
    // Enabling twice must not listen twice.
    if (signInToken_) GameCore::GCSignedInWithAccount.unsubscribe(signInToken_);
    signInToken_ = GameCore::GCSignedInWithAccount.subscribe([this] { signedIn(); });
    active_ = true;
}

void NotificationController::disableNotifications() {
    if (signInToken_) GameCore::GCSignedInWithAccount.unsubscribe(signInToken_);
    signInToken_ = 0;
    if (noticeRoutine_.running()) stopRoutine(noticeRoutine_);
    noticeRoutine_ = {};
    active_ = false;
    // The objects belong to the scene being left; they must not be touched after the change.
    updatePane_ = nullptr;
    siwaIndicator_ = nullptr;
}

void NotificationController::onDestroy() {
    // The subscription captures this controller.
    if (signInToken_) GameCore::GCSignedInWithAccount.unsubscribe(signInToken_);
    signInToken_ = 0;
}

// The player now has an account identity: the signed-in indicator shows it.
void NotificationController::signedIn() {
    if (siwaIndicator_) siwaIndicator_->setActive(true);
}

void NotificationController::update(float) {
    if (!active_ || updateShown_ || !GameModel::updateRequired) return;
    updateShown_ = true;
    if (updatePane_) updatePane_->setActive(true);
}
