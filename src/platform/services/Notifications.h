// The operating system's local notification scheduler with named channels.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct NotificationChannel {
    std::string id;  // "PleaseComeBack"
    std::string name;
    std::string description;
    int importance = 3;  // the scheduler's default
};

struct LocalNotification {
    std::string channelId;
    std::string title;
    std::string text;
    int64_t fireTimeUtc = 0;  // seconds since 1970 UTC
};

class NotificationService {
  public:
    virtual ~NotificationService() = default;
    // Registering a channel again updates it.
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    // Returns the notification's id, or 0 when it was refused (its channel is not registered).
    virtual int schedule(const LocalNotification& notification) = 0;
    virtual void cancelAll() = 0;
};

}  // namespace engine
