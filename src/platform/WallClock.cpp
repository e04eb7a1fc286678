// The wall clock.
#include "platform/WallClock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {

// Keeps one replaceable clock for the whole process, a system clock until another is set. Passing
// null to set brings a system clock back. ScopedManualClock saves the current clock before it
// installs its own and restores it at its end, so nested scopes must end in reverse order.
std::shared_ptr<WallClock>& currentRef() {
    static std::shared_ptr<WallClock> clock = std::make_shared<SystemWallClock>();
    return clock;
}

}  // namespace

WallClock& WallClock::current() {
    return *currentRef();
}

void WallClock::set(std::shared_ptr<WallClock> clock) {
    currentRef() = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

double SystemWallClock::utcNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemWallClock::utcOffsetAt(int64_t utcSeconds) const {
    std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // The offset holds for that instant, daylight saving included: 3600 means one hour ahead of
    // UTC.
    return local.tm_gmtoff;
}

ScopedManualClock::ScopedManualClock(double utc, int64_t offsetSeconds)
    : clock_(std::make_shared<ManualWallClock>(utc, offsetSeconds)), previous_(currentRef()) {
    WallClock::set(clock_);
}

ScopedManualClock::~ScopedManualClock() {
    WallClock::set(previous_);
}

}  // namespace engine
