// Real-time frame pacing for the windowed run: the frame delta and the wait before the next frame.
#pragma once

namespace engine {

// Times are seconds on a steady clock the caller reads; nothing here sleeps or reads a clock, so
// the schedule can be checked with made-up times.
class FramePacer {
  public:
    // Frames per second when the game sets no target (Application::targetFrameRate() of -1).
    static constexpr int kDefaultFrameRate = 60;
    // The longest frame delta handed to the game: after a stall (a dragged window, a slow disk) the
    // game steps once by this much instead of jumping ahead.
    static constexpr double kMaxDelta = 1.0 / 3.0;

    static double intervalFor(int targetFrameRate);

    // Starts a frame at `now`; returns its delta since the previous frame's start (0 for the first).
    double beginFrame(double now);
    // After a frame's work, how long to wait so that frames start one interval apart. A frame that
    // ran past its slot starts the schedule afresh from now rather than rushing to catch up.
    double waitAfterFrame(double now, int targetFrameRate);

  private:
    bool started_ = false;
    double lastStart_ = 0;
    double planned_ = 0;  // when the current frame was meant to start
};

}  // namespace engine
