// The built-in resource store: named text assets, sprites and sprite atlases, from a folder or registered.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace engine {

// A picture, or a piece of an atlas picture, as the renderer draws it.
struct Sprite {
    std::string name;
    std::string atlas;       // "" for a sprite of its own
    std::string texture;     // the PNG file the renderer draws from
    Rect rect;               // pixels inside the texture, rows counted from its bottom edge
    Vec2 size;               // world units: rect size / pixels per unit
    Vec2 pivot{0.5f, 0.5f};  // inside the rect, 0..1 from the bottom left
    // Pixels at the left, bottom, right and top edges that a sliced image keeps at their size: the
    // corners stay as drawn, the edges stretch one way, the middle both ways.
    std::array<float, 4> border{};
    bool hasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

// Sprites cut from one picture, found by name.
//
// Description file "<name>.atlas.json":
//   {"texture": "FixedAtlas.png", "pixelsPerUnit": 100,
//    "sprites": [{"name": "AdBanner0", "rect": [x, y, w, h], "pivot": [0.5, 0.5]}, ...]}
// The texture is relative to the description; "pixelsPerUnit" (default 100), "pivot" and "border"
// ([left, bottom, right, top] pixels, for sliced images) are optional.
class SpriteAtlas {
  public:
    SpriteAtlas(std::string name, std::string texture, std::vector<Sprite> sprites);

    const std::string& name() const { return name_; }
    const std::string& texture() const { return texture_; }
    // Names in the description's order.
    std::vector<std::string> spriteNames() const;
    size_t spriteCount() const { return sprites_.size(); }
    // Null when the atlas has no sprite of that name (the caller decides whether that is a fault).
    std::shared_ptr<const Sprite> sprite(std::string_view name) const;

    // Reads a description; null with `error` set when it is not a usable atlas. Entries that are
    // damaged (no name, a bad rectangle, a repeated name) are left out and named in the log.
    static std::shared_ptr<const SpriteAtlas> parse(const std::string& name, std::string_view json,
                                                    const std::string& baseDir, std::string* error = nullptr);

  private:
    std::string name_;
    std::string texture_;
    std::vector<std::shared_ptr<const Sprite>> sprites_;
    std::unordered_map<std::string, size_t> index_;
};

// Width and height from a PNG file's header; nothing when the bytes are not a PNG.
std::optional<std::pair<int, int>> pngSize(std::string_view bytes);
// Width and height from a JPEG file's frame header; nothing when the bytes are not a JPEG.
std::optional<std::pair<int, int>> jpegSize(std::string_view bytes);
// A whole picture as one sprite, centred pivot.
Sprite pictureSprite(std::string name, std::string texture, int width, int height, float pixelsPerUnit = 100);

class Resources {
  public:
    // The folder resource names are relative to: "Atlases/FixedAtlas" is
    // "<root>/Atlases/FixedAtlas.atlas.json", "Sprites/0000" is "<root>/Sprites/0000.png", a text asset
    // "<root>/<name>" with or without
    // ".bytes", ".txt" or ".json". Setting it forgets what was read from the previous folder.
    static void setRoot(std::string root);
    static std::string root();

    // Each lookup answers from the registered entries first, then from the folder; a miss returns
    // nothing and names the resource in the log.
    static std::optional<std::string> loadText(const std::string& name);
    static std::shared_ptr<const Sprite> loadSprite(const std::string& name);
    static std::shared_ptr<const SpriteAtlas> loadAtlas(const std::string& name);
    // A sprite of an atlas by name.
    static std::shared_ptr<const Sprite> sprite(const std::string& atlas, const std::string& name);
    // The sprite an image or sprite renderer names: a sprite registered or read under the whole name
    // ("Sprites/0000"), else the last part of the name in the atlas the rest names
    // ("Atlases/FixedAtlas/AdBanner0"); a bare name ("GoldCoin") is also looked for in the default
    // atlas. Writes no log line: the renderer asks every frame and reports a miss once itself.
    static std::shared_ptr<const Sprite> findSprite(const std::string& name);
    // The atlas bare sprite names of the scenes come from (the game sets its current skin's main
    // atlas); null for none.
    static void setDefaultAtlas(std::shared_ptr<const SpriteAtlas> atlas);
    static std::shared_ptr<const SpriteAtlas> defaultAtlas();

    // Resources made by the game or a test instead of read from the folder; they win over files.
    // An atlas is registered under its name().
    static void registerText(const std::string& name, std::string bytes);
    static void registerSprite(const std::string& name, Sprite sprite);
    static void registerAtlas(std::shared_ptr<const SpriteAtlas> atlas);
    // Forgets registrations, the default atlas and everything read so far.
    static void clear();
};

}  // namespace engine
