// The notice controller's switch, the signed-in indicator and the app-update pane.
#include "commerce/NotificationController.h"

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "storage/Prefs.h"

// Drives two notices in the current scene: a sign-in indicator triggered by an event, and an
// update pane triggered by a flag polled each frame. Enabling looks up the scene's objects and
// subscribes; disabling drops both, so enable must run again after a scene change before either
// notice can appear.
void NotificationController::enableNotifications() {
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* canvas = eng ? eng->findQuiet("Canvas") : nullptr;
    siwaIndicator_ = canvas ? canvas->findQuiet("SIWARoot/SIWAIndicator") : nullptr;
    updatePane_ = canvas ? canvas->findQuiet("UpdatePane") : nullptr;
    if (updatePane_) updatePane_->setActive(false);
    showingUpdatePane_ = false;
    // Enabling twice must not listen twice.
    if (signInToken_) GameCore::GCSignedInWithAccount.unsubscribe(signInToken_);
    signInToken_ = GameCore::GCSignedInWithAccount.subscribe([this] { showSignInWithAccount(); });
    active_ = true;
}

void NotificationController::disableNotifications() {
    if (signInToken_) GameCore::GCSignedInWithAccount.unsubscribe(signInToken_);
    // Zero means not subscribed, which keeps onDestroy from unsubscribing a second time after a
    // disable.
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

void NotificationController::showSignInWithAccount() {
    const Prefs* p = GameModel::gamePrefs.get();
    // At least one id must be present. When both are, the Apple text wins, because only an empty
    // appleUID selects Google.
    if (!p || !siwaIndicator_ || (p->appleUID.empty() && p->googleUID.empty())) return;
    siwaIndicator_->setActive(true);
    if (auto* label = siwaIndicator_->findQuiet("Text"))
        if (auto* text = label->getComponent<engine::Text>())
            text->text = p->appleUID.empty() ? "Signed in with Google" : "Signed in with Apple";
    if (auto* anim = siwaIndicator_->getComponent<engine::Animation>()) anim->play();
}

void NotificationController::showUpdatePane() {
    showingUpdatePane_ = true;
    if (updatePane_) updatePane_->setActive(true);
}

void NotificationController::update(float) {
    // showingUpdatePane_ limits the pane to one automatic showing per enable. enableNotifications
    // clears it, so the pane returns in the next scene while updateRequired is still set.
    if (!active_ || showingUpdatePane_ || !GameModel::updateRequired || !updatePane_) return;
    showUpdatePane();
}
