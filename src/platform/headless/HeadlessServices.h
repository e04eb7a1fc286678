// Headless stand-ins for the outside services: they record what the game asks and let a test answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/Analytics.h"
#include "platform/services/Backend.h"

namespace engine {

class HeadlessAnalytics : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
        // The text of a parameter, or "" when absent or not text.
        std::string text(const std::string& param) const;
    };

    void checkDependencies(std::function<void(int)> done) override { pendingCheck_ = std::move(done); }
    void logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override {
        events_.push_back({name, params});
    }

    // Finishes a started readiness check with the given status; false when none was started.
    bool completeCheck(int status);
    bool checkStarted() const { return static_cast<bool>(pendingCheck_); }
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> eventsNamed(const std::string& name) const;
    void clear() { events_.clear(); }

private:
    std::function<void(int)> pendingCheck_;
    std::vector<Event> events_;
};

class HeadlessBackend : public BackendService {
public:
    struct Call {
        std::string script;
        std::string body;
        Success onSuccess;
        Failure onFailure;
        bool answered = false;
    };

    void runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                        Failure onFailure) override {
        calls_.push_back({script, bodyJson, std::move(onSuccess), std::move(onFailure)});
    }

    const std::vector<Call>& calls() const { return calls_; }
    // Answers call `index` now (as the main thread would in a later frame); false if already answered.
    bool succeed(size_t index, const std::string& replyJson);
    bool fail(size_t index, const BackendError& error);
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace engine
