// The immediate-mode interface pass: components draw plain buttons at screen rectangles each frame
// from onGUI(), and a button answers true in the frame a press lands on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

class Gui {
  public:
    // Screen pixels with the origin at the top-left corner, y growing downwards (as such passes
    // are laid out); the drawing and the press test convert to the engine's lower-left origin.
    struct Button {
        Rect rect;
        std::string label;
    };

    // A button for this pass; true when a mouse press or a new touch landed inside it this frame.
    static bool button(const Rect& rect, std::string_view label);

    // The engine brackets the pass; buttons made outside it are ignored (and never pressed).
    static void beginPass();
    static void endPass();
    // What the last finished pass drew, for the back end's drawing.
    static const std::vector<Button>& lastPass() { return shown_; }
    static void reset();

  private:
    static bool pressedInside(const Rect& rect);
    static inline bool inPass_ = false;
    static inline std::vector<Button> building_;
    static inline std::vector<Button> shown_;
};

}  // namespace engine
