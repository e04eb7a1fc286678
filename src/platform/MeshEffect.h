// Interface mesh effects: the vertices of an image or a text as they are rebuilt for drawing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

// A vertex colour as the mesh stores it, 8 bits a channel.
struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

// Channels clamped to 0..1 and rounded to the nearest of 256 steps.
Color32 toColor32(const Color& c);
Color fromColor32(const Color32& c);

struct UIVertex {
    Vec3 position;  // the graphic's rect frame, origin at its pivot
    Vec3 normal{0, 0, -1};
    std::array<float, 4> tangent{1, 0, 0, -1};
    Color32 color;
    std::array<float, 4> uv0{};
    std::array<float, 4> uv1{};
};

// A graphic's mesh while it is rebuilt. An image's vertices are its triangles in order; a text gives
// each quad as four vertices top-left, top-right, bottom-right, bottom-left.
struct UIMesh {
    std::vector<UIVertex> vertices;
};

// A component beside an Image or Text that changes the graphic's vertices each time the mesh is
// rebuilt (the draw list rebuilds every frame), in component order.
class MeshEffect : public Component {
  public:
    // `rect` is the graphic's rectangle in the vertices' frame.
    virtual void modifyMesh(UIMesh& mesh, const Rect& rect) = 0;
};

}  // namespace engine
