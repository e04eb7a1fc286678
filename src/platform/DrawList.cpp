// The draw list of a frame: scene walk, interface placement, clipping, fills, labels and particles.
#include "platform/DrawList.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <typeindex>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/ImmediateGui.h"
#include "platform/Log.h"
#include "platform/MeshEffect.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// The mask of a piece with straight edges all round.
constexpr const char* kPlainCutter = "PuzzlePieces/00";

// p' = (a x + c y + tx, b x + d y + ty): an interface object's frame on the screen, rotation included.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine then(const Affine& l) const {
        return {a * l.a + c * l.b, b * l.a + d * l.b,        a * l.c + c * l.d,
                b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
    }
    // Pixels per unit along the frame's y axis (label sizes follow it).
    float yScale() const { return std::sqrt(c * c + d * d); }
    float meanScale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

Affine fromUi(const UiTransform& t) {
    return {t.scale.x, 0, 0, t.scale.y, t.offset.x, t.offset.y};
}

Rect bounds(const Affine& m, const Rect& r) {
    const Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}), m.apply({r.x, r.y + r.height}),
                       m.apply({r.x + r.width, r.y + r.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// What a component means to drawing, worked out once per component type.
enum class Role { Other, Canvas, Group, Mask, Scroll, Image, Text, Sprite, Particles, Effect };

Role roleOf(const Component& c) {
    static std::unordered_map<std::type_index, Role> cache;
    const std::type_index key(typeid(c));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Role r = Role::Other;
    if (dynamic_cast<const Canvas*>(&c)) {
        r = Role::Canvas;
    } else if (dynamic_cast<const CanvasGroup*>(&c)) {
        r = Role::Group;
    } else if (dynamic_cast<const RectMask2D*>(&c)) {
        r = Role::Mask;
    } else if (dynamic_cast<const ScrollView*>(&c)) {
        r = Role::Scroll;
    } else if (dynamic_cast<const Image*>(&c)) {
        r = Role::Image;
    } else if (dynamic_cast<const Text*>(&c)) {
        r = Role::Text;
    } else if (dynamic_cast<const SpriteRenderer*>(&c)) {
        r = Role::Sprite;
    } else if (dynamic_cast<const ParticleSystem*>(&c)) {
        r = Role::Particles;
    } else if (dynamic_cast<const MeshEffect*>(&c)) {
        r = Role::Effect;
    }
    cache.emplace(key, r);
    return r;
}

// A point of the unit square (0..1 across the object's rect or sprite).
using UnitTriangles = std::vector<Vec2>;

void addQuad(UnitTriangles& out, float u0, float v0, float u1, float v1) {
    out.insert(out.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v0}, {u1, v1}, {u0, v1}});
}

// Where a ray from the centre at `degrees` (counter-clockwise from +x) leaves the unit square.
Vec2 squareEdge(float degrees) {
    const float rad = degrees * kPi / 180.0f;
    const float x = std::cos(rad), y = std::sin(rad);
    const float k = 1.0f / std::max(std::abs(x), std::abs(y));
    return {0.5f + 0.5f * x * k, 0.5f + 0.5f * y * k};
}

// A clockwise pie of the square from the origin side (0 bottom, 1 right, 2 top, 3 left). Exact: the
// fan has a vertex at every corner the sweep passes, so each triangle's outer edge lies on one side.
void addRadial(UnitTriangles& out, float amount, int origin) {
    static const float kStart[4] = {-90, 0, 90, 180};
    const float start = kStart[((origin % 4) + 4) % 4];
    const float sweep = amount * 360.0f;
    std::vector<float> steps{0};
    for (int k = 0; k < 4; ++k) {
        float t = std::fmod(start - 45.0f - 90.0f * k, 360.0f);
        if (t < 0) t += 360;
        if (t > 0 && t < sweep) steps.push_back(t);
    }
    steps.push_back(sweep);
    std::sort(steps.begin(), steps.end());
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        if (steps[i + 1] - steps[i] <= 0) continue;
        out.insert(out.end(), {{0.5f, 0.5f}, squareEdge(start - steps[i]), squareEdge(start - steps[i + 1])});
    }
}

