// The effect viewer: its buttons and the one template instance on show.
#include "ui/CameraHolder.h"

#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/ImmediateGui.h"
#include "platform/Scene.h"

// Steps through a list of effect templates with two on-screen buttons, keeping a single instance
// alive. start shows the current entry, and each button press destroys the instance and creates
// its neighbour.
bool CameraHolder::readFields(engine::ComponentFields& fields) {
    bool ok = fields.get("fontSize", fontSize);
    // The read comes before `&& ok`, so the templates are loaded even if fontSize failed.
    ok = fields.get("effectTemplates", effectTemplates) && ok;
    return ok;
}

void CameraHolder::start() {
    const float dpi = engine::Screen::dpi();
    // 320 dpi gives 1.6; anything below 200 stays at 1.
    windowDpi = dpi >= 200 ? dpi / 200 : 1;
    showEffect(0);
}

void CameraHolder::showEffect(int32_t offset) {
    if (effectTemplates.empty()) return;
    const auto n = static_cast<int32_t>(effectTemplates.size());
    // Adding n keeps the remainder non-negative: from 0 back by 1 with 5 templates gives 4.
    effectIndex = ((effectIndex + offset) % n + n) % n;
    if (Instance) Instance->destroy();
    Instance = nullptr;
    if (engine::Scene* scene = gameObject()->scene())
        Instance = scene->instantiate(effectTemplates[static_cast<size_t>(effectIndex)]);
}

void CameraHolder::onGUI() {
    const float s = windowDpi;
    if (engine::Gui::button({5 * s, 5 * s, 110 * s, 30 * s}, "Previous effect")) showEffect(-1);
    if (engine::Gui::button({120 * s, 5 * s, 110 * s, 30 * s}, "Next effect")) showEffect(1);
}
