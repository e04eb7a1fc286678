// The headless driver.
#include "platform/headless/HeadlessDriver.h"

#include <algorithm>
#include <cmath>

namespace engine {

HeadlessDriver::HeadlessDriver(float frameSeconds)
    : frameSeconds_(frameSeconds > 0 && std::isfinite(frameSeconds) ? frameSeconds : 1.0f / 60.0f) {}

bool HeadlessDriver::loadScene(const std::string& name) {
    return engine_.loadSceneNow(name);
}

void HeadlessDriver::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine_.step(frameSeconds_);
}

int HeadlessDriver::advanceSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    // Counted in whole frames so that float steps never add an extra frame.
    const double exact = std::min(seconds / frameSeconds_, 1e9);
    const int frames = static_cast<int>(std::ceil(exact - 1e-6));
    advanceFrames(frames);
    return frames;
}

}  // namespace engine