// The part of an image that shows: the whole rect, or its fill.
void imageShape(const Image& image, UnitTriangles& out) {
    float amount = 1;
    Image::FillMethod method = Image::FillMethod::Horizontal;
    bool filled = image.type == Image::Type::Filled;
    if (filled) {
        amount = image.fillAmount();
        method = image.fillMethod;
    } else if (image.material.hasFloat("Progress")) {
        // Progress bars fill from the left by their material's "Progress".
        filled = true;
        amount = std::clamp(image.material.getFloat("Progress"), 0.0f, 1.0f);
    }
    if (!filled || amount >= 1) {
        addQuad(out, 0, 0, 1, 1);
        return;
    }
    if (amount <= 0) return;
    const bool fromFar = image.fillOrigin == 1;
    switch (method) {
        case Image::FillMethod::Horizontal:
            fromFar ? addQuad(out, 1 - amount, 0, 1, 1) : addQuad(out, 0, 0, amount, 1);
            break;
        case Image::FillMethod::Vertical:
            fromFar ? addQuad(out, 0, 1 - amount, 1, 1) : addQuad(out, 0, 0, 1, amount);
            break;
        case Image::FillMethod::Radial360:
            addRadial(out, amount, image.fillOrigin);
            break;
    }
}

// A sliced image's nine parts in `r` (the rect's frame): the sprite's borders keep their size, shrunk
// alike where the rect cannot hold two opposite borders; the edges stretch along, the middle both ways.
// On a screen canvas a unit is a pixel of a sprite at 100 pixels per unit; on a world canvas a unit is
// a world unit. `local` gets each vertex's place, `uv` its pixel of the sprite, six vertices a part as
// addQuad gives them.
void slicedShape(const Sprite& s, const Rect& r, bool world, std::vector<Vec2>& local,
                 std::vector<Vec2>& uv) {
    const Rect& sr = s.rect;
    const float unitsPerPixel = sr.width > 0 && s.size.x > 0 ? s.size.x / sr.width : 0.01f;
    const float perPixel = world ? unitsPerPixel : 100.0f * unitsPerPixel;
    float left = s.border[0] * perPixel, bottom = s.border[1] * perPixel;
    float right = s.border[2] * perPixel, top = s.border[3] * perPixel;
    const float w = std::abs(r.width), h = std::abs(r.height);
    if (left + right > w) {
        const float k = w / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > h) {
        const float k = h / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + w - right, r.x + w};
    const float ys[4] = {r.y, r.y + bottom, r.y + h - top, r.y + h};
    // Half a pixel in at the sprite's outer edges, as whole sprites are drawn.
    const float ix = sr.width > 1 ? 0.5f : 0, iy = sr.height > 1 ? 0.5f : 0;
    const float us[4] = {sr.x + ix, sr.x + s.border[0], sr.x + sr.width - s.border[2], sr.x + sr.width - ix};
    const float vs[4] = {sr.y + iy, sr.y + s.border[1], sr.y + sr.height - s.border[3],
                         sr.y + sr.height - iy};
    UnitTriangles corners;
    addQuad(corners, 0, 0, 1, 1);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            for (const Vec2& c : corners) {
                const int ci = i + static_cast<int>(c.x), cj = j + static_cast<int>(c.y);
                local.push_back({xs[ci], ys[cj]});
                uv.push_back({us[ci], vs[cj]});
            }
        }
}

bool isDisabledLook(const MaterialParams& m) {
    return m.shader.find("Disabled") != std::string::npos;
}

Color gradientAt(const std::vector<GradientColorKey>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        const float span = b.time - a.time;
        const float k = span > 0 ? (t - a.time) / span : 1;
        return {a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
                a.color.b + (b.color.b - a.color.b) * k, a.color.a + (b.color.a - a.color.a) * k};
    }
    return keys.back().color;
}

