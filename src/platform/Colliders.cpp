// Point tests of 2D colliders and the scene query over them.
#include "platform/Colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace engine {
namespace {

// Finds which colliders contain a world point and ranks them from the top down. The scene query
// walks the object tree depth first, parent before children, gathers hits with a running object
// index, then sorts them by world z and that index. Boxes bring the point into local space, while
// circles bring their centre into world space, because a circle stays round there even under
// uneven scale.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

void collect(GameObject& go, Vec2 p, std::vector<std::pair<Collider2D*, size_t>>& out, size_t& order) {
    // An inactive object hides its whole subtree from the query.
    if (!go.activeSelf()) return;
    for (auto& c : go.components()) {
        auto* col = dynamic_cast<Collider2D*>(c.get());
        if (col && col->enabled() && col->overlapPoint(p)) out.push_back({col, order});
    }
    // Counted once per object after its components, so they share an index and children get higher
    // ones than their parent.
    ++order;
    for (auto& ch : go.children()) collect(*ch, p, out, order);
}

}  // namespace

Vec2 Collider2D::toLocal(Vec2 world) const {
    const GameObject* go = gameObject();
    if (!go) return world;
    const Vec3 wp = go->worldPosition();
    const Vec3 ws = go->worldScale();
    // Undoes the transform in reverse: position, then rotation (hence the minus), then scale. For
    // an object at (2, 0) turned 90 degrees with scale 2, world (2, 1) becomes (0.5, 0).
    const float rad = -go->worldRotationZ() * kDegToRad;
    const float dx = world.x - wp.x, dy = world.y - wp.y;
    const float rx = dx * std::cos(rad) - dy * std::sin(rad);
    const float ry = dx * std::sin(rad) + dy * std::cos(rad);
    // A collapsed axis has no area: nothing lies in it.
    if (ws.x == 0 || ws.y == 0) return {INFINITY, INFINITY};
    return {rx / ws.x, ry / ws.y};
}

bool CircleCollider2D::readFields(ComponentFields& f) {
    f.get("offset", offset);
    f.get("radius", radius);
    if (radius < 0) f.fail("field 'radius' must not be negative");
    return f.ok();
}

bool CircleCollider2D::overlapPoint(Vec2 world) const {
    const GameObject* go = gameObject();
    if (!go) return false;
    const Vec3 ws = go->worldScale();
    const float rad = go->worldRotationZ() * kDegToRad;
    const Vec3 wp = go->worldPosition();
    // The offset is scaled before it is turned, matching the order toLocal() undoes.
    const float ox = offset.x * ws.x, oy = offset.y * ws.y;
    const Vec2 centre{wp.x + ox * std::cos(rad) - oy * std::sin(rad),
                      wp.y + ox * std::sin(rad) + oy * std::cos(rad)};
    // Absolute values keep the radius positive on mirrored objects: scale (-2, 1) turns 0.5 into
    // 1.
    const float r = radius * std::max(std::abs(ws.x), std::abs(ws.y));
    return (world - centre).length() <= r;
}

bool BoxCollider2D::readFields(ComponentFields& f) {
    f.get("offset", offset);
    f.get("size", size);
    if (size.x < 0 || size.y < 0) f.fail("field 'size' must not be negative");
    return f.ok();
}

bool BoxCollider2D::overlapPoint(Vec2 world) const {
    const Vec2 p = toLocal(world) - offset;
    // Edges count as inside. The infinite point from a collapsed scale fails both comparisons.
    return std::abs(p.x) <= size.x * 0.5f && std::abs(p.y) <= size.y * 0.5f;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Scene& scene, Vec2 world) {
    std::vector<std::pair<Collider2D*, size_t>> hits;
    size_t order = 0;
    for (auto& root : scene.roots()) collect(*root, world, hits, order);
    // At equal z the later object wins, so a child covers its parent. Stability keeps colliders of
    // one object in component order.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        const float za = a.first->gameObject()->worldPosition().z,
                    zb = b.first->gameObject()->worldPosition().z;
        if (za != zb) return za < zb;
        return a.second > b.second;
    });
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.first);
    return out;
}

Collider2D* Physics2D::overlapPoint(Scene& scene, Vec2 world) {
    auto all = overlapPointAll(scene, world);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
