// Interface images and labels, world sprites, material parameters and text measuring.
#include "platform/Graphics.h"

#include <utf8proc.h>

#include <algorithm>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/UiLayout.h"

namespace engine {
namespace {

std::shared_ptr<TextMeasurer>& measurerSlot() {
    static std::shared_ptr<TextMeasurer> m = std::make_shared<HeadlessTextMeasurer>();
    return m;
}

// Code points of one line, trailing blanks left out; bytes that are not UTF-8 count one each.
int visibleLength(std::string_view line) {
    // Two counts, because a blank matters only if something visible follows: "a b  " gives 3,
    // while leading blanks count. An accent written as a combining mark counts as a character of
    // its own.
    int count = 0, countToLastVisible = 0;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(line.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(line.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // A bad sequence advances one byte as a visible character, so the loop always moves on.
        if (n <= 0) {
            n = 1;
            cp = '?';
        }
        ++count;
        if (cp != ' ' && cp != '\t' && cp != '\r') countToLastVisible = count;
        p += n;
        left -= n;
    }
    return countToLastVisible;
}

bool readAlignment(ComponentFields& f, Text::Alignment& out) {
    std::string name;
    // Without a name the caller's alignment stays. An unknown name is recorded on `f`, which is
    // where Text::readFields looks, since it ignores the result returned here.
    if (!f.get("alignment", name) || name.empty()) return f.ok();
    static const std::pair<const char*, Text::Alignment> table[] = {
        {"topLeft", Text::Alignment::TopLeft},        {"top", Text::Alignment::Top},
        {"topRight", Text::Alignment::TopRight},      {"left", Text::Alignment::Left},
        {"center", Text::Alignment::Center},          {"right", Text::Alignment::Right},
        {"bottomLeft", Text::Alignment::BottomLeft},  {"bottom", Text::Alignment::Bottom},
        {"bottomRight", Text::Alignment::BottomRight}};
    for (auto& [n, a] : table) {
        if (name == n) {
            out = a;
            return true;
        }
    }
    f.fail("field 'alignment': unknown alignment \"" + name + "\"");
    return false;
}

}  // namespace

float MaterialParams::getFloat(std::string_view name, float fallback) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

Color MaterialParams::getColor(std::string_view name, Color fallback) const {
    auto it = colors.find(name);
    return it == colors.end() ? fallback : it->second;
}

std::array<float, 4> MaterialParams::getVector(std::string_view name) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? std::array<float, 4>{} : it->second;
}

std::string MaterialParams::getTexture(std::string_view name) const {
    auto it = textures.find(name);
    return it == textures.end() ? std::string() : it->second;
}

// Adds to what `out` holds: names that the field does not mention keep their values.
bool readMaterial(ComponentFields& f, MaterialParams& out) {
    const auto* j = f.raw("material");
    if (!j) return true;
    if (!j->is_object()) {
        f.fail("field 'material' must be an object");
        return false;
    }
    // A missing section is fine. A bad entry is recorded and the loop goes on, so the entries that
    // fit are still stored.
    auto section = [&](const char* key, auto&& each) {
        auto it = j->find(key);
        if (it == j->end()) return;
        if (!it->is_object()) {
            f.fail(std::string("field 'material.") + key + "' must be an object");
            return;
        }
        for (auto& [name, v] : it->items()) {
            if (!each(name, v))
                f.fail(std::string("field 'material.") + key + "." + name + "' has the wrong type");
        }
    };
    if (auto it = j->find("shader"); it != j->end() && it->is_string()) out.shader = it->get<std::string>();
    section("floats", [&](const std::string& name, const nlohmann::json& v) {
        if (!v.is_number()) return false;
        out.floats[name] = v.get<float>();
        return true;
    });
    // Short arrays are filled up from 0, 0, 0, 1. Colours need at least three numbers, so [1, 0,
    // 0] becomes an opaque 1, 0, 0, 1; fewer, or more than four, are refused.
    auto fourNumbers = [](const nlohmann::json& v, std::array<float, 4>& a, size_t minSize) {
        if (!v.is_array() || v.size() < minSize || v.size() > 4) return false;
        a = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            a[i] = v[i].get<float>();
        }
        return true;
    };
    section("colors", [&](const std::string& name, const nlohmann::json& v) {
        std::array<float, 4> a{};
        if (!fourNumbers(v, a, 3)) return false;
        out.colors[name] = {a[0], a[1], a[2], a[3]};
        return true;
    });
    section("vectors", [&](const std::string& name, const nlohmann::json& v) {
        std::array<float, 4> a{};
        if (!fourNumbers(v, a, 1)) return false;
        // The filler's last 1 suits an alpha, not a plain vector: [2, 3] becomes 2, 3, 0, 0.
        if (v.size() < 4) a[3] = 0;
        out.vectors[name] = a;
        return true;
    });
    section("textures", [&](const std::string& name, const nlohmann::json& v) {
        if (!v.is_string()) return false;
        out.textures[name] = v.get<std::string>();
        return true;
    });
    return f.ok();
}

