// The registry of outside services, filled by the program at start and by tests.
#pragma once

#include <memory>

#include "platform/services/Analytics.h"
#include "platform/services/Backend.h"

namespace engine {

class Services {
public:
    static AnalyticsService& analytics() { return *analytics_; }
    static void setAnalytics(std::shared_ptr<AnalyticsService> s) { analytics_ = std::move(s); }
    static BackendService& backend() { return *backend_; }
    static void setBackend(std::shared_ptr<BackendService> s) { backend_ = std::move(s); }

    // Puts the headless implementation of every service in place.
    static void installHeadless();

private:
    static inline std::shared_ptr<AnalyticsService> analytics_;
    static inline std::shared_ptr<BackendService> backend_;
};

}  // namespace engine
