// What objects show: interface images and text labels, world sprites, and their material parameters.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Resources.h"

namespace engine {

// Gives a component that derives from an engine base its copy and clone.
template <class Derived, class Base>
class CloneAs : public Base {
  public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// Named shader parameters of one drawn object (the piece cutter, a progress fill, a border strength).
struct MaterialParams {
    std::string shader;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::array<float, 4>, std::less<>> vectors;
    std::map<std::string, std::string, std::less<>> textures;

    float getFloat(std::string_view name, float fallback = 0) const;
    void setFloat(std::string_view name, float v) { floats[std::string(name)] = v; }
    bool hasFloat(std::string_view name) const { return floats.find(name) != floats.end(); }
    Color getColor(std::string_view name, Color fallback = {}) const;
    void setColor(std::string_view name, Color c) { colors[std::string(name)] = c; }
    std::array<float, 4> getVector(std::string_view name) const;
    void setVector(std::string_view name, std::array<float, 4> v) { vectors[std::string(name)] = v; }
    std::string getTexture(std::string_view name) const;
    void setTexture(std::string_view name, std::string texture) {
        textures[std::string(name)] = std::move(texture);
    }
};

// Reads a "material" field: {"shader": s, "floats": {...}, "colors": {...}, "vectors": {...}, "textures":
// {...}}.
bool readMaterial(ComponentFields& fields, MaterialParams& out);

// An interface object that draws and, when `raycastTarget` is set, takes touches.
class Graphic : public Component {
  public:
    Color color;
    bool raycastTarget = true;
    MaterialParams material;
    // Inside a world-space canvas: the sorting order it is drawn with among the world's sprites
    // (0 takes the canvas's), so a tile's letter can sit right above its tile.
    int sortingOrder = 0;

    // Colour with the alpha of the pane groups above applied.
    Color effectiveColor() const;

  protected:
    bool readGraphicFields(ComponentFields& fields);
};

class Image : public CloneAs<Image, Graphic> {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    const char* typeName() const override { return "Image"; }
    bool readFields(ComponentFields& fields) override;

    // Sprite name as the atlases know it; empty shows nothing.
    std::string sprite;
    // The sprite itself when it came from an atlas the game loaded (a skin's, a delivered picture);
    // it is drawn instead of looking the name up among the built-in resources.
    std::shared_ptr<const Sprite> spriteAsset;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void setFillAmount(float v);

  private:
    float fillAmount_ = 1;
};

// A sprite drawn in the world (tiles, pieces, backgrounds), with its own colour and material.
class SpriteRenderer : public Behaviour<SpriteRenderer> {
  public:
    enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };
    const char* typeName() const override { return "SpriteRenderer"; }
    bool readFields(ComponentFields& fields) override;

    std::string sprite;
    // As on Image: a loaded sprite drawn instead of looking the name up.
    std::shared_ptr<const Sprite> spriteAsset;
    Color color;
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    // Drawn this many local units wide and high whatever the sprite's own size, so a skin's art
    // at any resolution fills the same place (0 keeps the sprite's size).
    Vec2 size;
    MaskInteraction maskInteraction = MaskInteraction::None;
    MaterialParams material;
};

// A window in the world: a sprite set to show inside a mask is drawn only within the screen rectangle
// of the enabled masks (and not at all while none is enabled). The mask itself draws nothing.
class SpriteMask : public Behaviour<SpriteMask> {
  public:
    const char* typeName() const override { return "SpriteMask"; }
    bool readFields(ComponentFields& fields) override;
    void onEnable() override;
    void onDisable() override;
    ~SpriteMask() override;

    // Width and height in local units, centred on the object.
    Vec2 size{1, 1};

    // The masks enabled now.
    static const std::vector<const SpriteMask*>& enabledMasks();

  private:
    void delist();
};

// Measures rendered text; the SDL back end measures with the real font.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Width and height of `text` (UTF-8, '\n' separates lines) at `fontSize`, in the label's units.
    virtual Vec2 measure(std::string_view text, float fontSize, const std::string& font) const = 0;
};

// The measurer used without a window: every character 0.55 x size wide, lines 1.2 x size tall;
// trailing blanks of a line take no room.
class HeadlessTextMeasurer : public TextMeasurer {
  public:
    Vec2 measure(std::string_view text, float fontSize, const std::string& font) const override;
};

class Text : public CloneAs<Text, Graphic> {
  public:
    enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
    Text() { raycastTarget = false; }
    const char* typeName() const override { return "Text"; }
    bool readFields(ComponentFields& fields) override;

    std::string text;
    std::string font;
    float fontSize = 36;
    Alignment alignment = Alignment::Center;
    // The face and outline colours of a styled label; `color` tints the whole label.
    Color faceColor;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;
    // Breaks lines between words so that the text keeps within the rect's width.
    bool wrap = false;

    // Size of the rendered text (the preferred size), from the measurer.
    Vec2 renderedSize() const;
    float renderedWidth() const { return renderedSize().x; }
    float renderedHeight() const { return renderedSize().y; }
    // Where the rendered text lies in the object's rect frame (origin at the pivot), by alignment.
    Rect renderedBounds() const;

    // The measurer every label uses; nullptr restores the headless one.
    static void setMeasurer(std::shared_ptr<TextMeasurer> measurer);
    static const TextMeasurer& measurer();
};

// Shows `sprite` (called `name`) on an object, whether it draws on the interface (Image) or in the
// world (SpriteRenderer); no sprite shows nothing rather than whatever was there before.
void showSprite(GameObject* go, const std::shared_ptr<const Sprite>& sprite, const std::string& name);

}  // namespace engine
