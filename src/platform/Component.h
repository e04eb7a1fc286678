// The base of every behaviour attached to a GameObject, with the engine's life cycle.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class ComponentFields;

class Component {
public:
    virtual ~Component();

    GameObject* gameObject() const { return gameObject_; }
    bool enabled() const { return enabled_; }
    // Runs onEnable/onDisable when the effective state changes.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Life cycle: awake once when first active, onEnable/onDisable on every change,
    // start before the first update, update once a frame, onDestroy once.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(float /*dt*/) {}
    virtual void lateUpdate(float /*dt*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // The type name used in scene files.
    virtual const char* typeName() const = 0;
    // A copy for a cloned object; `remap` turns references into the source tree into the copy's.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remapReferences(const std::function<GameObject*(GameObject*)>& /*remap*/) {}
    // Reads this component's fields from a scene file; false after recording an error in `fields`.
    virtual bool readFields(ComponentFields& /*fields*/) { return true; }

    // Engine bookkeeping.
    void setGameObject(GameObject* go) { gameObject_ = go; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool enableNotified() const { return enableNotified_; }
    void markAwoken() { awoken_ = true; }
    void markStarted() { started_ = true; }
    void setEnableNotified(bool v) { enableNotified_ = v; }

private:
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
};

// Gives a component its copy and type name from its own copy constructor.
template <class Derived>
class Behaviour : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
