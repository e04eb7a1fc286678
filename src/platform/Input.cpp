// Per-frame input state and its injection.
#include "platform/Input.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, so bytes above 127 in a signed char
    // go through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Guards every index into held_, down_ and up_, and so has to match kButtons.
bool validButton(int b) {
    return b >= 0 && b < 3;
}

}  // namespace

void Input::beginFrame() {
    // Lifted touches go first; otherwise the loop below would turn them into Stationary and they
    // would stay down.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // held_ is left alone, since a button stays held across frames until its release is injected.
    for (int i = 0; i < kButtons; ++i) down_[i] = up_[i] = false;
    keysDown_.clear();
    keysUp_.clear();
    text_.clear();
    scroll_ = {};
    // Becomes the base for the mouse movement that pointers() reports.
    mouseFramePosition_ = mousePosition_;
}

// Held buttons and keys are dropped without an up edge, so readers see no release.
void Input::reset() {
    touches_.clear();
    mousePosition_ = mouseFramePosition_ = {};
    for (int i = 0; i < kButtons; ++i) held_[i] = down_[i] = up_[i] = false;
    keysHeld_.clear();
    keysDown_.clear();
    keysUp_.clear();
    text_.clear();
    scroll_ = {};
}

void Input::injectTouch(int fingerId, Vec2 position, TouchPhase phase) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end() || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
        // A lifted finger that touches again within the same frame is a new touch.
        if (it != touches_.end()) touches_.erase(it);
        // The passed phase is ignored here: even a Moved for an unknown finger enters as Began
        // with no movement.
        touches_.push_back({fingerId, position, {}, TouchPhase::Began});
        return;
    }
    // Movement adds up over the frame and is taken before the position is overwritten: moves from
    // x 10 to 14 to 17 leave a delta of 7.
    it->deltaPosition = it->deltaPosition + (position - it->position);
    it->position = position;
    // A new touch keeps Began for the whole frame, so readers can't miss the press. Ended or
    // Canceled still replaces it.
    if (it->phase == TouchPhase::Began && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary))
        return;
    it->phase = phase;
}

void Input::setMousePosition(Vec2 position) {
    mousePosition_ = position;
}

void Input::injectMouseButton(int button, bool down) {
    // Repeating the current state sets no edge, so down_ means a real change from up to down.
    if (!validButton(button) || held_[button] == down) return;
    held_[button] = down;
    (down ? down_ : up_)[button] = true;
}

void Input::injectKey(std::string_view name, bool down) {
    std::string key = lower(name);
    const bool held = keysHeld_.count(key) > 0;
    // As with buttons, a repeated down for a held key gives no second keysDown_ entry.
    if (held == down) return;
    if (down) {
        keysHeld_.insert(key);
        keysDown_.insert(key);
    } else {
        keysHeld_.erase(key);
        keysUp_.insert(key);
    }
}

void Input::injectText(std::string_view utf8) {
    text_.append(utf8);
}
void Input::injectScroll(Vec2 delta) {
    scroll_ = scroll_ + delta;
}

Touch Input::touch(int i) {
    if (i < 0 || i >= touchCount()) return {};
    return touches_[static_cast<size_t>(i)];
}

bool Input::getMouseButton(int button) {
    return validButton(button) && held_[button];
}
bool Input::getMouseButtonDown(int button) {
    return validButton(button) && down_[button];
}
bool Input::getMouseButtonUp(int button) {
    return validButton(button) && up_[button];
}

bool Input::getKey(std::string_view name) {
    return keysHeld_.count(lower(name)) > 0;
}
bool Input::getKeyDown(std::string_view name) {
    return keysDown_.count(lower(name)) > 0;
}
bool Input::getKeyUp(std::string_view name) {
    return keysUp_.count(lower(name)) > 0;
}

// Once a touch exists the mouse is left out. The press is tested before the release, so a click
// that starts and ends in one frame reads as Began.
std::vector<Touch> Input::pointers() {
    if (!touches_.empty()) return touches_;
    Touch m;
    m.fingerId = 0;
    m.position = mousePosition_;
    m.deltaPosition = mousePosition_ - mouseFramePosition_;
    if (down_[0]) {
        m.phase = TouchPhase::Began;
    } else if (up_[0]) {
        m.phase = TouchPhase::Ended;
    } else if (held_[0]) {
        // Compares against the position at the start of the frame, so a mouse that moves and
        // returns counts as Stationary.
        m.phase = (m.deltaPosition == Vec2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
    } else {
        return {};
    }
    return {m};
}

}  // namespace engine
