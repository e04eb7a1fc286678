// Touch dispatch: finds the topmost touchable object under each finger and tells its pointer handler.
//
// What is touchable: an interface graphic with raycastTarget under an enabled canvas, or a world
// object with an enabled 2D collider; the object and component must be active and enabled.
// Graphics under a CanvasGroup that does not block raycasts are skipped, and a graphic under a
// RectMask2D or inside a ScrollView is touchable only inside that clipping rect.
// Which is on top: interface objects above world objects; among interface objects the higher
// canvas sortingOrder, then reverse draw order (later siblings and deeper children are drawn
// later, so they are on top); among world objects the nearest (smallest world z), then reverse
// draw order. The topmost hit takes the touch even if nothing handles it (a blocking pane).
// The handler is the first active, enabled PointerHandler on the hit object or above it.
#pragma once

#include <optional>
#include <vector>

#include "platform/Math.h"

namespace engine {

class GameObject;
class Scene;

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;       // screen pixels
    Vec2 delta;          // movement since the previous frame
    Vec2 pressPosition;  // where the finger went down
};

// Implemented by components that react to touches (buttons, toggles, sliders, scroll views, game
// controllers).
class PointerHandler {
  public:
    virtual ~PointerHandler();
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    // Only when the finger is lifted over the object it went down on (and no drag took the touch over).
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    // Handlers that scroll or slide take a touch over from a button below them once it drags.
    virtual bool wantsDrag() const { return false; }
};

struct RaycastHit {
    GameObject* object = nullptr;
    bool ui = false;
    explicit operator bool() const { return object != nullptr; }
};

class InputSystem {
  public:
    // Frame entry point: call once a frame after the frame's input is in (Input::beginFrame + injection)
    // and before the components' updates. Sends down, drag, up and click to the handlers.
    static void dispatch(Scene& scene);

    // The topmost touchable object at a screen point.
    static RaycastHit raycast(Scene& scene, Vec2 screen);
    // Every touchable object at the point, topmost first.
    static std::vector<RaycastHit> raycastAll(Scene& scene, Vec2 screen);
    // Where to put a finger to touch an object: the centre of its interface rect, or its world
    // position through the main camera; nullopt when neither applies. Drivers and tests tap with it.
    static std::optional<Vec2> screenPointOf(const GameObject& go);
    // The handler that a touch on `hit` goes to, or nullptr.
    static PointerHandler* handlerFor(GameObject* hit);

    // Pixels a finger has to move before a scroll view or slider takes the touch from a button.
    static inline float dragThreshold = 10;

    // Forgets fingers in progress (tests, scene changes).
    static void reset();
    // Called when a handler goes away so no touch in progress refers to it.
    static void forget(const PointerHandler* handler);
};

}  // namespace engine
