// The base of every behaviour attached to a GameObject, with the engine's life cycle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Routine.h"

namespace engine {

class GameObject;
class ComponentFields;

class Component {
  public:
    Component() = default;
    // A copy takes the settings (fields, enabled flag) but none of the life-cycle state: the copy
    // is a new component that wakes, enables and starts on its own.
    Component(const Component& other) : enabled_(other.enabled_) {}
    // Assigning settings between components leaves each one's own life-cycle state alone.
    Component& operator=(const Component&) { return *this; }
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
    // The immediate-mode interface pass of the frame (engine::Gui), after every late update.
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Timed routines of this component, stepped by the frame loop in start order. A routine runs
    // at once up to its first wait; disabling, deactivating or destroying the component stops it.
    RoutineHandle startRoutine(Routine routine);
    // Stops one of this component's routines; false when it was not running (or not this one's).
    bool stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();
    int runningRoutines() const { return routines_; }

    // Runs `release` once, when this component is next disabled or when it is destroyed; event
    // subscriptions and animations tie themselves to their component with it.
    void releaseOnDisable(std::function<void()> release);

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
    // Calls onEnable, or onDisable and then stops routines and tied listeners, when the state changes.
    void notifyEnabled();
    void notifyDisabled();
    void routineStarted() { ++routines_; }
    void routineEnded() { --routines_; }

    // While the frame loop walks a list of components, the ones destroyed meanwhile are noted
    // here so that the walk skips them.
    static void watchDestroyed(std::vector<const Component*>* graveyard);

  private:
    void runReleases();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
    int routines_ = 0;
    std::vector<std::function<void()>> releases_;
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
