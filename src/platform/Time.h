// The frame clock: scaled game time, frame delta and unscaled real time, advanced once a frame.
#pragma once

#include <cstdint>

namespace engine {

class Time {
  public:
    // Scaled seconds since start, as of the current frame.
    static double time() { return time_; }
    static float deltaTime() { return delta_; }
    static double unscaledTime() { return unscaledTime_; }
    static float unscaledDeltaTime() { return unscaledDelta_; }
    // Real seconds since start; under the fixed-step driver it moves with the frames.
    static double realtimeSinceStartup() { return unscaledTime_; }
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static int64_t frameCount() { return frameCount_; }

    // Moves the clock on by one frame of `realDelta` seconds; the frame loop calls it.
    static void advance(float realDelta) {
        unscaledDelta_ = realDelta;
        unscaledTime_ += realDelta;
        delta_ = realDelta * timeScale_;
        time_ += delta_;
        ++frameCount_;
    }
    static void reset() {
        time_ = unscaledTime_ = 0;
        delta_ = unscaledDelta_ = 0;
        timeScale_ = 1;
        frameCount_ = 0;
    }

  private:
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline float delta_ = 0;
    static inline float unscaledDelta_ = 0;
    static inline float timeScale_ = 1;
    static inline int64_t frameCount_ = 0;
};

}  // namespace engine