// One quad per code point of a rendered line, 0..1 across the line by the measured width up to each
// character, so kerning and wide glyphs keep their place.
void characterQuads(std::string_view line, const Text& label, float lineWidth, UnitTriangles& out) {
    const TextMeasurer& measurer = Text::measurer();
    float u0 = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t end = i + 1;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
        const float u1 =
            end == line.size()
                ? 1.0f
                : std::clamp(measurer.measure(line.substr(0, end), label.fontSize, label.font).x / lineWidth,
                             u0, 1.0f);
        addQuad(out, u0, 0, u1, 1);
        u0 = u1;
        i = end;
    }
}

// Breaks each line between words so that no line is wider than `width` (a single word wider than
// that keeps a line of its own).
std::vector<std::string_view> wrapLines(const std::vector<std::string_view>& lines, const Text& label,
                                        float width) {
    const TextMeasurer& measurer = Text::measurer();
    std::vector<std::string_view> out;
    for (std::string_view line : lines) {
        while (!line.empty() && measurer.measure(line, label.fontSize, label.font).x > width) {
            size_t cut = std::string_view::npos;
            for (size_t sp = line.find(' '); sp != std::string_view::npos; sp = line.find(' ', sp + 1)) {
                if (measurer.measure(line.substr(0, sp), label.fontSize, label.font).x > width) break;
                cut = sp;
            }
            if (cut == std::string_view::npos) cut = line.find(' ');
            if (cut == std::string_view::npos) break;
            out.push_back(line.substr(0, cut));
            line = line.substr(cut + 1);
        }
        out.push_back(line);
    }
    return out;
}

// Code points are not split: a line break is one byte in UTF-8.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

bool hasMeshEffect(const GameObject& go) {
    for (auto& c : go.components())
        if (c->enabled() && roleOf(*c) == Role::Effect) return true;
    return false;
}

// Lets the mesh effects beside a graphic (gradients) recolour its vertices. `local` holds each drawn
// vertex's place in the graphic's rect frame. With `quads` the drawn vertices are addQuad's six per
// quad (BL, BR, TR, BL, TR, TL), and the effects see each quad as four vertices top-left, top-right,
// bottom-right, bottom-left, as texts give their characters.
void applyMeshEffects(const GameObject& go, DrawItem& item, const std::vector<Vec2>& local, const Rect& rect,
                      bool quads = false) {
    static const size_t kCorners[6] = {3, 2, 1, 3, 1, 0};
    std::vector<MeshEffect*> effects;
    for (auto& c : go.components())
        if (c->enabled() && roleOf(*c) == Role::Effect) effects.push_back(static_cast<MeshEffect*>(c.get()));
    if (effects.empty() || item.vertices.empty()) return;
    if (quads && item.vertices.size() % 6 != 0) return;
    auto slot = [&](size_t k) { return quads ? k / 6 * 4 + kCorners[k % 6] : k; };
    UIMesh mesh;
    const size_t n = quads ? item.vertices.size() / 6 * 4 : item.vertices.size();
    mesh.vertices.resize(n);
    for (size_t k = 0; k < item.vertices.size(); ++k) {
        UIVertex& mv = mesh.vertices[slot(k)];
        mv.position = {local[k].x, local[k].y, 0};
        mv.uv0 = {item.vertices[k].uv.x, item.vertices[k].uv.y, 0, 0};
        mv.color = toColor32(item.vertices[k].color);
    }
    for (MeshEffect* e : effects) {
        e->modifyMesh(mesh, rect);
        if (mesh.vertices.size() != n) return;  // an effect that reshapes the mesh is not drawn here
    }
    for (size_t k = 0; k < item.vertices.size(); ++k)
        item.vertices[k].color = fromColor32(mesh.vertices[slot(k)].color);
}

struct Visit {
    bool ui = false;
    // Inside a world-space canvas: graphics are placed by the interface rect math but drawn with
    // the world's sprites, ordered by sorting order and depth.
    bool world = false;
    Affine m;
    Vec2 size;
    std::optional<Rect> clip;
    float alpha = 1;
    int sorting = 0;
    const GameObject* pendingViewport = nullptr;
};

struct Keyed {
    int layer;  // 0 world, 1 interface
    int sorting;
    float z;
    size_t order;
    size_t index;
};

