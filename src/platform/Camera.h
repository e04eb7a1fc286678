// The screen's size and density, and the orthographic camera that maps screen pixels to the world.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace engine {

// Screen metrics in pixels and dots per inch; the back end sets them, tests pick phone or tablet sizes.
class Screen {
  public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    static void set(int width, int height, float dpi = 0);
    static void reset() { set(1080, 1920, 420); }

  private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline float dpi_ = 420;
};

// An orthographic camera looking along +z from its object's world position (no rotation).
// Screen pixels have their origin at the lower-left corner; the back end flips its own rows.
class Camera : public Behaviour<Camera> {
  public:
    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;
    const char* typeName() const override { return "Camera"; }
    bool readFields(ComponentFields& fields) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Half the visible height in world units.
    float orthographicSize = 5;
    // The camera `main()` answers; a scene normally has one.
    bool isMain = true;
    Color backgroundColor{0, 0, 0, 1};

    // Width over height of the screen.
    float aspect() const;
    // z of the screen point is the distance in front of the camera.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
    // Pixels per world unit at the current screen size.
    float pixelsPerUnit() const;

    // The first enabled main camera, or the first enabled camera when none is marked main; nullptr when none.
    static Camera* main();

  private:
    void enlist();
    void delist();
    bool listed_ = false;
};

}  // namespace engine
