// Interface layout math: canvas fitting, object rects on screen and pane groups.
#include "platform/UiLayout.h"

#include <algorithm>
#include <vector>

#include "platform/Camera.h"
#include "platform/ComponentFields.h"

namespace engine {

// Turns anchors, pivots and scales into pixel rects. A canvas supplies the first transform, from
// the screen size or through the main camera; screenTransform then walks down from it, one
// childTransform per level, and screenRect applies the result to the object's localRect. Sizes are
// worked out from the parents on each call and not cached, so a changed rect shows in the next
// query.
Rect UiTransform::apply(const Rect& r) const {
    const Vec2 a = apply(Vec2{r.x, r.y});
    const Vec2 b = apply(Vec2{r.x + r.width, r.y + r.height});
    // A negative scale swaps the corners, so they are sorted: scale -1 takes x 0..10 to 0..-10,
    // which becomes x -10, width 10.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool Canvas::readFields(ComponentFields& f) {
    std::string mode;
    f.get("renderMode", mode);
    if (mode == "worldSpace") {
        renderMode = RenderMode::WorldSpace;
    } else if (!mode.empty() && mode != "screenSpace") {
        f.fail("field 'renderMode' must be \"screenSpace\" or \"worldSpace\"");
    }
    f.get("referenceWidth", referenceWidth);
    f.get("matchScreen", matchScreen);
    f.get("sortingOrder", sortingOrder);
    if (referenceWidth <= 0) f.fail("field 'referenceWidth' must be above 0");
    return f.ok();
}

void Canvas::fitToScreen() {
    if (!matchScreen || renderMode != RenderMode::ScreenSpace || !gameObject() || referenceWidth <= 0) return;
    auto& r = gameObject()->rect();
    // On a 1080 x 1920 screen a width of 768 gives a height of 768 * 1920 / 1080, about 1365.
    r.sizeDelta = {referenceWidth, referenceWidth * static_cast<float>(Screen::height()) / Screen::width()};
}

float Canvas::scaleFactor() const {
    if (!gameObject()) return 1;
    if (renderMode == RenderMode::WorldSpace) return gameObject()->worldScale().x;
    const float w = gameObject()->rect().sizeDelta.x;
    // A 1536 pixel wide screen over a 768 unit canvas gives 2; a canvas without width falls back
    // to 1.
    return w > 0 ? static_cast<float>(Screen::width()) / w : 1;
}

UiTransform Canvas::rootTransform() const {
    if (!gameObject()) return {};
    const GameObject& go = *gameObject();
    if (renderMode == RenderMode::WorldSpace) {
        // Canvas units are the object's local units; the camera maps the world to pixels.
        const Camera* cam = Camera::main();
        const float ppu = cam ? cam->pixelsPerUnit() : 1;
        const Vec3 s = go.worldScale();
        const Vec3 origin = cam ? cam->worldToScreen(go.worldPosition()) : go.worldPosition();
        return {{s.x * ppu, s.y * ppu}, origin.xy()};
    }
    const float k = scaleFactor();
    const Vec2 size = go.rect().sizeDelta;
    const Vec2 pivot = go.rect().pivot;
    // The canvas rect is centred on the screen whatever its pivot.
    const Vec2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
    // The offset is where the pivot lands. With a 1536 pixel wide screen, size.x 768, k 2 and
    // pivot.x 0 it is 768 - 0.5 * 768 * 2 = 0, the left edge.
    return {{k, k}, {centre.x + (pivot.x - 0.5f) * size.x * k, centre.y + (pivot.y - 0.5f) * size.y * k}};
}

bool CanvasGroup::readFields(ComponentFields& f) {
    f.get("alpha", alpha);
    f.get("interactable", interactable);
    f.get("blocksRaycasts", blocksRaycasts);
    f.get("ignoreParentGroups", ignoreParentGroups);
    return f.ok();
}

namespace UiLayout {

Canvas* canvasOf(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parent()) {
        if (auto* c = g->getComponent<Canvas>(); c && c->enabled()) return c;
    }
    return nullptr;
}

// Recurses up to a parentless object or one with a Canvas, where sizeDelta is the full size. Below
// that, anchors 0..1 in a 768 wide parent with sizeDelta.x -20 give 748, while equal anchors give
// sizeDelta alone.
Vec2 size(const GameObject& go) {
    const auto& r = go.rect();
    const GameObject* parent = go.parent();
    if (!parent || go.getComponent<Canvas>()) return r.sizeDelta;
    const Vec2 ps = size(*parent);
    return {(r.anchorMax.x - r.anchorMin.x) * ps.x + r.sizeDelta.x,
            (r.anchorMax.y - r.anchorMin.y) * ps.y + r.sizeDelta.y};
}

Rect localRect(const GameObject& go) {
    const Vec2 s = size(go);
    const Vec2 p = go.rect().pivot;
    // A 200 x 100 object with pivot (0.5, 0) gets x -100, y 0.
    return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

UiTransform childTransform(const GameObject& child, const Rect& parentRect, const UiTransform& parent) {
    const auto& r = child.rect();
    const float ax0 = parentRect.x + r.anchorMin.x * parentRect.width;
    const float ax1 = parentRect.x + r.anchorMax.x * parentRect.width;
    const float ay0 = parentRect.y + r.anchorMin.y * parentRect.height;
    const float ay1 = parentRect.y + r.anchorMax.y * parentRect.height;
    const Vec3 lp = child.transform().localPosition;
    const Vec2 pivotAt{ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x + lp.x,
                       ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y + lp.y};
    const Vec3 ls = child.transform().localScale;
    // Scales multiply down the tree, but the pivot point is mapped by the parent's transform
    // alone, so an object's own scale does not move its pivot.
    return {{parent.scale.x * ls.x, parent.scale.y * ls.y}, parent.apply(pivotAt)};
}

std::optional<UiTransform> screenTransform(const GameObject& go) {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* g = &go; g; g = g->parent()) {
        chain.push_back(g);
        if (auto* c = g->getComponent<Canvas>(); c && c->enabled()) {
            canvas = c;
            break;
        }
    }
    if (!canvas) return std::nullopt;
    UiTransform t = canvas->rootTransform();
    // chain runs from the object up to the canvas, so the walk goes backwards: entry i is the
    // parent of entry i - 1. For the canvas object itself the loop does not run.
    for (size_t i = chain.size() - 1; i > 0; --i) t = childTransform(*chain[i - 1], localRect(*chain[i]), t);
    return t;
}

std::optional<Rect> screenRect(const GameObject& go) {
    auto t = screenTransform(go);
    if (!t) return std::nullopt;
    return t->apply(localRect(go));
}

GroupState groupState(const GameObject& go) {
    GroupState s;
    for (const GameObject* g = &go; g; g = g->parent()) {
        auto* cg = g->getComponent<CanvasGroup>();
        if (!cg || !cg->enabled()) continue;
        s.alpha *= cg->alpha;
        s.interactable = s.interactable && cg->interactable;
        s.blocksRaycasts = s.blocksRaycasts && cg->blocksRaycasts;
        // The group that sets this flag still counts itself; only those above it are left out.
        if (cg->ignoreParentGroups) break;
    }
    return s;
}

Vec2 offsetMin(const GameObject& go) {
    const auto& r = go.rect();
    return {r.anchoredPosition.x - r.sizeDelta.x * r.pivot.x,
            r.anchoredPosition.y - r.sizeDelta.y * r.pivot.y};
}

Vec2 offsetMax(const GameObject& go) {
    const auto& r = go.rect();
    return {r.anchoredPosition.x + r.sizeDelta.x * (1 - r.pivot.x),
            r.anchoredPosition.y + r.sizeDelta.y * (1 - r.pivot.y)};
}

// Moves the lower-left corner and leaves the upper-right where it is. With sizeDelta.x 100,
// pivot.x 0.5 and position 0, going from -50 to -40 gives size 90 and position 5, so the right
// offset stays 5 + 45 = 50.
void setOffsetMin(GameObject& go, Vec2 value) {
    auto& r = go.rect();
    const Vec2 d = value - offsetMin(go);
    r.sizeDelta = r.sizeDelta - d;
    r.anchoredPosition = r.anchoredPosition + Vec2{d.x * (1 - r.pivot.x), d.y * (1 - r.pivot.y)};
}

// The mirror of setOffsetMin: the growth is shared out by the pivot so that the lower-left corner
// stays put.
void setOffsetMax(GameObject& go, Vec2 value) {
    auto& r = go.rect();
    const Vec2 d = value - offsetMax(go);
    r.sizeDelta = r.sizeDelta + d;
    r.anchoredPosition = r.anchoredPosition + Vec2{d.x * r.pivot.x, d.y * r.pivot.y};
}

}  // namespace UiLayout
}  // namespace engine
