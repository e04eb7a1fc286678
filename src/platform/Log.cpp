// The engine's debug log.
#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Hands each log line, under one recursive mutex, to the installed sink or, when none is set, to
// stderr. The sink runs with the mutex held, so one that logs again on the same thread re-enters
// instead of deadlocking. Captures share that sink slot: they form a stack through `previous_`,
// and the newest one receives the lines.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex m;
    return m;
}

std::function<void(const LogLine&)>& sinkRef() {
    static std::function<void(const LogLine&)> sink;
    return sink;
}

LogCapture*& activeCapture() {
    static LogCapture* capture = nullptr;
    return capture;
}

void emit(bool isError, std::string_view text) {
    LogLine line{isError, std::string(text)};
    // Lines may come from the worker thread too; the lock keeps captures whole.
    std::lock_guard lock(logMutex());
    if (auto& sink = sinkRef()) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", isError ? "ERROR: " : "", line.text.c_str());
}

}  // namespace

void Log::info(std::string_view text) {
    emit(false, text);
}
void Log::error(std::string_view text) {
    emit(true, text);
}

void Log::setSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard lock(logMutex());
    sinkRef() = std::move(sink);
}

LogCapture::LogCapture() {
    std::lock_guard lock(logMutex());
    previous_ = activeCapture();
    activeCapture() = this;
    // The sink looks up the active capture for each line instead of holding `this`, so an outer
    // capture resumes when a nested one ends.
    sinkRef() = [](const LogLine& line) {
        if (LogCapture* c = activeCapture()) c->lines_.push_back(line);
    };
}

LogCapture::~LogCapture() {
    std::lock_guard lock(logMutex());
    // Captures must end in reverse order of creation, since this reinstates whichever was active
    // when this one began.
    activeCapture() = previous_;
    if (!previous_) sinkRef() = nullptr;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::containsError(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.error && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
