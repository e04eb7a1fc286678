// The engine's debug log: plain lines, normal or error, that tests can capture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
    bool error = false;
    std::string text;
};

class Log {
  public:
    static void info(std::string_view text);
    static void error(std::string_view text);

    // Replaces where lines go (stderr by default); an empty sink restores the default.
    static void setSink(std::function<void(const LogLine&)> sink);
};

// Collects every log line while alive; restores the previous sink when it goes.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    bool containsError(std::string_view fragment) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<LogLine> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace engine
