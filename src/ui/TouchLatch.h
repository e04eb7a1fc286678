// The one-finger touch latch of screens that take a touch anywhere (the reward cards, the reward
// wheel): a new finger sets `touchDown` and becomes the finger in use, its lifting sets `touchUp`;
// fingers already down when the screen came up (in `curTouches`) are ignored until lifted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/Input.h"

namespace touchlatch {

inline void update(std::map<int, bool>& curTouches, int32_t& actTouchID, bool& touchDown, bool& touchUp) {
    const auto& touches = engine::Input::touches();
    if (touches.empty()) {
        curTouches.clear();
        if (actTouchID == -1) {
            if (engine::Input::getMouseButtonDown(0)) touchDown = true;
            if (engine::Input::getMouseButtonUp(0)) touchUp = true;
        } else {
            touchUp = true;
            actTouchID = -1;
        }
        return;
    }
    if (actTouchID == -1) {
        for (const auto& t : touches) {
            if (curTouches.count(t.fingerId)) continue;
            touchDown = true;
            actTouchID = t.fingerId;
        }
        return;
    }
    const bool stillDown =
        std::any_of(touches.begin(), touches.end(), [&](const auto& t) { return t.fingerId == actTouchID; });
    if (!stillDown) {
        touchUp = true;
        actTouchID = -1;
    }
}

}  // namespace touchlatch