struct SceneDrawerWalk {
    std::function<std::shared_ptr<const Sprite>(const std::string&)> lookup;
    const Camera* camera = nullptr;
    std::vector<DrawItem> items;
    std::vector<Keyed> keys;
    size_t order = 0;

    void push(DrawItem item, int layer, int sorting, float z) {
        if (item.vertices.empty()) return;
        const Rect b = item.bounds();
        // Something scaled to nothing (a HUD button shrunk away) or wholly off the screen (a
        // button parked outside it) shows nothing.
        if (b.width <= 0 || b.height <= 0) return;
        const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        const Rect onScreen = intersect(screen, b);
        if (onScreen.width <= 0 || onScreen.height <= 0) return;
        if (item.clip) {
            const Rect shown = intersect(*item.clip, b);
            if (shown.width <= 0 || shown.height <= 0) return;
        }
        keys.push_back({layer, sorting, z, order++, items.size()});
        items.push_back(std::move(item));
    }

    // Where an interface graphic goes in the draw order: with the interface, or among the world's
    // sprites when its canvas is in the world.
    void pushGraphic(DrawItem item, const GameObject& go, const Graphic& g, const Visit& v) {
        if (!v.world) {
            push(std::move(item), 1, v.sorting, 0);
            return;
        }
        push(std::move(item), 0, g.sortingOrder != 0 ? g.sortingOrder : v.sorting, go.worldPosition().z);
    }

    // The unit square's triangles placed by `place` (unit point -> screen) with a sprite's pixels.
    template <class Place>
    DrawItem shape(const UnitTriangles& unit, Place place, const Sprite* sprite, bool flipX, bool flipY,
                   Color color) {
        DrawItem item;
        if (sprite) {
            item.source = DrawItem::Source::Texture;
            item.texture = sprite->texture;
        }
        item.vertices.reserve(unit.size());
        for (const Vec2& u : unit) {
            DrawVertex v;
            v.position = place(u);
            if (sprite) {
                // Half a pixel in from the sprite's edges, so that smooth sampling never picks up
                // the neighbouring sprite of the atlas.
                const Rect& sr = sprite->rect;
                const float ix = sr.width > 1 ? 0.5f : 0, iy = sr.height > 1 ? 0.5f : 0;
                const float su = flipX ? 1 - u.x : u.x, sv = flipY ? 1 - u.y : u.y;
                v.uv = {sr.x + ix + su * (sr.width - 2 * ix), sr.y + iy + sv * (sr.height - 2 * iy)};
            }
            v.color = color;
            item.vertices.push_back(v);
        }
        return item;
    }

    // A sliced image's sprite drawn in nine parts over `r`; `local` gets each vertex in the rect's frame.
    static DrawItem slicedItem(const Sprite& sprite, const Rect& r, const Visit& v, Color color,
                               std::vector<Vec2>& local) {
        std::vector<Vec2> uv;
        slicedShape(sprite, r, v.world, local, uv);
        DrawItem item;
        item.source = DrawItem::Source::Texture;
        item.texture = sprite.texture;
        item.vertices.reserve(local.size());
        for (size_t k = 0; k < local.size(); ++k)
            item.vertices.push_back({v.m.apply(local[k]), uv[k], color});
        return item;
    }

