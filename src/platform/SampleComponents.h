// Two small components that the sample scene and the headless demo run: a spinner and a blinker.
#pragma once

#include "platform/Component.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"

namespace engine {

// Turns its target (itself unless set) at a steady speed.
class Spinner : public Behaviour<Spinner> {
  public:
    float degreesPerSecond = 90;
    GameObject* target = nullptr;

    const char* typeName() const override { return "Spinner"; }
    bool readFields(ComponentFields& f) override;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override {
        target = remap(target);
    }
    void update(float dt) override;
};

// Switches its target on and off every `interval` seconds, from a routine.
class Blinker : public Behaviour<Blinker> {
  public:
    float interval = 0.5f;
    GameObject* target = nullptr;
    int toggles = 0;

    const char* typeName() const override { return "Blinker"; }
    bool readFields(ComponentFields& f) override;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override {
        target = remap(target);
    }
    void onEnable() override;

  private:
    Routine blink();
};

// Makes the sample components known to scene files; safe to call more than once.
void registerSampleComponents();

}  // namespace engine
