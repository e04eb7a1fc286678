// The notice controller as the start-up sequence needs it so far: on and off, and the app-update pane.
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

  private:
    void signedIn();
    engine::GameObject* siwaIndicator_ = nullptr;
    engine::GameObject* updatePane_ = nullptr;
    engine::EventToken signInToken_ = 0;
    engine::RoutineHandle noticeRoutine_;
    bool active_ = false;
    bool updateShown_ = false;
};