    void drawImage(const GameObject& go, const Image& image, const Visit& v) {
        if (image.sprite.empty() && !image.spriteAsset) return;
        Color color = image.color;
        color.a *= v.alpha;
        // A disabled look is the picture in grey, a little dimmed.
        const bool grey = isDisabledLook(image.material);
        if (grey) color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
        if (color.a <= 0) return;
        const auto sprite = image.spriteAsset ? image.spriteAsset : lookup(image.sprite);
        Rect r{-go.rect().pivot.x * v.size.x, -go.rect().pivot.y * v.size.y, v.size.x, v.size.y};
        if (image.preserveAspect && sprite && sprite->rect.width > 0 && sprite->rect.height > 0 &&
            r.width > 0 && r.height > 0) {
            const float aspect = sprite->rect.width / sprite->rect.height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
        DrawItem item;
        std::vector<Vec2> local;
        if (image.type == Image::Type::Sliced && sprite && sprite->hasBorder()) {
            item = slicedItem(*sprite, r, v, color, local);
        } else {
            UnitTriangles unit;
            imageShape(image, unit);
            auto place = [&](Vec2 u) { return v.m.apply({r.x + u.x * r.width, r.y + u.y * r.height}); };
            item = shape(unit, place, sprite.get(), false, false, color);
            local.reserve(unit.size());
            for (const Vec2& u : unit) local.push_back({r.x + u.x * r.width, r.y + u.y * r.height});
        }
        item.grey = grey && item.source == DrawItem::Source::Texture;
        if (hasMeshEffect(go)) applyMeshEffects(go, item, local, r);
        item.clip = v.clip;
        item.object = &go;
        pushGraphic(std::move(item), go, image, v);
    }

    void drawText(const GameObject& go, const Text& label, const Visit& v) {
        if (label.text.empty() || label.fontSize <= 0) return;
        Color face = multiply(label.color, label.faceColor);
        face.a *= v.alpha;
        if (face.a <= 0) return;
        const float scale = v.m.yScale();
        const int pixels = static_cast<int>(std::lround(std::min(label.fontSize * scale, 512.0f)));
        if (pixels < 1) return;
        const TextMeasurer& measurer = Text::measurer();
        Vec2 total = measurer.measure(label.text, label.fontSize, label.font);
        auto lines = splitLines(label.text);
        const float lineHeight = total.y / static_cast<float>(lines.size());
        const Rect r{-go.rect().pivot.x * v.size.x, -go.rect().pivot.y * v.size.y, v.size.x, v.size.y};
        if (label.wrap && r.width > 0) {
            lines = wrapLines(lines, label, r.width);
            total.y = lineHeight * static_cast<float>(lines.size());
        }
        const int col = static_cast<int>(label.alignment) % 3;
        const int row = static_cast<int>(label.alignment) / 3;
        const float top = row == 0   ? r.y + r.height
                          : row == 1 ? r.y + (r.height + total.y) * 0.5f
                                     : r.y + total.y;
        const int outline =
            label.outlineWidth > 0
                ? std::max(1, static_cast<int>(std::lround(label.outlineWidth * pixels * 0.2f)))
                : 0;
        Color outlineColor = label.outlineColor;
        outlineColor.a *= label.color.a * v.alpha;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            const float w = measurer.measure(lines[i], label.fontSize, label.font).x;
            if (w <= 0) continue;
            const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
            const Rect line{x, top - lineHeight * static_cast<float>(i + 1), w, lineHeight};
            auto add = [&](int outlinePixels, Color color) {
                // An outlined line is rendered larger by the outline on every side.
                const float grow = scale > 0 ? static_cast<float>(outlinePixels) / scale : 0;
                const Rect q{line.x - grow, line.y - grow, line.width + 2 * grow, line.height + 2 * grow};
                // A text effect colours each character, so the face of such a label is cut into
                // one quad per character; the rendered line stays one picture across them.
                const bool effects = outlinePixels == 0 && hasMeshEffect(go);
                UnitTriangles unit;
                if (effects) {
                    characterQuads(lines[i], label, w, unit);
                } else {
                    addQuad(unit, 0, 0, 1, 1);
                }
                auto place = [&](Vec2 u) { return v.m.apply({q.x + u.x * q.width, q.y + u.y * q.height}); };
                DrawItem item = shape(unit, place, nullptr, false, false, color);
                for (size_t k = 0; k < unit.size(); ++k) item.vertices[k].uv = unit[k];
                if (effects) {
                    std::vector<Vec2> local;
                    local.reserve(unit.size());
                    for (const Vec2& u : unit) local.push_back({q.x + u.x * q.width, q.y + u.y * q.height});
                    applyMeshEffects(go, item, local, r, true);
                }
                item.source = DrawItem::Source::Text;
                item.text = std::string(lines[i]);
                item.font = label.font;
                item.textPixels = pixels;
                item.outlinePixels = outlinePixels;
                item.clip = v.clip;
                item.object = &go;
                pushGraphic(std::move(item), go, label, v);
            };
            if (outline > 0 && outlineColor.a > 0) add(outline, outlineColor);
            add(0, face);
        }
    }

