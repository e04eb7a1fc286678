// The immediate-mode interface pass: buttons collected per frame and their press test.
#include "platform/ImmediateGui.h"

#include "platform/Camera.h"
#include "platform/Input.h"

namespace engine {

// The rectangle is kept for drawing, but the answer comes straight from this frame's Input, so a
// button can react in the very pass that first makes it.
bool Gui::button(const Rect& rect, std::string_view label) {
    if (!inPass_) return false;
    building_.push_back({rect, std::string(label)});
    return pressedInside(rect);
}

bool Gui::pressedInside(const Rect& rect) {
    auto inside = [&rect](Vec2 p) {
        // On a screen 600 pixels high, a pointer at y 590 becomes 10, near the top.
        const float y = static_cast<float>(Screen::height()) - p.y;  // to the top-left origin
        // The right and bottom edges are left out, so of two buttons sharing an edge only one
        // takes a press there.
        return p.x >= rect.x && p.x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    };
    if (Input::getMouseButtonDown(0) && inside(Input::mousePosition())) return true;
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began && inside(t.position)) return true;
    return false;
}

void Gui::beginPass() {
    inPass_ = true;
    building_.clear();
}

void Gui::endPass() {
    inPass_ = false;
    // After the swap building_ holds the previous pass, which the clear then drops.
    shown_.swap(building_);
    building_.clear();
}

void Gui::reset() {
    inPass_ = false;
    building_.clear();
    shown_.clear();
}

}  // namespace engine
