// The crash-report service: started once, it lives across scene loads and takes error reports.
#pragma once

#include <string>

namespace engine {

class CrashReportService {
  public:
    virtual ~CrashReportService() = default;
    virtual void start() = 0;
    virtual bool started() const = 0;
    virtual void report(const std::string& message) = 0;
};

}  // namespace engine
