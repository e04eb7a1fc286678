// A viewer for the effect templates: two on-screen buttons step through them, one shown at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace engine {
class GameObject;
}

class CameraHolder : public engine::Behaviour<CameraHolder> {
  public:
    const char* typeName() const override { return "CameraHolder"; }

    // Scale of the buttons on dense screens.
    float windowDpi = 1;
    // Label size of the buttons, in pixels before the scale.
    float fontSize = 14;
    // Scene templates to view, by name.
    std::vector<std::string> effectTemplates;
    int32_t effectIndex = 0;
    engine::GameObject* Instance = nullptr;

    void start() override;
    void onGUI() override;
    bool readFields(engine::ComponentFields& fields) override;

    // Moves by `offset` (wrapping) and shows that template in place of the current one.
    void showEffect(int32_t offset);
};
