// The click sounds of the interface's named buttons.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/Component.h"

namespace engine {
class GameObject;
}

class AudioController : public engine::Behaviour<AudioController> {
  public:
    const char* typeName() const override { return "AudioController"; }

    // Objects carrying the three sounds.
    engine::GameObject* click = nullptr;
    engine::GameObject* close = nullptr;
    engine::GameObject* nope = nullptr;
    // Button name to the object whose sound it plays; filled when the component is created.
    std::map<std::string, engine::GameObject*> sounds;

    // Plays the button's sound, when it has one and sound effects are on.
    void playSound(const std::string& buttonName);

    void awake() override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
};
