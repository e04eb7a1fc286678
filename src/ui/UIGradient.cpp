// Gradient effects: the geometry shared by the four effects and their vertex colouring.
#include "ui/UIGradient.h"

#include <algorithm>
#include <cmath>

#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

// Colours the vertices of graphics and text with gradients of two colours or four corners. Each
// effect's modifyMesh turns a vertex into a position between 0 and 1, blends its colours there and
// multiplies the result into the vertex colour. The graphic effects take that position from the
// vertex's place in the rectangle, while the text effects take it from the vertex's index within a
// group of four. Since the colours are multiplied in, an effect must run on a freshly built mesh,
// or the tint builds up. The component fields are read by name, and the types are registered by
// name at the end.
constexpr float kPi = 3.14159265358979f;

// A t of 0 gives a and 1 gives b. The value is not limited here, so the two-colour effects clamp
// it before calling.
Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The gradient multiplies what the graphic already shows (its colour, a fade), never replaces it.
void tint(engine::UIVertex& v, const Color& c) {
    // The product is taken on float channels, alpha included, so a half-transparent gradient over
    // a half-transparent graphic leaves a quarter of the opacity.
    const Color cur = engine::fromColor32(v.color);
    v.color = engine::toColor32({cur.r * c.r, cur.g * c.g, cur.b * c.b, cur.a * c.a});
}

// Reading stops at the first field that fails, so a false result can leave some corners updated
// and the others as they were.
bool readCorners(engine::ComponentFields& f, Color& tl, Color& tr, Color& br, Color& bl) {
    return f.get("m_topLeftColor", tl) && f.get("m_topRightColor", tr) && f.get("m_bottomRightColor", br) &&
           f.get("m_bottomLeftColor", bl);
}

}  // namespace

// Corners in the order top left, top right, bottom right, bottom left, with y pointing up. The
// text effects index this by vertex number modulo 4, so text quads must list their vertices in the
// same order.
const std::array<Vec2, 4> UIGradientUtils::ms_verticesPositions = {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0},
                                                                   Vec2{0, 0}};

// Takes degrees and gives a unit vector: 0 gives (1, 0) and 90 gives (0, 1), up to rounding.
Vec2 UIGradientUtils::RotationDir(float angle) {
    const float a = angle * kPi / 180.0f;
    return {std::cos(a), std::sin(a)};
}

Vec2 UIGradientUtils::CompensateAspectRatio(const Rect& rect, Vec2 dir) {
    if (rect.width == 0) return dir;
    // Scales x by height over width and then restores unit length. For a 200 by 100 rectangle at
    // 45 degrees, x drops from 0.707 to 0.354, and the direction becomes about (0.447, 0.894).
    dir.x *= rect.height / rect.width;
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // With zero height and a horizontal direction the vector shrinks to nothing; the test avoids
    // dividing by that zero length.
    if (len > 0) dir = {dir.x / len, dir.y / len};
    return dir;
}

UIGradientUtils::Matrix2x3 UIGradientUtils::LocalPositionMatrix(const Rect& rect, Vec2 dir) {
    // A panel of no width or height has no inside to spread a gradient over; treat it as a unit
    // long side so the tint stays finite.
    const float w = rect.width != 0 ? rect.width : 1;
    const float h = rect.height != 0 ? rect.height : 1;
    // This is the rectangle's centre in units of its own size; the offsets below keep it at 0.5
    // whatever the direction. For a 100 by 50 rectangle starting at (-50, -25) with direction (1,
    // 0), cx and cy are 0, so the corner (-50, -25) maps to (0, 0) and (50, 25) to (1, 1).
    const float cx = rect.x / w + 0.5f, cy = rect.y / h + 0.5f;
    Matrix2x3 m;
    m.m00 = dir.x / w;
    m.m01 = dir.y / h;
    m.m02 = 0.5f - (dir.x * cx - dir.y * cy);
    m.m10 = dir.y / w;
    m.m11 = dir.x / h;
    m.m12 = 0.5f - (dir.y * cx + dir.x * cy);
    return m;
}

Color UIGradientUtils::Bilerp(const Color& a, const Color& b, const Color& c, const Color& d, float u,
                              float v) {
    // Here u runs from a to b and from c to d, and v from the first pair to the second. Callers
    // must therefore pass the bottom corners first, left before right, and then the top ones.
    return lerp(lerp(a, b, u), lerp(c, d, u), v);
}

float UIGradientUtils::InverseLerp(float a, float b, float v) {
    // Equal ends return 0 instead of dividing by zero. Otherwise 5 between 2 and 6 gives 0.75, and
    // values outside the ends give results below 0 or above 1.
    return a == b ? 0 : (v - a) / (b - a);
}

engine::UIVertex UIGradientUtils::Lerp(const engine::UIVertex& a, const engine::UIVertex& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    engine::UIVertex v;
    v.position = {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y),
                  mix(a.position.z, b.position.z)};
    v.normal = {mix(a.normal.x, b.normal.x), mix(a.normal.y, b.normal.y), mix(a.normal.z, b.normal.z)};
    for (int i = 0; i < 3; ++i) v.tangent[i] = mix(a.tangent[i], b.tangent[i]);
    // The fourth tangent component and the last two components of both texture coordinates are set
    // to 0, not blended.
    v.tangent[3] = 0;
    for (int i = 0; i < 2; ++i) {
        v.uv0[i] = mix(a.uv0[i], b.uv0[i]);
        v.uv1[i] = mix(a.uv1[i], b.uv1[i]);
    }
    v.uv0[2] = v.uv0[3] = v.uv1[2] = v.uv1[3] = 0;
    auto ch = [t](uint8_t x, uint8_t y) {
        // Blending from 100 to 200 gives 150 at t 0.5. At t 2 it would give 300, and the clamp
        // holds it at 255 because converting an out-of-range float to a byte is undefined.
        const float f = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t;
        return static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f));
    };
    v.color = {ch(a.color.r, b.color.r), ch(a.color.g, b.color.g), ch(a.color.b, b.color.b),
               ch(a.color.a, b.color.a)};
    return v;
}

