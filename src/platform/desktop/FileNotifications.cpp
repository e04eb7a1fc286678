// The desktop's notification plan, written to the data folder as JSON.
#include "platform/desktop/FileNotifications.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

void FileNotifications::registerChannel(const NotificationChannel& channel) {
    channels_[channel.id] = channel;
    write();
}

int FileNotifications::schedule(const LocalNotification& notification) {
    if (!channels_.count(notification.channelId)) {
        Log::error("Notification refused, channel not registered: " + notification.channelId);
        return 0;
    }
    scheduled_.push_back({nextId_, notification});
    write();
    return nextId_++;
}

void FileNotifications::cancelAll() {
    scheduled_.clear();
    write();
}

void FileNotifications::write() const {
    nlohmann::ordered_json plan;
    plan["channels"] = nlohmann::ordered_json::array();
    for (const auto& [id, c] : channels_)
        plan["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    plan["scheduled"] = nlohmann::ordered_json::array();
    for (const auto& s : scheduled_)
        plan["scheduled"].push_back({{"id", s.id},
                                     {"channel", s.notification.channelId},
                                     {"title", s.notification.title},
                                     {"text", s.notification.text},
                                     {"fireTimeUtc", s.notification.fireTimeUtc}});
    // A plan is several calls in a row: each is written without waiting for the disk (the plan is
    // rebuilt whole at the next backend answer anyway), and a reader never sees half a file.
    const std::string path = DataFolder::pathOf(kPlanFile);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << plan.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!out) {
            Log::error("Notification plan not written to " + temp);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) Log::error("Notification plan not written to " + path + ": " + ec.message());
}

}  // namespace engine
