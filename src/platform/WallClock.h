// The wall clock (UTC and local time), injected so that game logic never reads the system clock.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class WallClock {
  public:
    virtual ~WallClock() = default;
    // Seconds since 1970-01-01 00:00 UTC, with a fraction.
    virtual double utcNow() const = 0;
    // Local time minus UTC, in seconds, at the given UTC instant.
    virtual int64_t utcOffsetAt(int64_t utcSeconds) const = 0;

    int64_t utcSeconds() const { return static_cast<int64_t>(utcNow()); }
    int64_t localSeconds() const { return utcSeconds() + utcOffsetAt(utcSeconds()); }

    // The clock every caller uses; the system clock unless a test or tool put another in.
    static WallClock& current();
    static void set(std::shared_ptr<WallClock> clock);
};

class SystemWallClock : public WallClock {
  public:
    double utcNow() const override;
    int64_t utcOffsetAt(int64_t utcSeconds) const override;
};

// A clock that only moves when told to, with a fixed time-zone offset.
class ManualWallClock : public WallClock {
  public:
    explicit ManualWallClock(double utc = 1735689600.0, int64_t offsetSeconds = 0)
        : now_(utc), offset_(offsetSeconds) {}
    double utcNow() const override { return now_; }
    int64_t utcOffsetAt(int64_t) const override { return offset_; }
    void set(double utc) { now_ = utc; }
    void advance(double seconds) { now_ += seconds; }
    void setOffset(int64_t seconds) { offset_ = seconds; }

  private:
    double now_;
    int64_t offset_;
};

// Installs a manual clock for the lifetime of a test and restores the previous one.
class ScopedManualClock {
  public:
    explicit ScopedManualClock(double utc = 1735689600.0, int64_t offsetSeconds = 0);
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualWallClock& clock() { return *clock_; }
    ManualWallClock* operator->() { return clock_.get(); }

  private:
    std::shared_ptr<ManualWallClock> clock_;
    std::shared_ptr<WallClock> previous_;
};

}  // namespace engine
