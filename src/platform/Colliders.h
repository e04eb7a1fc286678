// 2D colliders for point tests in world space, and the scene query that finds them.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Math.h"

namespace engine {

class Scene;

class Collider2D : public Component {
  public:
    // Shape centre relative to the object, in its local units.
    Vec2 offset;
    // Whether a world point lies in the shape, with the object's world position, scale and rotation applied.
    virtual bool overlapPoint(Vec2 world) const = 0;

  protected:
    // The world point in the object's local frame (rotation and scale undone).
    Vec2 toLocal(Vec2 world) const;
};

// A circle; its radius scales with the larger of the object's x and y scale.
class CircleCollider2D : public CloneAs<CircleCollider2D, Collider2D> {
  public:
    const char* typeName() const override { return "CircleCollider2D"; }
    bool readFields(ComponentFields& fields) override;
    bool overlapPoint(Vec2 world) const override;
    float radius = 0.5f;
};

// A box, turned and scaled with its object.
class BoxCollider2D : public CloneAs<BoxCollider2D, Collider2D> {
  public:
    const char* typeName() const override { return "BoxCollider2D"; }
    bool readFields(ComponentFields& fields) override;
    bool overlapPoint(Vec2 world) const override;
    Vec2 size{1, 1};
};

class Physics2D {
  public:
    // The topmost active, enabled collider at a world point (smallest world z, then later in draw order).
    static Collider2D* overlapPoint(Scene& scene, Vec2 world);
    // Every one, topmost first.
    static std::vector<Collider2D*> overlapPointAll(Scene& scene, Vec2 world);
};

}  // namespace engine
