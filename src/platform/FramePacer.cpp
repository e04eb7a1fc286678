// Real-time frame pacing.
#include "platform/FramePacer.h"

#include <algorithm>

namespace engine {

double FramePacer::intervalFor(int targetFrameRate) {
    return 1.0 / (targetFrameRate > 0 ? std::min(targetFrameRate, 1000) : kDefaultFrameRate);
}

double FramePacer::beginFrame(double now) {
    if (!started_) {
        started_ = true;
        lastStart_ = planned_ = now;
        return 0;
    }
    const double delta = std::clamp(now - lastStart_, 0.0, kMaxDelta);
    lastStart_ = now;
    return delta;
}

double FramePacer::waitAfterFrame(double now, int targetFrameRate) {
    // Slots follow the plan, not the moment a frame happened to wake, so oversleeping a little does
    // not lower the rate.
    const double next = planned_ + intervalFor(targetFrameRate);
    if (next <= now) {
        planned_ = now;
        return 0;
    }
    planned_ = next;
    return next - now;
}

}  // namespace engine
