// Headless stand-ins for the device's services: reachability, review, notifications, lightning, crash report,
// URLs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/services/CrashReport.h"
#include "platform/services/Lightning.h"
#include "platform/services/Notifications.h"
#include "platform/services/Reachability.h"
#include "platform/services/Review.h"
#include "platform/services/UrlOpener.h"

namespace engine {

// Each check reports the scripted network state (online through the local network unless told otherwise).
class HeadlessReachability : public ReachabilityService {
  public:
    using Service = ReachabilityService;
    int addListener(Listener listener) override;
    // An unknown or already removed id is ignored. The change reaches results already posted,
    // since they share this state.
    void removeListener(int id) override { state_->listeners.erase(id); }
    void check() override;

    void setConnected(bool connected, ReachabilityKind kind = ReachabilityKind::ViaLocalNetwork);
    // Raises a result to the listeners in a later frame, as an unasked change of network would.
    void deliver(const ReachabilityResult& result);
    int checks() const { return checks_; }
    size_t listenerCount() const { return state_->listeners.size(); }

  private:
    // Kept apart from the service so that a posted result can own it together with the service and
    // still run after the service is destroyed.
    struct State {
        std::map<int, Listener> listeners;
        int nextId = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    ReachabilityResult current_{true, ReachabilityKind::ViaLocalNetwork};
    int checks_ = 0;
};

// Plays both steps of the review flow without showing anything: a request hands out a numbered
// token or the scripted error, and a launch records the token it was given. Both answer through
// the main thread.
class HeadlessReview : public ReviewService {
  public:
    using Service = ReviewService;
    void requestReviewFlow(
        std::function<void(const std::optional<std::string>&, const std::optional<ReviewFlowToken>&)> done)
        override;
    void launchReviewFlow(const ReviewFlowToken& token, std::function<void()> done) override;

    // The error stays in force for every later request until it is set to nullopt, unlike the ad
    // load failures, which are used up one by one.
    void setRequestError(std::optional<std::string> error) { requestError_ = std::move(error); }
    int requests() const { return requests_; }
    // Tokens of the flows launched, in order.
    const std::vector<int>& launched() const { return launched_; }

  private:
    std::optional<std::string> requestError_;
    int requests_ = 0;
    std::vector<int> launched_;
};

// Keeps the plan of scheduled notifications; a notification on an unregistered channel is refused.
class HeadlessNotifications : public NotificationService {
  public:
    using Service = NotificationService;
    struct Scheduled {
        int id;
        LocalNotification notification;
    };
    // Must come before schedule() for the same channel. Registering an id again replaces the
    // channel's settings and leaves its scheduled notifications alone.
    void registerChannel(const NotificationChannel& channel) override { channels_[channel.id] = channel; }
    int schedule(const LocalNotification& notification) override;
    // Channels and the id counter are kept, so scheduling works at once afterwards and old ids are
    // not reused.
    void cancelAll() override { scheduled_.clear(); }

    const std::vector<Scheduled>& scheduled() const { return scheduled_; }
    std::vector<LocalNotification> scheduledOn(const std::string& channelId) const;
    const NotificationChannel* channel(const std::string& id) const;

  private:
    std::map<std::string, NotificationChannel> channels_;
    std::vector<Scheduled> scheduled_;
    // Starts at 1 because schedule() returns 0 for a refusal.
    int nextId_ = 1;
};

// Draws nothing; it keeps the end points of each bolt in the order they were struck.
class HeadlessLightning : public LightningService {
  public:
    using Service = LightningService;
    struct Bolt {
        Vec3 from, to;
    };
    void strike(Vec3 from, Vec3 to) override { bolts_.push_back({from, to}); }
    const std::vector<Bolt>& bolts() const { return bolts_; }

  private:
    std::vector<Bolt> bolts_;
};

// Keeps messages in memory in the order they came. A report is recorded whether or not start() was
// called, so a test that cares must check started() as well.
class HeadlessCrashReport : public CrashReportService {
  public:
    using Service = CrashReportService;
    void start() override { started_ = true; }
    bool started() const override { return started_; }
    void report(const std::string& message) override { reports_.push_back(message); }
    const std::vector<std::string>& reports() const { return reports_; }

  private:
    bool started_ = false;
    std::vector<std::string> reports_;
};

// Opens no browser: every address is recorded and reported as opened, so callers don't see a
// failure here.
class HeadlessUrlOpener : public UrlOpener {
  public:
    using Service = UrlOpener;
    bool open(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }
    const std::vector<std::string>& opened() const { return opened_; }
    // Returns an empty text when nothing has been opened, because back() on an empty vector is
    // undefined.
    std::string last() const { return opened_.empty() ? "" : opened_.back(); }

  private:
    std::vector<std::string> opened_;
};

}  // namespace engine
