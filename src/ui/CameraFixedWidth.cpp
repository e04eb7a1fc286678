// The fixed-width camera fit: orthographic size from the screen's shape, refitted when the screen turns.
#include "ui/CameraFixedWidth.h"

#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"

float CameraFixedWidth::orthographicSizeFor(float width, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    return width / static_cast<float>(w) * 0.5f * static_cast<float>(h);
}

void CameraFixedWidth::awake() {
    _camera = gameObject()->getComponent<engine::Camera>();
    fit();
}

void CameraFixedWidth::update(float) {
    if (engine::Screen::width() != lsw || engine::Screen::height() != lsh) fit();
}

void CameraFixedWidth::fit() {
    const int32_t w = engine::Screen::width();
    const int32_t h = engine::Screen::height();
    // A window minimised to nothing keeps the last fit.
    if (w <= 0 || h <= 0) return;
    if (_camera) _camera->orthographicSize = orthographicSizeFor(sceneWidth, w, h);
    lsw = w;
    lsh = h;
    if (isActiveAndEnabled()) startRoutine(recordEdgesAtEndOfFrame());
}

engine::Routine CameraFixedWidth::recordEdgesAtEndOfFrame() {
    co_await engine::endOfFrame();
    GameModel::setScreenEdges();
}

bool CameraFixedWidth::readFields(engine::ComponentFields& fields) {
    return fields.get("sceneWidth", sceneWidth);
}
