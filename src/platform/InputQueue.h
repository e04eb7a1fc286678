// The window's input events between frames, handed to Input one frame at a time.
#pragma once

#include <deque>
#include <set>
#include <string>

#include "platform/Math.h"

namespace engine {

// One event as a back end reports it, already in screen pixels (origin lower-left).
struct InputEvent {
    enum class Kind {
        MouseMove,
        MouseButton,
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        Key,
        Text,
        Scroll
    };
    Kind kind = Kind::MouseMove;
    Vec2 position;      // mouse and finger events; a scroll's delta
    int id = 0;         // mouse button (0 primary) or finger id
    bool down = false;  // mouse button and key events
    std::string text;   // key name or typed text
};

// A quick click or tap can press and release within one frame. Input keeps one state per button and
// finger a frame, so the release would wipe out the press and the click would be lost; here the
// second change of a button or finger, and every event after it, waits for the next frame.
class InputQueue {
  public:
    void push(InputEvent event) { events_.push_back(std::move(event)); }
    // Frame entry point, after Input::beginFrame (the frame loop's late hook) and before the frame's
    // step: injects the events that belong to this frame.
    void deliver();
    size_t pending() const { return events_.size(); }
    void clear() { events_.clear(); }

  private:
    std::deque<InputEvent> events_;
};

}  // namespace engine
