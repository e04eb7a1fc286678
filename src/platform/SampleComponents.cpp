// The sample scene's components.
#include "platform/SampleComponents.h"

#include "platform/ComponentRegistry.h"

namespace engine {

// Turns one object by a set number of degrees per second and flips another's active state from an
// endless routine. The routine starts on enable, and only when the target is set and is not the
// component's own object.
bool Spinner::readFields(ComponentFields& f) {
    f.get("degreesPerSecond", degreesPerSecond);
    f.ref("target", &target);
    return f.ok();
}

void Spinner::update(float dt) {
    GameObject* t = target ? target : gameObject();
    t->transform().localRotationZ += degreesPerSecond * dt;
}

bool Blinker::readFields(ComponentFields& f) {
    f.get("interval", interval);
    f.ref("target", &target);
    // Negated so that NaN is refused along with zero and negative values.
    if (f.ok() && !(interval > 0)) f.fail("field 'interval' must be above 0");
    return f.ok();
}

void Blinker::onEnable() {
    if (target && target != gameObject()) startRoutine(blink());
}

Routine Blinker::blink() {
    const Wait step(interval);
    for (;;) {
        co_await step;
        target->setActive(!target->activeSelf());
        ++toggles;
    }
}

void registerSampleComponents() {
    ComponentRegistry::add<Spinner>("Spinner");
    ComponentRegistry::add<Blinker>("Blinker");
}

}  // namespace engine