bool UIGradient::readFields(engine::ComponentFields& f) {
    return f.get("m_color1", m_color1) && f.get("m_color2", m_color2) && f.get("m_angle", m_angle) &&
           f.get("m_ignoreRatio", m_ignoreRatio);
}

void UIGradient::modifyMesh(engine::UIMesh& mesh, const Rect& rect) {
    if (!isActiveAndEnabled()) return;
    Vec2 dir = UIGradientUtils::RotationDir(m_angle);
    if (!m_ignoreRatio) dir = UIGradientUtils::CompensateAspectRatio(rect, dir);
    const auto m = UIGradientUtils::LocalPositionMatrix(rect, dir);
    for (auto& v : mesh.vertices) {
        // Only the second coordinate is used. At angle 0 it grows from bottom to top, so m_color2
        // lies at the bottom and m_color1 at the top; at 90 degrees the blend runs from left to
        // right.
        const float t = std::clamp((m * Vec2{v.position.x, v.position.y}).y, 0.0f, 1.0f);
        tint(v, lerp(m_color2, m_color1, t));
    }
}

bool UICornersGradient::readFields(engine::ComponentFields& f) {
    return readCorners(f, m_topLeftColor, m_topRightColor, m_bottomRightColor, m_bottomLeftColor);
}

void UICornersGradient::modifyMesh(engine::UIMesh& mesh, const Rect& rect) {
    if (!isActiveAndEnabled()) return;
    // Direction (1, 0) means no rotation, so the result is simply the vertex's place across and up
    // the rectangle.
    const auto m = UIGradientUtils::LocalPositionMatrix(rect, {1, 0});
    for (auto& v : mesh.vertices) {
        const Vec2 uv = m * Vec2{v.position.x, v.position.y};
        tint(v, UIGradientUtils::Bilerp(m_bottomLeftColor, m_bottomRightColor, m_topLeftColor,
                                        m_topRightColor, uv.x, uv.y));
    }
}

bool UITextGradient::readFields(engine::ComponentFields& f) {
    return f.get("m_color1", m_color1) && f.get("m_color2", m_color2) && f.get("m_angle", m_angle);
}

void UITextGradient::modifyMesh(engine::UIMesh& mesh, const Rect&) {
    if (!isActiveAndEnabled()) return;
    // Each character is treated as a unit square, so the gradient starts again on every quad
    // instead of spanning the whole text. That is also why the rectangle is ignored and no aspect
    // correction is needed.
    const auto m = UIGradientUtils::LocalPositionMatrix({0, 0, 1, 1}, UIGradientUtils::RotationDir(m_angle));
    const auto& corners = UIGradientUtils::VerticePositions();
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const float t = std::clamp((m * corners[i % 4]).y, 0.0f, 1.0f);
        tint(mesh.vertices[i], lerp(m_color2, m_color1, t));
    }
}

bool UITextCornersGradient::readFields(engine::ComponentFields& f) {
    return readCorners(f, m_topLeftColor, m_topRightColor, m_bottomRightColor, m_bottomLeftColor);
}

void UITextCornersGradient::modifyMesh(engine::UIMesh& mesh, const Rect&) {
    if (!isActiveAndEnabled()) return;
    const auto& corners = UIGradientUtils::VerticePositions();
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // The corner positions are exactly 0 or 1, so each vertex receives one pure corner colour
        // and the blending across the character is left to rasterisation.
        const Vec2 uv = corners[i % 4];
        tint(mesh.vertices[i], UIGradientUtils::Bilerp(m_bottomLeftColor, m_bottomRightColor, m_topLeftColor,
                                                       m_topRightColor, uv.x, uv.y));
    }
}

bool SetDirty::readFields(engine::ComponentFields& f) {
    return f.ref("m_graphic", &m_graphic);
}

// Replaces the stored object with whatever the mapping returns for it. An unset reference is left
// null and is not passed to the mapping.
void SetDirty::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    if (m_graphic) m_graphic = remap(m_graphic);
}

engine::Graphic* SetDirty::graphic() const {
    // The reference is optional: when it is unset, the graphic is looked up on the component's own
    // object. The result is null if that object has no graphic.
    const engine::GameObject* go = m_graphic ? m_graphic : gameObject();
    return go ? go->getComponent<engine::Graphic>() : nullptr;
}

// Has to run before anything creates these components by name, and the strings must match the
// names used there.
void registerGradientComponents() {
    engine::ComponentRegistry::add<UIGradient>("UIGradient");
    engine::ComponentRegistry::add<UICornersGradient>("UICornersGradient");
    engine::ComponentRegistry::add<UITextGradient>("UITextGradient");
    engine::ComponentRegistry::add<UITextCornersGradient>("UITextCornersGradient");
    engine::ComponentRegistry::add<SetDirty>("SetDirty");
}
