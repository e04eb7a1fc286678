// Screen metrics and the orthographic camera.
#include "platform/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled.
std::vector<Camera*>& cameras() {
    // The list does not own its cameras, so each must leave through delist() before it is
    // destroyed.
    static std::vector<Camera*> list;
    return list;
}

}  // namespace

void Screen::set(int width, int height, float dpi) {
    // At least one pixel each way keeps aspect() from dividing by zero. A dpi of 0 or less keeps
    // the current density.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (dpi > 0) dpi_ = dpi;
}

// Leaves listed_ false: the copy is not in the list, and a copied true would make enlist() skip
// it.
Camera::Camera(const Camera& other)
    : Behaviour<Camera>(other),
      orthographicSize(other.orthographicSize),
      isMain(other.isMain),
      backgroundColor(other.backgroundColor) {}

Camera::~Camera() {
    delist();
}

bool Camera::readFields(ComponentFields& f) {
    f.get("orthographicSize", orthographicSize);
    f.get("isMain", isMain);
    f.get("backgroundColor", backgroundColor);
    if (orthographicSize <= 0) f.fail("field 'orthographicSize' must be above 0");
    return f.ok();
}

void Camera::onEnable() {
    enlist();
}
void Camera::onDisable() {
    delist();
}
void Camera::onDestroy() {
    delist();
}

void Camera::enlist() {
    if (listed_) return;
    cameras().push_back(this);
    listed_ = true;
}

void Camera::delist() {
    // Lets disable, destroy and the destructor each call this in turn.
    if (!listed_) return;
    std::erase(cameras(), this);
    listed_ = false;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float Camera::pixelsPerUnit() const {
    // A height of 1920 with size 5 gives 1920 / 10 = 192 pixels per unit.
    return orthographicSize > 0 ? static_cast<float>(Screen::height()) / (2 * orthographicSize) : 0;
}

// Measures from the screen centre: at 1080x1920, size 5 and the camera at the origin, pixel (1080,
// 1920) maps to (2.8125, 5). Without a usable size it answers the camera position.
Vec3 Camera::screenToWorld(Vec3 screen) const {
    const Vec3 c = gameObject() ? gameObject()->worldPosition() : Vec3{};
    const float ppu = pixelsPerUnit();
    if (ppu <= 0) return c;
    const float x = c.x + (screen.x - Screen::width() * 0.5f) / ppu;
    const float y = c.y + (screen.y - Screen::height() * 0.5f) / ppu;
    return {x, y, c.z + screen.z};
}

// The inverse of screenToWorld() while pixelsPerUnit() is above 0; at 0, every point lands on the
// screen centre.
Vec3 Camera::worldToScreen(Vec3 world) const {
    const Vec3 c = gameObject() ? gameObject()->worldPosition() : Vec3{};
    const float ppu = pixelsPerUnit();
    return {Screen::width() * 0.5f + (world.x - c.x) * ppu, Screen::height() * 0.5f + (world.y - c.y) * ppu,
            world.z - c.z};
}

Camera* Camera::main() {
    Camera* fallback = nullptr;
    for (Camera* c : cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->isMain) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

}  // namespace engine
