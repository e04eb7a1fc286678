// The analytics service: an asynchronous readiness check, then named events with parameters.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double, long long> value;
};

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    // Starts the dependency check; `done` gets status 0 when everything is available. It may be
    // called on another thread.
    virtual void checkDependencies(std::function<void(int status)> done) = 0;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) = 0;
};

}  // namespace engine
