// Keeps an orthographic camera a fixed number of world units wide on every screen shape.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Routine.h"

namespace engine {
class Camera;
}

class CameraFixedWidth : public engine::Behaviour<CameraFixedWidth> {
  public:
    const char* typeName() const override { return "CameraFixedWidth"; }

    // World units shown across the screen.
    float sceneWidth = 10;
    // The screen size in pixels last fitted.
    int32_t lsw = 0;
    int32_t lsh = 0;
    engine::Camera* _camera = nullptr;

    // Half the visible height for a screen of w x h pixels.
    static float orthographicSizeFor(float sceneWidth, int32_t w, int32_t h);

    void awake() override;
    void update(float dt) override;
    bool readFields(engine::ComponentFields& fields) override;

  private:
    void fit();
    engine::Routine recordEdgesAtEndOfFrame();
};
