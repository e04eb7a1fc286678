// The headless driver.
#include "platform/headless/HeadlessDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/AssetDelivery.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Presentation.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "platform/Worker.h"

namespace engine {

// A step that is zero, negative, infinite or not a number falls back to 1/60, so advanceSeconds()
// can divide by it. Input is reset because its state is static and would carry over from an
// earlier driver.
HeadlessDriver::HeadlessDriver(float frameSeconds)
    : frameSeconds_(frameSeconds > 0 && std::isfinite(frameSeconds) ? frameSeconds : 1.0f / 60.0f) {
    Input::reset();
    installPresentationSystems(engine_);
}

bool HeadlessDriver::loadScene(const std::string& name) {
    return engine_.loadSceneNow(name);
}

void HeadlessDriver::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_.step(frameSeconds_);
        if (waitForBackground_) waitForBackground();
    }
}

void HeadlessDriver::waitForBackground() {
    AssetDelivery::waitForReads();
    Services::backend().waitIdle();
    Worker::shared().waitIdle();
}

int HeadlessDriver::advanceSeconds(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) return 0;
    // Counted in whole frames so that float steps never add an extra frame.
    const double exact = std::min(seconds / frameSeconds_, 1e9);
    // The small margin absorbs float error: 1.4 s at a 0.7f step gives about 2.00000003, which
    // must be 2 frames, not 3. A real remainder still rounds up, so 2.4 becomes 3. The cap above
    // keeps the cast within int.
    const int frames = static_cast<int>(std::ceil(exact - 1e-6));
    advanceFrames(frames);
    return frames;
}

void HeadlessDriver::tap(Vec2 screenPoint, int fingerId) {
    Input::injectTouch(fingerId, screenPoint, TouchPhase::Began);
    // The finger needs a frame of its own while down, so each tap costs two frames.
    advanceFrames(1);
    Input::injectTouch(fingerId, screenPoint, TouchPhase::Ended);
    advanceFrames(1);
}

bool HeadlessDriver::tapObject(std::string_view path) {
    GameObject* go = find(path);
    if (!go) return false;
    auto point = InputSystem::screenPointOf(*go);
    if (!point) return false;
    tap(*point);
    return true;
}

bool HeadlessDriver::pressButton(std::string_view path) {
    auto* button = component<Button>(path);
    return button && button->press();
}

}  // namespace engine
