// Analytics readiness, and failure events that wait for it.
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace {

void sendFailure(const std::string& eventName, const std::string& condition) {
    engine::Services::analytics().logEvent(eventName,
                                           {{"player_id", GameModel::myProfileID}, {"condition", condition}});
}

}  // namespace

void GameModel::initAnalytics() {
    engine::Log::info("Analytics: checking the service's dependencies");
    engine::Services::analytics().checkDependencies([](int status) {
        // May run on another thread: it only touches the ready flag (and the log, which locks).
        if (status == 0) {
            engine::Log::info("Analytics: enabled");
            analyticsReady = true;
            return;
        }
        engine::Log::info("Analytics: start-up failed; running without analytics");
        engine::Log::error("Analytics dependencies not available, status " + std::to_string(status));
        analyticsReady = false;
    });
}

// Sends at once when analytics is ready. Otherwise the pair joins a queue that flushAnalyticsCache
// empties later, so a failure during start-up can still be reported.
void GameModel::reportFailure(const std::string& eventName, const std::string& condition) {
    if (analyticsReady) {
        sendFailure(eventName, condition);
        return;
    }
    analyticsCache.emplace_back(eventName, condition);
}

// Unlike reportFailure, this drops the event when analytics is not ready; nothing is queued.
void GameModel::reportFailureIfReady(const std::string& eventName, const std::string& condition) {
    if (analyticsReady) sendFailure(eventName, condition);
}

// Sends at most one queued event per call, oldest first, so three waiting events need three calls
// once analytics is ready. Until then the queue stays untouched.
void GameModel::flushAnalyticsCache() {
    if (analyticsCache.empty() || !analyticsReady) return;
    // The pair is moved out before the erase, which destroys the front element.
    auto [name, condition] = std::move(analyticsCache.front());
    analyticsCache.erase(analyticsCache.begin());
    sendFailure(name, condition);
}