    void drawSprite(const GameObject& go, const SpriteRenderer& sr) {
        if ((sr.sprite.empty() && !sr.spriteAsset) || !camera || sr.color.a <= 0) return;
        const auto sprite = sr.spriteAsset ? sr.spriteAsset : lookup(sr.sprite);
        const Vec2 size = sr.size.x > 0 && sr.size.y > 0 ? sr.size : sprite ? sprite->size : Vec2{1, 1};
        const Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
        const Vec3 pos = go.worldPosition();
        const Vec3 scale = go.worldScale();
        const float rad = go.worldRotationZ() * kPi / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float ppu = camera->pixelsPerUnit();
        const Vec3 centre = camera->worldToScreen(pos);
        auto place = [&](Vec2 u) {
            const float x = (u.x - pivot.x) * size.x * scale.x, y = (u.y - pivot.y) * size.y * scale.y;
            return Vec2{centre.x + (x * cs - y * sn) * ppu, centre.y + (x * sn + y * cs) * ppu};
        };
        UnitTriangles unit;
        addQuad(unit, 0, 0, 1, 1);
        DrawItem item = shape(unit, place, sprite.get(), sr.flipX, sr.flipY, sr.color);
        if (sprite) item.piece = pieceLook(sr.material, *sprite);
        if (item.piece) {
            for (size_t k = 0; k < unit.size(); ++k) item.vertices[k].uv = unit[k];
        }
        item.object = &go;
        if (sr.maskInteraction == SpriteRenderer::MaskInteraction::VisibleInsideMask) {
            item.clip = maskClip();
            // No mask shows it.
            if (!item.clip) return;
        }
        push(std::move(item), 0, sr.sortingOrder, pos.z);
    }

    // The screen rectangle the enabled sprite masks cover, none when no mask shows.
    std::optional<Rect> maskClip() const {
        std::optional<Rect> clip;
        for (const SpriteMask* mask : SpriteMask::enabledMasks()) {
            const GameObject* go = mask->gameObject();
            if (!go || !go->activeInHierarchy() || !camera) continue;
            const Vec3 centre = camera->worldToScreen(go->worldPosition());
            const Vec3 scale = go->worldScale();
            const float ppu = camera->pixelsPerUnit();
            const float w = std::abs(mask->size.x * scale.x) * ppu,
                        h = std::abs(mask->size.y * scale.y) * ppu;
            const Rect r{centre.x - w / 2, centre.y - h / 2, w, h};
            if (!clip) {
                clip = r;
                continue;
            }
            const float x0 = std::min(clip->x, r.x), y0 = std::min(clip->y, r.y);
            const float x1 = std::max(clip->x + clip->width, r.x + r.width);
            const float y1 = std::max(clip->y + clip->height, r.y + r.height);
            clip = Rect{x0, y0, x1 - x0, y1 - y0};
        }
        return clip;
    }

    // The jigsaw look of a sprite whose material names a cutter mask; a mask that cannot be found
    // cuts a plain square.
    std::optional<PieceLook> pieceLook(const MaterialParams& m, const Sprite& picture) {
        const std::string cutterName = m.getTexture("_Cutter");
        if (cutterName.empty()) return std::nullopt;
        auto cutter = lookup(cutterName);
        if (!cutter) cutter = lookup(kPlainCutter);
        PieceLook look;
        auto scale = m.getVector("_Scale");
        const auto offset = m.getVector("_Offset");
        if (scale[0] <= 0 || scale[1] <= 0) scale = {1, 1, 0, 0};
        const Rect& r = picture.rect;
        look.picture = r;
        look.window = {r.x + offset[0] * r.width, r.y + offset[1] * r.height, scale[0] * r.width,
                       scale[1] * r.height};
        look.cutter = cutter ? cutter->texture : std::string();
        look.rotation = m.getFloat("_Rotation");
        look.border = std::clamp(m.getFloat("_Border"), 0.0f, 2.0f);
        return look;
    }

