// The headless driver: runs the engine with no window at a fixed time step, as fast as it can.
#pragma once

#include <string>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace engine {

// Tests, the play bot and benchmarks drive the game through this. Touches, clicks and button
// presses are injected by the input system, which reads them in the engine's early hook, so a
// test queues them and then advances frames.
class HeadlessDriver {
  public:
    explicit HeadlessDriver(float frameSeconds = 1.0f / 60.0f);

    Engine& engine() { return engine_; }
    float frameSeconds() const { return frameSeconds_; }

    // Loads a scene by name at once; false (and one error line) when it does not load.
    bool loadScene(const std::string& name);
    void advanceFrames(int frames);
    // While set, each frame is followed by waitForBackground(), so a run goes the same way however fast
    // it steps and however slow the machine is.
    void setWaitForBackground(bool on) { waitForBackground_ = on; }
    // Blocks until the files, backend answers and worker jobs asked for so far are done; what they
    // report arrives on the main thread with the next frame.
    static void waitForBackground();
    // Steps whole frames until at least `seconds` of real time have passed; returns the count.
    int advanceSeconds(double seconds);

    // A finger down at a screen point (pixels, origin lower-left) on one frame and up on the next.
    void tap(Vec2 screenPoint, int fingerId = 1);
    // Taps the middle of an object's touch area; false when it has none on screen.
    bool tapObject(std::string_view path);
    // Presses a button the way a click would (respects interactable); false when there is none.
    bool pressButton(std::string_view path);

    // Exact path in the scene or among the kept objects; a miss logs the whole path.
    GameObject* find(std::string_view path) const { return engine_.find(path); }
    template <class T>
    T* component(std::string_view path) const {
        GameObject* go = find(path);
        return go ? go->getComponent<T>() : nullptr;
    }

  private:
    Engine engine_;
    float frameSeconds_;
    bool waitForBackground_ = false;
};

}  // namespace engine
