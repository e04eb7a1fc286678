// Interface layout: the root canvas, pane groups, clipping rects and the rect math of interface objects.
//
// Layout rule, kept deliberately simple:
// - A `Canvas` root is `referenceWidth` (768) units wide and, while `matchScreen` is set,
//   768 x (768 * screen height / width) units tall. It is centred on the screen, and one unit is
//   screen width / canvas width pixels. A world-space canvas instead takes its units from its
//   object's world position and scale through the main camera.
// - Inside its parent's rect, an object's anchor box runs from anchorMin to anchorMax (0..1 of the
//   parent's width and height). Its size is the anchor box size + sizeDelta. Its pivot sits at the
//   anchor box's pivot point + anchoredPosition + the transform's local position (x, y), so code
//   and clips that move the local position move the object on top of its layout place.
// - The transform's local scale scales the object and its children about its pivot. Rotation is
//   not part of interface hit testing.
#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace engine {

// Maps an object's own rect frame (origin at its pivot) to screen pixels: p' = p * scale + offset.
struct UiTransform {
    Vec2 scale{1, 1};
    Vec2 offset;
    Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    Rect apply(const Rect& r) const;
};

class Canvas : public Behaviour<Canvas> {
  public:
    enum class RenderMode { ScreenSpace, WorldSpace };
    const char* typeName() const override { return "Canvas"; }
    bool readFields(ComponentFields& fields) override;
    void awake() override { fitToScreen(); }
    // Frame step: follows a turned or resized screen.
    void lateUpdate(float) override { fitToScreen(); }

    RenderMode renderMode = RenderMode::ScreenSpace;
    float referenceWidth = 768;
    // Keep the canvas 768 units wide and as tall as the screen's shape; clear it to size the canvas by hand.
    bool matchScreen = true;
    // Canvases with a higher order are drawn (and touched) above lower ones.
    int sortingOrder = 0;

    // Sets the canvas rect to referenceWidth x (referenceWidth * screen height / width) when matchScreen is
    // set.
    void fitToScreen();
    // Canvas units in pixels (screen space) or world units (world space).
    float scaleFactor() const;
    // The transform of the canvas object's own rect frame to screen pixels.
    UiTransform rootTransform() const;
};

// Dims a pane and its children together and can make them ignore touches.
class CanvasGroup : public Behaviour<CanvasGroup> {
  public:
    const char* typeName() const override { return "CanvasGroup"; }
    bool readFields(ComponentFields& fields) override;

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups higher up no longer apply below this one.
    bool ignoreParentGroups = false;
};

// Clips touches (and drawing) of its descendants to its own rect.
class RectMask2D : public Behaviour<RectMask2D> {
  public:
    const char* typeName() const override { return "RectMask2D"; }
};

namespace UiLayout {

// The nearest active, enabled canvas at or above the object; nullptr for world objects.
Canvas* canvasOf(const GameObject& go);
// The object's rect in its own frame (origin at the pivot), in canvas units.
Rect localRect(const GameObject& go);
// The object's size in canvas units.
Vec2 size(const GameObject& go);
// The transform of a child's frame given its parent's rect and its parent's transform.
UiTransform childTransform(const GameObject& child, const Rect& parentLocalRect, const UiTransform& parent);
// The transform of the object's frame to screen pixels, nullopt when it is not under a canvas.
std::optional<UiTransform> screenTransform(const GameObject& go);
// The object's rect on the screen in pixels, nullopt when it is not under a canvas.
std::optional<Rect> screenRect(const GameObject& go);
// The combined group state of the object (alpha, interactable, blocksRaycasts) from its ancestors.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupState(const GameObject& go);
// Sets the lower-left and upper-right offsets of the rect from its anchor box, as a layout editor does.
void setOffsetMin(GameObject& go, Vec2 offsetMin);
void setOffsetMax(GameObject& go, Vec2 offsetMax);
Vec2 offsetMin(const GameObject& go);
Vec2 offsetMax(const GameObject& go);

}  // namespace UiLayout

}  // namespace engine
