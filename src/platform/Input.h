// The player's hands this frame: touches with finger ids and phases, the mouse, keys and typed text.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen. Positions are screen pixels with the origin at the lower-left corner.
struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Key names used by the game; any other name works the same way (names are compared in lower case).
namespace Key {
inline constexpr std::string_view Return = "return";
inline constexpr std::string_view KeypadEnter = "keypad enter";
inline constexpr std::string_view Escape = "escape";
inline constexpr std::string_view Backspace = "backspace";
}  // namespace Key

// Per-frame input state. The back end (SDL or the headless driver) and tests inject events;
// game code reads them. `beginFrame()` starts a frame: lifted fingers go, the rest become
// stationary, and the this-frame edges of buttons and keys are cleared.
class Input {
  public:
    // Frame entry point: call once at the start of every frame, before injecting that frame's events.
    static void beginFrame();
    // Forgets everything (tests).
    static void reset();

    // --- injection (back ends, headless driver, tests) ---
    // A finger with this id goes to `phase` at `position`. A finger not yet down always begins;
    // Ended and Canceled fingers are removed by the next beginFrame().
    static void injectTouch(int fingerId, Vec2 position, TouchPhase phase);
    static void setMousePosition(Vec2 position);
    // Button 0 is the primary button.
    static void injectMouseButton(int button, bool down);
    static void injectKey(std::string_view name, bool down);
    // Text typed this frame (UTF-8), read by the focused text input.
    static void injectText(std::string_view utf8);
    static void injectScroll(Vec2 delta);

    // --- reading (game code) ---
    static int touchCount() { return static_cast<int>(touches_.size()); }
    // The i-th touch in platform order; a default touch for an index out of range.
    static Touch touch(int i);
    static const std::vector<Touch>& touches() { return touches_; }

    static Vec2 mousePosition() { return mousePosition_; }
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mouseScrollDelta() { return scroll_; }

    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static const std::string& inputString() { return text_; }

    // The touches, or when no finger is down the primary mouse button as finger 0
    // (Began on its press, Moved or Stationary while held, Ended on its release).
    // This is what touch dispatch to interface objects reads.
    static std::vector<Touch> pointers();

  private:
    static constexpr int kButtons = 3;
    static inline std::vector<Touch> touches_;
    static inline Vec2 mousePosition_;
    static inline Vec2 mouseFramePosition_;  // where the mouse was when the frame began
    static inline bool held_[kButtons] = {};
    static inline bool down_[kButtons] = {};
    static inline bool up_[kButtons] = {};
    static inline std::set<std::string> keysHeld_;
    static inline std::set<std::string> keysDown_;
    static inline std::set<std::string> keysUp_;
    static inline std::string text_;
    static inline Vec2 scroll_;
};

}  // namespace engine
