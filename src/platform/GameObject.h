// The scene graph: named objects with a transform, an interface rect, children and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

class Scene;

struct Transform {
    Vec3 localPosition;
    float localRotationZ = 0;  // degrees, counter-clockwise
    Vec3 localScale{1, 1, 1};
};

// Layout of an interface object inside its parent's rect (anchors and pivot in 0..1).
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
};

class GameObject {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Enabling or disabling runs onEnable/onDisable of the components that change state.
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);

    GameObject* addChild(std::unique_ptr<GameObject> child);
    GameObject* createChild(std::string name);
    // Moves this object under another parent (nullptr: scene root), keeping its local transform.
    void setParent(GameObject* newParent);

    Scene* scene() const;
    std::string path() const;

    // Exact lookup by '/'-separated child names under this object; a miss logs the path asked for.
    GameObject* find(std::string_view path) const;
    // The same without the log line, for optional objects.
    GameObject* findQuiet(std::string_view path) const;
    // Depth-first search of every descendant by name, inactive ones included.
    GameObject* findRecursive(std::string_view name) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    RectTransform& rect() { return rect_; }
    const RectTransform& rect() const { return rect_; }
    Vec3 worldPosition() const;
    Vec3 worldScale() const;
    float worldRotationZ() const;
    void setWorldPosition(Vec3 p);

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_) {
            if (!includeInactive && !ch->activeSelf()) continue;
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf()) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deep copy of this object, its children and components; references between objects
    // of the copied tree point into the copy.
    std::unique_ptr<GameObject> clone() const;

    // Destroys the object at the end of this frame, or after `delay` seconds of scaled time.
    void destroy(float delay = 0);
    bool destroyPending() const { return destroyPending_; }
    // Unique for the run; tells a live object from a dead one that had the same address.
    uint64_t serial() const { return serial_; }

    // Engine bookkeeping, used by the scene.
    void setSceneRoot(Scene* scene) { sceneRoot_ = scene; }
    std::unique_ptr<GameObject> detachChild(GameObject* child);

  private:
    Component* attach(std::unique_ptr<Component> c);
    void propagateActive(bool wasActive);

    std::string name_;
    bool active_ = true;
    bool destroyPending_ = false;
    uint64_t serial_ = 0;
    GameObject* parent_ = nullptr;
    Scene* sceneRoot_ = nullptr;
    Transform transform_;
    RectTransform rect_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