    void drawParticles(const GameObject& go, const ParticleSystem& ps, const Visit& v) {
        if (ps.particles().empty()) return;
        const Vec3 emitter = go.worldPosition();
        for (const Particle& p : ps.particles()) {
            const float age = p.startLifetime > 0 ? 1 - p.remainingLifetime / p.startLifetime : 1;
            Color color = p.startColor;
            if (!ps.colorOverLifetime().empty())
                color = multiply(color, gradientAt(ps.colorOverLifetime(), age));
            color.a *= v.alpha;
            if (color.a <= 0) continue;
            Vec2 centre;
            float half = 0;
            if (v.ui && !v.world) {
                // Under a canvas a particle keeps its offset from the emitter in the emitter's frame.
                const Vec3 off = p.position - emitter;
                centre = v.m.apply({off.x, off.y});
                half = 0.5f * p.startSize * v.m.meanScale();
            } else if (camera) {
                centre = camera->worldToScreen(p.position).xy();
                half = 0.5f * p.startSize * camera->pixelsPerUnit();
            } else {
                return;
            }
            DrawItem item;
            item.vertices.reserve(6);
            const Vec2 a{centre.x - half, centre.y - half}, b{centre.x + half, centre.y + half};
            for (Vec2 q : {a, Vec2{b.x, a.y}, b, a, b, Vec2{a.x, b.y}})
                item.vertices.push_back({q, {}, color});
            item.clip = v.clip;
            item.object = &go;
            const bool ui = v.ui && !v.world;
            push(std::move(item), ui ? 1 : 0, v.sorting, ui ? 0 : p.position.z);
        }
    }

    void visit(const GameObject& go, const Visit& parent) {
        if (!go.activeSelf()) return;
        Visit v = parent;
        const Canvas* canvas = nullptr;
        const CanvasGroup* group = nullptr;
        const ScrollView* scroll = nullptr;
        bool masks = false;
        for (auto& c : go.components()) {
            const Role role = roleOf(*c);
            if (role == Role::Canvas && !canvas && c->enabled()) canvas = static_cast<const Canvas*>(c.get());
            if (role == Role::Group && !group && c->enabled())
                group = static_cast<const CanvasGroup*>(c.get());
            if (role == Role::Scroll && !scroll) scroll = dynamic_cast<const ScrollView*>(c.get());
            if (role == Role::Mask && c->enabled()) masks = true;
        }
        // A world-space canvas starts a frame of its own, also inside a screen canvas (the play
        // screen's board and labels live in the world, under the interface's root object).
        const bool worldCanvas = canvas && canvas->renderMode == Canvas::RenderMode::WorldSpace;
        if (canvas && (!parent.ui || worldCanvas)) {
            v.ui = true;
            v.world = worldCanvas;
            v.m = fromUi(canvas->rootTransform());
            v.size = go.rect().sizeDelta;
            v.sorting = canvas->sortingOrder;
            v.clip.reset();
            v.alpha = 1;
            v.pendingViewport = nullptr;
        } else if (parent.ui) {
            const auto& r = go.rect();
            v.size = {(r.anchorMax.x - r.anchorMin.x) * parent.size.x + r.sizeDelta.x,
                      (r.anchorMax.y - r.anchorMin.y) * parent.size.y + r.sizeDelta.y};
            const Vec2 pp = go.parent()->rect().pivot;
            const Rect parentRect{-pp.x * parent.size.x, -pp.y * parent.size.y, parent.size.x, parent.size.y};
            // The layout place is the interface rect math; rotation turns the object and its children.
            const UiTransform place = UiLayout::childTransform(go, parentRect, UiTransform{});
            const float rad = go.transform().localRotationZ * kPi / 180.0f;
            const float cs = std::cos(rad), sn = std::sin(rad);
            const Affine local{cs * place.scale.x, sn * place.scale.x, -sn * place.scale.y,
                               cs * place.scale.y, place.offset.x,     place.offset.y};
            v.m = parent.m.then(local);
            if (canvas) v.sorting = canvas->sortingOrder;
        }
        if (group) v.alpha = group->ignoreParentGroups ? group->alpha : v.alpha * group->alpha;

        for (auto& c : go.components()) {
            if (!c->enabled()) continue;
            switch (roleOf(*c)) {
                case Role::Image:
                    if (v.ui) drawImage(go, static_cast<const Image&>(*c), v);
                    break;
                case Role::Text:
                    if (v.ui) drawText(go, static_cast<const Text&>(*c), v);
                    break;
                case Role::Sprite:
                    drawSprite(go, static_cast<const SpriteRenderer&>(*c));
                    break;
                case Role::Particles:
                    drawParticles(go, static_cast<const ParticleSystem&>(*c), v);
                    break;
                default:
                    break;
            }
        }
        if (v.ui) {
            // Children are clipped below a RectMask2D and below a scroll view's viewport, as touches are.
            if (scroll) v.pendingViewport = scroll->viewportObject();
            if (masks || v.pendingViewport == &go) {
                const Rect own = bounds(
                    v.m, {-go.rect().pivot.x * v.size.x, -go.rect().pivot.y * v.size.y, v.size.x, v.size.y});
                v.clip = v.clip ? intersect(*v.clip, own) : own;
            }
        }
        for (auto& ch : go.children()) visit(*ch, v);
    }
};

}  // namespace

