// The scene graph.
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Scene.h"

namespace engine {
namespace {

// Awake (once) and enable every enabled component of a subtree that just became active.
void notifyActivated(GameObject& go) {
    if (!go.activeSelf()) return;
    // Every component of the object is awake before the first one is enabled, so an enable handler
    // can use the others. The flag goes up before awake() runs, so a walk started from inside
    // awake() does not awaken the same component twice.
    for (auto& c : go.components()) {
        if (!c->awoken()) {
            c->markAwoken();
            c->awake();
        }
    }
    for (auto& c : go.components())
        if (c->enabled()) c->notifyEnabled();
    for (auto& ch : go.children()) notifyActivated(*ch);
}

// Needs the flags as they were before the change: an object already marked inactive returns at
// once, so setActive calls this before it clears `active_`.
void notifyDeactivated(GameObject& go) {
    if (!go.activeSelf()) return;
    for (auto& c : go.components()) c->notifyDisabled();
    for (auto& ch : go.children()) notifyDeactivated(*ch);
}

uint64_t nextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// Walks both trees in step by child index, so they must have the same shape; copyTree ensures that
// by adding the children in order.
void collectPairs(const GameObject& src, GameObject& dst, std::unordered_map<GameObject*, GameObject*>& map) {
    map[const_cast<GameObject*>(&src)] = &dst;
    for (size_t i = 0; i < src.childCount(); ++i) collectPairs(*src.child(i), *dst.child(i), map);
}

void remapTree(GameObject& go, const std::function<GameObject*(GameObject*)>& remap) {
    for (auto& c : go.components()) c->remapReferences(remap);
    for (auto& ch : go.children()) remapTree(*ch, remap);
}

// The copy belongs to no scene, so setActive, addComponent and addChild notify nothing while it is
// built. It gets a serial of its own, and a pending destroy is not carried over.
std::unique_ptr<GameObject> copyTree(const GameObject& src) {
    auto dst = std::make_unique<GameObject>(src.name());
    dst->transform() = src.transform();
    dst->rect() = src.rect();
    if (!src.activeSelf()) dst->setActive(false);
    for (auto& c : src.components()) {
        auto copy = c->clone();
        copy->setEnabled(c->enabled());
        dst->addComponent(std::move(copy));
    }
    for (auto& ch : src.children()) dst->addChild(copyTree(*ch));
    return dst;
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)), serial_(nextSerial()) {}

GameObject::~GameObject() {
    // Routines end before anything they may touch goes away.
    for (auto& c : components_) c->stopAllRoutines();
    // Children go first, then this object's components, last added first.
    children_.clear();
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        // A component that was never awoken gets no onDestroy. The list is emptied only after this
        // loop, so a handler can still reach the object's other components.
        if ((*it)->awoken()) (*it)->onDestroy();
    }
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    // Only the ancestors and the scene count here, as this object's own flag is the one changing.
    // Both walks return at once on an inactive object, hence the disabling walk before the
    // assignment and the enabling walk after it.
    const bool live = (!parent_ || parent_->activeInHierarchy()) && scene();
    if (!active && live) notifyDeactivated(*this);
    active_ = active;
    if (active && live) notifyActivated(*this);
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    if (it == sib.end()) return;
    auto self = std::move(*it);
    sib.erase(it);
    // The index counts places in the list without this object. With A, B, C, moving A to 2 leaves
    // B, C and inserts at the end, giving B, C, A; a larger index also ends up last.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, std::move(self));
}

GameObject* GameObject::addChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // Tested after linking, because both checks climb through `parent_`.
    if (raw->activeInHierarchy() && scene()) notifyActivated(*raw);
    return raw;
}

GameObject* GameObject::createChild(std::string name) {
    return addChild(std::make_unique<GameObject>(std::move(name)));
}

// Hands over ownership without notifying anything; dropping the result destroys the child.
std::unique_ptr<GameObject> GameObject::detachChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void GameObject::setParent(GameObject* newParent) {
    if (newParent == parent_) return;
    for (GameObject* g = newParent; g; g = g->parent_)
        if (g == this) return;  // never under its own subtree
    // Read before detaching, which clears `parent_` and with it the way up to the scene.
    Scene* sc = scene();
    const bool wasLive = sc && activeInHierarchy();
    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->detachChild(this);
    } else if (sc) {
        self = sc->detachRoot(this);
    }
    if (!self) return;
    if (newParent) {
        // Linked by hand because addChild would notify the object even if it was live before the
        // move.
        self->parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else if (sc) {
        sc->adoptRoot(std::move(self));
    }
    // A move only notifies when it changes whether the object is live: a running routine or a
    // subscribed listener survives being re-parented.
    const bool nowLive = scene() && activeInHierarchy();
    if (wasLive && !nowLive) {
        notifyDeactivated(*this);
    } else if (!wasLive && nowLive) {
        notifyActivated(*this);
    }
}

