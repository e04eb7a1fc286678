// The notice controller as the start-up sequence needs it so far: on and off, and the app-update pane.
#pragma once

#include "platform/Component.h"

namespace engine {
class GameObject;
}

// Lives on the kept scene object "NotificationController". While active it shows the update pane
// once as soon as the backend demands a newer app version.
class NotificationController : public engine::Behaviour<NotificationController> {
  public:
    const char* typeName() const override { return "NotificationController"; }
    void update(float dt) override;

    // Finds the update pane under "/Canvas" (it may be absent), hides it and becomes active.
    void enableNotifications();
    void disableNotifications();
    bool active() const { return active_; }

  private:
    engine::GameObject* updatePane_ = nullptr;
    bool active_ = false;
    bool updateShown_ = false;
};
