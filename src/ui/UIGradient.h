// Gradient effects on interface panels and texts: two-colour and four-corner tints of their vertices.
#pragma once

#include <array>

#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/MeshEffect.h"

// Shared geometry of the gradient effects.
class UIGradientUtils {
  public:
    // An affine map of a point (x, y) to (m02 + x m00 - y m01, m12 + x m10 + y m11).
    struct Matrix2x3 {
        float m00 = 1, m01 = 0, m02 = 0, m10 = 0, m11 = 1, m12 = 0;
        engine::Vec2 operator*(engine::Vec2 p) const {
            return {m02 + p.x * m00 - p.y * m01, m12 + p.x * m10 + p.y * m11};
        }
    };

    // Corners of the unit square: top-left, top-right, bottom-right, bottom-left.
    static const std::array<engine::Vec2, 4>& VerticePositions() { return ms_verticesPositions; }

    // (cos a, sin a) for an angle in degrees.
    static engine::Vec2 RotationDir(float angle);
    // Stretches the direction so that a gradient keeps its angle on a panel that is not square.
    static engine::Vec2 CompensateAspectRatio(const engine::Rect& rect, engine::Vec2 dir);
    // Maps a point of `rect` to 0..1 units of the rect turned by `dir` about its centre.
    static Matrix2x3 LocalPositionMatrix(const engine::Rect& rect, engine::Vec2 dir);
    static engine::Color Bilerp(const engine::Color& a, const engine::Color& b, const engine::Color& c,
                                const engine::Color& d, float u, float v);
    static float InverseLerp(float a, float b, float v);
    static engine::UIVertex Lerp(const engine::UIVertex& a, const engine::UIVertex& b, float t);

  private:
    static const std::array<engine::Vec2, 4> ms_verticesPositions;
};

// A two-colour gradient at an angle across the panel: m_color2 at the start, m_color1 at the end.
class UIGradient : public engine::CloneAs<UIGradient, engine::MeshEffect> {
  public:
    const char* typeName() const override { return "UIGradient"; }
    bool readFields(engine::ComponentFields& fields) override;
    void modifyMesh(engine::UIMesh& mesh, const engine::Rect& rect) override;

    engine::Color m_color1;
    engine::Color m_color2;
    float m_angle = 0;
    // When false the angle is kept on screen whatever the panel's proportions.
    bool m_ignoreRatio = true;
};

class UICornersGradient : public engine::CloneAs<UICornersGradient, engine::MeshEffect> {
  public:
    const char* typeName() const override { return "UICornersGradient"; }
    bool readFields(engine::ComponentFields& fields) override;
    void modifyMesh(engine::UIMesh& mesh, const engine::Rect& rect) override;

    engine::Color m_topLeftColor;
    engine::Color m_topRightColor;
    engine::Color m_bottomRightColor;
    engine::Color m_bottomLeftColor;
};

// The two-colour gradient repeated on every character quad of a text.
class UITextGradient : public engine::CloneAs<UITextGradient, engine::MeshEffect> {
  public:
    const char* typeName() const override { return "UITextGradient"; }
    bool readFields(engine::ComponentFields& fields) override;
    void modifyMesh(engine::UIMesh& mesh, const engine::Rect& rect) override;

    engine::Color m_color1;
    engine::Color m_color2;
    float m_angle = 0;
};

// The four-corner gradient repeated on every character quad of a text.
class UITextCornersGradient : public engine::CloneAs<UITextCornersGradient, engine::MeshEffect> {
  public:
    const char* typeName() const override { return "UITextCornersGradient"; }
    bool readFields(engine::ComponentFields& fields) override;
    void modifyMesh(engine::UIMesh& mesh, const engine::Rect& rect) override;

    engine::Color m_topLeftColor;
    engine::Color m_topRightColor;
    engine::Color m_bottomRightColor;
    engine::Color m_bottomLeftColor;
};

// Keeps its graphic's gradient in step with colours changed from code. The draw list rebuilds
// every mesh each frame, so naming the graphic is all it has to do here.
class SetDirty : public engine::Behaviour<SetDirty> {
  public:
    const char* typeName() const override { return "SetDirty"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    // The object whose graphic is refreshed; unset means this object.
    engine::GameObject* m_graphic = nullptr;
    engine::Graphic* graphic() const;
};

void registerGradientComponents();
