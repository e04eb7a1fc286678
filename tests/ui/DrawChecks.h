// Rectangle checks the drawing tests share: overlap, containment and the child of a parent that an
// object is drawn under.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace drawchecks {

// The screens the drawing tests look at: a phone (9:19.5) and a tablet (3:4), in pixels.
struct Device {
    int32_t deviceType;
    int width, height;
    const char* name;
};
inline constexpr Device kDevices[] = {{0, 1080, 2340, "phone"}, {1, 1536, 2048, "tablet"}};

inline float overlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

inline bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The ancestor of `go` directly under `parent`, or null.
inline const engine::GameObject* childOf(const engine::GameObject* go, const engine::GameObject* parent) {
    for (; go && go->parent(); go = go->parent())
        if (go->parent() == parent) return go;
    return nullptr;
}

}  // namespace drawchecks
