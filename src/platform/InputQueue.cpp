// Input events handed to Input a frame at a time.
#include "platform/InputQueue.h"

#include "platform/Input.h"

namespace engine {
namespace {

bool fingerDown(int id) {
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    return false;
}

}  // namespace

void InputQueue::deliver() {
    std::set<int> buttons, fingers;
    while (!events_.empty()) {
        const InputEvent& e = events_.front();
        switch (e.kind) {
            case InputEvent::Kind::MouseMove:
                Input::setMousePosition(e.position);
                break;
            case InputEvent::Kind::MouseButton:
                if (!buttons.insert(e.id).second) return;
                Input::setMousePosition(e.position);
                Input::injectMouseButton(e.id, e.down);
                break;
            case InputEvent::Kind::FingerDown:
                if (!fingers.insert(e.id).second) return;
                Input::injectTouch(e.id, e.position, TouchPhase::Began);
                break;
            case InputEvent::Kind::FingerUp:
            case InputEvent::Kind::FingerCancel:
                if (!fingers.insert(e.id).second) return;
                // A lift of a finger that is not down (it went down before the window had focus)
                // would otherwise start a touch that never ends.
                if (fingerDown(e.id))
                    Input::injectTouch(
                        e.id, e.position,
                        e.kind == InputEvent::Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled);
                break;
            case InputEvent::Kind::FingerMove:
                // A down still waiting stops the queue before this, so a move of a finger that is
                // not down is left out rather than starting a touch.
                if (fingerDown(e.id)) Input::injectTouch(e.id, e.position, TouchPhase::Moved);
                break;
            case InputEvent::Kind::Key:
                Input::injectKey(e.text, e.down);
                break;
            case InputEvent::Kind::Text:
                Input::injectText(e.text);
                break;
            case InputEvent::Kind::Scroll:
                Input::injectScroll(e.position);
                break;
        }
        events_.pop_front();
    }
}

}  // namespace engine