// Works on a copy, so the group alpha does not build up in `color`; without an object the colour
// comes back as stored.
Color Graphic::effectiveColor() const {
    Color c = color;
    if (gameObject()) c.a *= UiLayout::groupState(*gameObject()).alpha;
    return c;
}

bool Graphic::readGraphicFields(ComponentFields& f) {
    f.get("color", color);
    f.get("raycastTarget", raycastTarget);
    f.get("sortingOrder", sortingOrder);
    readMaterial(f, material);
    return f.ok();
}

void Image::setFillAmount(float v) {
    fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

bool Image::readFields(ComponentFields& f) {
    readGraphicFields(f);
    f.get("sprite", sprite);
    // Goes through setFillAmount so that values from a file are clamped too: 1.4 becomes 1.
    float fill = fillAmount_;
    f.get("fillAmount", fill);
    setFillAmount(fill);
    // In a scene file "type" names the component itself ("Image"), so the image type has its own
    // key; a "type" other than the component's name still reads as the image type.
    std::string t;
    f.get("type", t);
    if (t == typeName()) t.clear();
    // Shares the string cleared above, so the component's own name is not taken for an image type.
    // Empty and "simple" leave `type` as it is, which is Simple on a new image.
    f.get("imageType", t);
    if (t == "sliced") {
        type = Type::Sliced;
    } else if (t == "tiled") {
        type = Type::Tiled;
    } else if (t == "filled") {
        type = Type::Filled;
    } else if (!t.empty() && t != "simple") {
        f.fail("field 'type': unknown image type \"" + t + "\"");
    }
    std::string m;
    f.get("fillMethod", m);
    if (m == "vertical") {
        fillMethod = FillMethod::Vertical;
    } else if (m == "radial360") {
        fillMethod = FillMethod::Radial360;
    } else if (!m.empty() && m != "horizontal") {
        f.fail("field 'fillMethod': unknown fill method \"" + m + "\"");
    }
    f.get("fillOrigin", fillOrigin);
    f.get("preserveAspect", preserveAspect);
    return f.ok();
}

namespace {
// Holds plain pointers and owns none, so a mask must leave the list before it dies.
std::vector<const SpriteMask*>& maskList() {
    static std::vector<const SpriteMask*> masks;
    return masks;
}
}  // namespace

bool SpriteMask::readFields(ComponentFields& f) {
    f.get("size", size);
    return f.ok();
}

void SpriteMask::onEnable() {
    auto& masks = maskList();
    if (std::find(masks.begin(), masks.end(), this) == masks.end()) masks.push_back(this);
}

void SpriteMask::onDisable() {
    delist();
}

// Covers a mask destroyed without onDisable having run, whose pointer would otherwise dangle in
// the list. Delisting one that is already gone changes nothing.
SpriteMask::~SpriteMask() {
    delist();
}

void SpriteMask::delist() {
    auto& masks = maskList();
    masks.erase(std::remove(masks.begin(), masks.end(), this), masks.end());
}

// This is the list itself, not a snapshot: enabling or disabling a mask during a loop over it can
// invalidate the iterators.
const std::vector<const SpriteMask*>& SpriteMask::enabledMasks() {
    return maskList();
}

bool SpriteRenderer::readFields(ComponentFields& f) {
    f.get("sprite", sprite);
    f.get("color", color);
    f.get("flipX", flipX);
    f.get("flipY", flipY);
    f.get("size", size);
    f.get("sortingOrder", sortingOrder);
    std::string mask;
    f.get("maskInteraction", mask);
    if (mask == "visibleInsideMask") {
        maskInteraction = MaskInteraction::VisibleInsideMask;
    } else if (mask == "visibleOutsideMask") {
        maskInteraction = MaskInteraction::VisibleOutsideMask;
    } else if (!mask.empty() && mask != "none") {
        // An unknown value is recorded but does not stop the reading, so the material is still
        // read.
        f.fail("field 'maskInteraction': unknown value \"" + mask + "\"");
    }
    readMaterial(f, material);
    return f.ok();
}

Vec2 HeadlessTextMeasurer::measure(std::string_view text, float fontSize, const std::string& /*font*/) const {
    // Empty text is 0 by 0, while a lone newline goes on to count as two lines.
    if (text.empty()) return {};
    int lines = 0, widest = 0;
    size_t start = 0;
    // The `<=` lets a final newline open one more, empty line. At size 10, "ab" above "cde" makes
    // 2 lines, the widest of 3 characters, so the text measures 16.5 by 24.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        widest = std::max(widest, visibleLength(line));
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {0.55f * fontSize * static_cast<float>(widest), 1.2f * fontSize * static_cast<float>(lines)};
}

bool Text::readFields(ComponentFields& f) {
    readGraphicFields(f);
    f.get("text", text);
    f.get("font", font);
    f.get("fontSize", fontSize);
    f.get("faceColor", faceColor);
    f.get("outlineColor", outlineColor);
    f.get("outlineWidth", outlineWidth);
    f.get("wrap", wrap);
    readAlignment(f, alignment);
    if (fontSize < 0) f.fail("field 'fontSize' must not be negative");
    return f.ok();
}

// Measured afresh at each call, so asking for width and height separately measures twice.
Vec2 Text::renderedSize() const {
    return measurer().measure(text, fontSize, font);
}

Rect Text::renderedBounds() const {
    const Vec2 s = renderedSize();
    const Rect r = gameObject() ? UiLayout::localRect(*gameObject()) : Rect{};
    // Depends on the enum listing rows of three from the top left: Right is 5, so its column is 5
    // % 3 = 2 and its row 5 / 3 = 1. Reordering the enum would break this.
    const int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;  // 0 top, 1 middle, 2 bottom
    // In a rect from -50, 100 wide, text of width 40 starts at -50, -20 or 10. Centred text of
    // width 120 starts at -60, sticking out equally on both sides.
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - s.x) * 0.5f : r.x + r.width - s.x;
    const float y = row == 0 ? r.y + r.height - s.y : row == 1 ? r.y + (r.height - s.y) * 0.5f : r.y;
    return {x, y, s.x, s.y};
}

// A null pointer is never stored, so measurer() can dereference without a check. A reference taken
// from measurer() earlier may dangle after this, as the old measurer can lose its last owner.
void Text::setMeasurer(std::shared_ptr<TextMeasurer> m) {
    measurerSlot() = m ? std::move(m) : std::make_shared<HeadlessTextMeasurer>();
}

const TextMeasurer& Text::measurer() {
    return *measurerSlot();
}

void showSprite(GameObject* go, const std::shared_ptr<const Sprite>& sprite, const std::string& name) {
    if (!go) return;
    // The name is emptied along with the asset; a leftover name would be looked up among the
    // built-in resources and drawn. An object with both components gets both changed.
    const std::string shown = sprite ? name : "";
    if (auto* r = go->getComponent<SpriteRenderer>()) {
        r->sprite = shown;
        r->spriteAsset = sprite;
    }
    if (auto* i = go->getComponent<Image>()) {
        i->sprite = shown;
        i->spriteAsset = sprite;
    }
}

}  // namespace engine