std::shared_ptr<const Sprite> SceneDrawer::sprite(const std::string& name) {
    const double now = Time::unscaledTime();
    auto it = missing_.find(name);
    if (it != missing_.end() && now < it->second.retryAt) return nullptr;
    if (auto found = Resources::findSprite(name)) {
        if (it != missing_.end()) missing_.erase(it);
        return found;
    }
    if (it == missing_.end()) {
        Log::error("Sprite not found: " + name + " (drawn as a flat colour)");
        it = missing_.emplace(name, Missing{}).first;
    }
    it->second.retryAt = now + kMissingRetrySeconds;
    return nullptr;
}

namespace {

// The immediate-mode pass's buttons go over everything: a grey box with its label.
void appendGuiButtons(DrawList& out) {
    const float h = static_cast<float>(Screen::height());
    for (const Gui::Button& b : Gui::lastPass()) {
        const Rect r{b.rect.x, h - b.rect.y - b.rect.height, b.rect.width, b.rect.height};
        auto quad = [&r](DrawItem& item, Color color) {
            const Vec2 c[4] = {
                {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
            const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i : {0, 1, 2, 0, 2, 3}) item.vertices.push_back({c[i], uv[i], color});
        };
        DrawItem box;
        quad(box, {0.25f, 0.25f, 0.25f, 0.85f});
        out.items.push_back(std::move(box));
        if (b.label.empty()) continue;
        DrawItem text;
        text.source = DrawItem::Source::Text;
        text.text = b.label;
        text.textPixels = static_cast<int>(r.height * 0.6f);
        quad(text, {1, 1, 1, 1});
        out.items.push_back(std::move(text));
    }
}

}  // namespace

Rect DrawItem::bounds() const {
    if (vertices.empty()) return {};
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const auto& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SceneDrawer::build(Engine& engine, DrawList& out) {
    build({&engine.activeScene(), &engine.keptScene()}, out);
}

void SceneDrawer::build(const std::vector<const Scene*>& scenes, DrawList& out) {
    SceneDrawerWalk walk;
    walk.lookup = [this](const std::string& n) { return sprite(n); };
    walk.camera = Camera::main();
    out.background = walk.camera ? walk.camera->backgroundColor : Color{0, 0, 0, 1};
    for (const Scene* scene : scenes) {
        if (!scene) continue;
        for (auto& root : scene->roots()) walk.visit(*root, Visit{});
    }
    std::sort(walk.keys.begin(), walk.keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.sorting != b.sorting) return a.sorting < b.sorting;
        if (a.layer == 0 && a.z != b.z) return a.z > b.z;
        return a.order < b.order;
    });
    out.items.clear();
    out.items.reserve(walk.items.size());
    for (const Keyed& k : walk.keys) out.items.push_back(std::move(walk.items[k.index]));
    appendGuiButtons(out);
}

}  // namespace engine