// Only the topmost object's `sceneRoot_` counts, so moving a subtree needs no update in its
// descendants.
Scene* GameObject::scene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->sceneRoot_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

// An empty path gives this object. At each level the first child with the name is taken for good:
// if two children are called A and only the second holds B, "A/B" misses.
GameObject* GameObject::findQuiet(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_) {
            if (ch->name_ == seg) {
                next = ch.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::find(std::string_view p) const {
    GameObject* g = findQuiet(p);
    if (!g) Log::error("Object not found: " + path() + "/" + std::string(p));
    return g;
}

GameObject* GameObject::findRecursive(std::string_view name) const {
    for (auto& ch : children_) {
        if (ch->name_ == name) return ch.get();
        if (GameObject* g = ch->findRecursive(name)) return g;
    }
    return nullptr;
}

Vec3 GameObject::worldPosition() const {
    if (!parent_) return transform_.localPosition;
    // Scale, then turn, then shift. With a parent at (10, 0), scale 2 and 90 degrees, local (3, 0)
    // grows to (6, 0), turns to (0, 6) and lands at (10, 6).
    const Vec3 ps = parent_->worldScale();
    const float rad = parent_->worldRotationZ() * 3.14159265358979f / 180.0f;
    const Vec3 lp = transform_.localPosition;
    const float sx = lp.x * ps.x, sy = lp.y * ps.y;
    const Vec3 pp = parent_->worldPosition();
    return {pp.x + sx * std::cos(rad) - sy * std::sin(rad), pp.y + sx * std::sin(rad) + sy * std::cos(rad),
            pp.z + lp.z * ps.z};
}

Vec3 GameObject::worldScale() const {
    Vec3 s = transform_.localScale;
    for (const GameObject* g = parent_; g; g = g->parent_) {
        s.x *= g->transform_.localScale.x;
        s.y *= g->transform_.localScale.y;
        s.z *= g->transform_.localScale.z;
    }
    return s;
}

float GameObject::worldRotationZ() const {
    float r = transform_.localRotationZ;
    for (const GameObject* g = parent_; g; g = g->parent_) r += g->transform_.localRotationZ;
    return r;
}

// Undoes worldPosition() in reverse: shift back, turn by the negative angle, then divide by the
// scale. An axis scaled to 0 gets local 0 instead of a division by zero.
void GameObject::setWorldPosition(Vec3 p) {
    if (!parent_) {
        transform_.localPosition = p;
        return;
    }
    const Vec3 pp = parent_->worldPosition();
    const Vec3 ps = parent_->worldScale();
    const float rad = -parent_->worldRotationZ() * 3.14159265358979f / 180.0f;
    const float dx = p.x - pp.x, dy = p.y - pp.y;
    const float rx = dx * std::cos(rad) - dy * std::sin(rad);
    const float ry = dx * std::sin(rad) + dy * std::cos(rad);
    transform_.localPosition = {ps.x != 0 ? rx / ps.x : 0, ps.y != 0 ? ry / ps.y : 0,
                                ps.z != 0 ? (p.z - pp.z) / ps.z : 0};
}

std::unique_ptr<GameObject> GameObject::clone() const {
    auto copy = copyTree(*this);
    std::unordered_map<GameObject*, GameObject*> map;
    collectPairs(*this, *copy, map);
    // Runs once every pair is known, so a reference may point anywhere in the tree. Pointers to
    // objects outside it, and null, are not in the map and stay as they are.
    remapTree(*copy, [&map](GameObject* g) -> GameObject* {
        auto it = map.find(g);
        return it == map.end() ? g : it->second;
    });
    return copy;
}

// Does nothing outside a scene. Only a delay of 0 or less marks the object as pending at once.
void GameObject::destroy(float delay) {
    if (Scene* sc = scene()) {
        if (delay <= 0) destroyPending_ = true;
        sc->scheduleDestroy(this, delay);
    }
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before awake(), which may ask for it. Unless the object is live, awakening
    // waits for notifyActivated; a disabled component is awoken but not enabled.
    raw->setGameObject(this);
    components_.push_back(std::move(c));
    if (activeInHierarchy() && scene()) {
        raw->markAwoken();
        raw->awake();
        if (raw->enabled()) raw->notifyEnabled();
    }
    return raw;
}

}  // namespace engine
