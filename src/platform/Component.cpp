// The base of every behaviour.
#include "platform/Component.h"

#include "platform/GameObject.h"

namespace engine {
namespace {

std::vector<const Component*>*& graveyard() {
    static std::vector<const Component*>* g = nullptr;
    return g;
}

}  // namespace

Component::~Component() {
    stopAllRoutines();
    runReleases();
    if (auto* g = graveyard()) g->push_back(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !gameObject_->scene()) return;
    if (enabled) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        notifyEnabled();
    } else {
        notifyDisabled();
    }
}

void Component::notifyEnabled() {
    if (enableNotified_) return;
    enableNotified_ = true;
    onEnable();
}

void Component::notifyDisabled() {
    if (!enableNotified_) return;
    enableNotified_ = false;
    onDisable();
    // After onDisable, so that nothing it starts outlives the disable.
    stopAllRoutines();
    runReleases();
}

RoutineHandle Component::startRoutine(Routine routine) {
    return Routines::start(this, std::move(routine));
}

bool Component::stopRoutine(const RoutineHandle& handle) {
    // Only this component's own routines: a handle kept by mistake must not stop another's.
    return Routines::ownerOf(handle.id()) == this && Routines::stop(handle.id());
}

void Component::stopAllRoutines() {
    if (routines_ > 0) Routines::stopAll(this);
}

void Component::releaseOnDisable(std::function<void()> release) {
    if (release) releases_.push_back(std::move(release));
}

void Component::runReleases() {
    // A release may tie a new one (a listener re-subscribing); those wait for the next disable.
    auto batch = std::move(releases_);
    releases_.clear();
    for (auto& r : batch) r();
}

void Component::watchDestroyed(std::vector<const Component*>* g) {
    graveyard() = g;
}

}  // namespace engine
