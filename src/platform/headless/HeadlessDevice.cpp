// Headless stand-ins for the device's services: reachability, review, notifications.
#include "platform/headless/HeadlessDevice.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

// Ids only go up, so the id of a removed listener is not given out again and cannot remove a newer
// one.
int HeadlessReachability::addListener(Listener listener) {
    const int id = state_->nextId++;
    state_->listeners[id] = std::move(listener);
    return id;
}

void HeadlessReachability::check() {
    ++checks_;
    // Passes on the state as it is now; a setConnected() call made before the post runs only
    // affects later checks.
    deliver(current_);
}

void HeadlessReachability::setConnected(bool connected, ReachabilityKind kind) {
    // `kind` is ignored when offline. Nothing is reported here; listeners hear of it at the next
    // check().
    current_ = {connected, connected ? kind : ReachabilityKind::NotReachable};
}

void HeadlessReachability::deliver(const ReachabilityResult& result) {
    MainThread::post([state = state_, result] {
        // A listener may remove itself or others while the result goes round.
        auto listeners = state->listeners;
        // Walks the copy but looks each id up in the live map, so a listener removed earlier in
        // the round is skipped. One added during the round waits for the next result.
        for (auto& [id, listener] : listeners)
            if (state->listeners.count(id) && listener) listener(result);
    });
}

void HeadlessReview::requestReviewFlow(
    std::function<void(const std::optional<std::string>&, const std::optional<ReviewFlowToken>&)> done) {
    ++requests_;
    std::optional<ReviewFlowToken> token;
    // The token is the request's number, and failed requests count: if the first fails, the second
    // gets token 2.
    if (!requestError_) token = ReviewFlowToken{requests_};
    MainThread::post([done = std::move(done), error = requestError_, token] {
        if (done) done(error, token);
    });
}

void HeadlessReview::launchReviewFlow(const ReviewFlowToken& token, std::function<void()> done) {
    launched_.push_back(token.id);
    MainThread::post([done = std::move(done)] {
        if (done) done();
    });
}

int HeadlessNotifications::schedule(const LocalNotification& notification) {
    if (!channels_.count(notification.channelId)) {
        Log::error("Notification refused, channel not registered: " + notification.channelId);
        // Zero stands for refused, as real ids start at 1.
        return 0;
    }
    scheduled_.push_back({nextId_, notification});
    return nextId_++;
}

std::vector<LocalNotification> HeadlessNotifications::scheduledOn(const std::string& channelId) const {
    std::vector<LocalNotification> out;
    for (const auto& s : scheduled_)
        if (s.notification.channelId == channelId) out.push_back(s.notification);
    return out;
}

const NotificationChannel* HeadlessNotifications::channel(const std::string& id) const {
    const auto it = channels_.find(id);
    // The map keeps its entries in place, so the pointer survives the registration of other
    // channels.
    return it == channels_.end() ? nullptr : &it->second;
}

}  // namespace engine
