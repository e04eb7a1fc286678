// Local notifications on a desktop, which has no scheduler of its own: the plan is kept in the data
// folder as "notifications.json", rewritten at every change, for the player or a tool to read.
#pragma once

#include <map>
#include <vector>

#include "platform/services/Notifications.h"

namespace engine {

class FileNotifications : public NotificationService {
  public:
    static constexpr const char* kPlanFile = "/notifications.json";
    void registerChannel(const NotificationChannel& channel) override;
    int schedule(const LocalNotification& notification) override;
    void cancelAll() override;

  private:
    void write() const;
    struct Scheduled {
        int id;
        LocalNotification notification;
    };
    std::map<std::string, NotificationChannel> channels_;
    std::vector<Scheduled> scheduled_;
    int nextId_ = 1;
};

}  // namespace engine
