// Frame pacing settings the game sets (target frame rate, how often a frame is drawn), the life-cycle
// events and the move to the background.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Event.h"
#include "platform/Time.h"

namespace engine {

class Application {
  public:
    // Frames per second the windowed run aims at; -1 for the platform's default. The headless
    // run steps as fast as it can and only stores it.
    static int targetFrameRate() { return targetFrameRate_; }
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }
    static void reset() {
        targetFrameRate_ = -1;
        backgroundRequests_ = 0;
    }

    // Sends the app to the background without closing it (the quit command): the window back end
    // minimises its window; without one the request is only counted.
    static void moveToBackground() {
        ++backgroundRequests_;
        if (backgroundHandler_) backgroundHandler_();
    }
    static int backgroundRequests() { return backgroundRequests_; }
    // Set by the window back end for as long as its window lives; an empty function removes it.
    static void setBackgroundHandler(std::function<void()> handler) {
        backgroundHandler_ = std::move(handler);
    }

    // The app's life cycle as the platform reports it: paused (true) when it goes to the background,
    // false when it comes back; focus lost (false) and regained (true).
    static inline Event<bool> onPause;
    static inline Event<bool> onFocus;

  private:
    static inline int targetFrameRate_ = -1;
    static inline int backgroundRequests_ = 0;
    static inline std::function<void()> backgroundHandler_;
};

// Drawing on demand: the frame loop runs every frame, the picture is drawn every n-th frame.
class OnDemandRendering {
  public:
    static int renderFrameInterval() { return interval_; }
    // 1 draws every frame; values below 1 count as 1.
    static void setRenderFrameInterval(int n) { interval_ = n < 1 ? 1 : n; }
    static bool willRenderThisFrame() { return Time::frameCount() % interval_ == 0; }
    static void reset() { interval_ = 1; }

  private:
    static inline int interval_ = 1;
};

}  // namespace engine
