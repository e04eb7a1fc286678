// Vertex colour conversions of interface meshes.
#include "platform/MeshEffect.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint8_t channel(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

}  // namespace

Color32 toColor32(const Color& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Color fromColor32(const Color32& c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

}  // namespace engine
