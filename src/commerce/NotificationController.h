// The in-game notices of each scene: the signed-in indicator and the app-update pane.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace engine {
class GameObject;
}

// Lives on the kept scene object "NotificationController". While active it shows the update pane
// once as soon as the backend demands a newer app version.
class NotificationController : public engine::Behaviour<NotificationController> {
  public:
    const char* typeName() const override { return "NotificationController"; }
    void update(float dt) override;
    void onDestroy() override;

    // Finds the signed-in indicator and the update pane under "/Canvas" (either may be absent),
    // hides the update pane, listens for sign-ins and becomes active.
    void enableNotifications();
    // Stops listening and any notice routine; inactive afterwards.
    void disableNotifications();
    bool active() const { return active_; }
    engine::GameObject* signedInIndicator() const { return siwaIndicator_; }

    // Handler of GameCore::GCSignedInWithAccount: with an Apple or Google id in the player record the
    // indicator's "Text" names it and its animation plays.
    void showSignInWithAccount();
    // Shows the update pane, which stays up until the controller is enabled again.
    void showUpdatePane();

  private:
    engine::GameObject* siwaIndicator_ = nullptr;
    engine::GameObject* updatePane_ = nullptr;
    engine::EventToken signInToken_ = 0;
    engine::RoutineHandle noticeRoutine_;
    bool active_ = false;
    bool showingUpdatePane_ = false;
};
