// The base of every behaviour.
#include "platform/Component.h"

#include "platform/GameObject.h"

namespace engine {

Component::~Component() = default;

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !gameObject_->scene()) return;
    if (enabled && !enableNotified_) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        enableNotified_ = true;
        onEnable();
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        onDisable();
    }
}

}  // namespace engine
