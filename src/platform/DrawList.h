// What one frame shows: the scene graph turned into triangles in screen pixels, in draw order.
//
// The back end only has to fill these triangles. Building them here, with no window, keeps the
// layout, the draw order, clipping, pane-group alpha and fill amounts the same on every back end
// and lets tests check what would be drawn.
//
// Draw order: world objects first (sprite renderers and world particles, by sortingOrder, then
// farthest z first, then scene order), then interface objects by their canvas sortingOrder and
// scene order (later siblings and deeper children on top), the same order touches use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
struct Sprite;

struct DrawVertex {
    Vec2 position;  // screen pixels, origin lower-left
    // Texture: pixels of the picture from its lower-left corner (as sprite rects are given);
    // text: 0..1 of the rendered line from its lower-left corner; flat: unused.
    Vec2 uv;
    Color color;
};

// A jigsaw piece's material: the picture seen through a window, cut out by a mask turned about its
// centre, with an outline (strength up to 1) or a glow (above 1) along the cut.
struct PieceLook {
    // The window's own pixels of the picture (from its lower-left corner); they may reach past the
    // picture, whose edge pixels then carry on.
    Rect window;
    Rect picture;        // the picture's rect inside its texture file
    std::string cutter;  // the mask's picture file; its alpha is the piece's outline
    float rotation = 0;  // degrees the mask is turned, counter-clockwise
    float border = 0;    // 0 none, 1 outline, 2 glow
};

struct DrawItem {
    enum class Source { Flat, Texture, Text };
    Source source = Source::Flat;
    std::string texture;  // the picture file of a Texture item
    bool grey = false;    // drawn from a greyed copy of the picture (a "Disabled" material)
    // A Text item is one line of a label, rendered at `textPixels` (with an outline of
    // `outlinePixels` when above 0) in `font`.
    std::string text;
    std::string font;
    int textPixels = 0;
    int outlinePixels = 0;
    std::vector<DrawVertex> vertices;  // triangles, three vertices each
    std::optional<Rect> clip;          // screen pixels; nothing outside it shows
    const GameObject* object = nullptr;
    // A Texture item drawn as a jigsaw piece: the back end cuts it out of `texture` itself, so the
    // vertices' uv run 0..1 across the piece.
    std::optional<PieceLook> piece;

    // The screen rectangle its vertices span (empty when it has none).
    Rect bounds() const;
};

struct DrawList {
    Color background{0, 0, 0, 1};
    std::vector<DrawItem> items;
};

// Builds a frame's draw list. It keeps which sprite names were missing, so that a missing sprite is
// logged once (and looked up again now and then, since an atlas may be registered later).
class SceneDrawer {
  public:
    // Seconds of unscaled time before a missing sprite is looked for again.
    static constexpr double kMissingRetrySeconds = 2.0;

    // The active scene, then the objects kept across loads.
    void build(Engine& engine, DrawList& out);
    void build(const std::vector<const Scene*>& scenes, DrawList& out);

  private:
    std::shared_ptr<const Sprite> sprite(const std::string& name);

    struct Missing {
        double retryAt = 0;
    };
    std::unordered_map<std::string, Missing> missing_;
};

}  // namespace engine
