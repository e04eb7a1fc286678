// Touch dispatch to the topmost touchable object, and the raycasts behind it.
#include "platform/InputSystem.h"

#include <algorithm>
#include <map>
#include <optional>
#include <typeindex>
#include <unordered_map>

#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace engine {
namespace {

// What a component means to touch dispatch. Worked out once per component type, since a walk
// over a full interface meets every component of every object.
enum class Role { Other, Canvas, Group, Scroll, Mask, Graphic, Collider };

// The role depends on the dynamic type alone, which is why one cached answer serves every
// instance. The first matching test wins, so their order decides for a type that fits several
// roles.
Role roleOf(const Component& c) {
    static std::unordered_map<std::type_index, Role> cache;
    const std::type_index key(typeid(c));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Role r = Role::Other;
    if (dynamic_cast<const Canvas*>(&c)) {
        r = Role::Canvas;
    } else if (dynamic_cast<const CanvasGroup*>(&c)) {
        r = Role::Group;
    } else if (dynamic_cast<const ScrollView*>(&c)) {
        r = Role::Scroll;
    } else if (dynamic_cast<const RectMask2D*>(&c)) {
        r = Role::Mask;
    } else if (dynamic_cast<const Graphic*>(&c)) {
        r = Role::Graphic;
    } else if (dynamic_cast<const Collider2D*>(&c)) {
        r = Role::Collider;
    }
    cache.emplace(key, r);
    return r;
}

// One object under the point. sorting is compared only between interface hits and z only between
// world hits.
struct Candidate {
    GameObject* object;
    bool ui;
    int sorting;  // canvas order (interface)
    float z;      // world depth (world objects)
    // Position in the walk, parents before children; a larger number lies on top when the rest
    // ties.
    size_t order;
};

// State handed down the tree. Each object changes its own copy, so its clip, group and canvas
// settings reach its descendants but not its siblings.
struct Visit {
    bool underCanvas = false;
    UiTransform transform;
    Vec2 size;  // the object's size in canvas units
    std::optional<Rect> clip;
    bool blocks = true;
    int sorting = 0;
    // Viewport of the nearest scroll view above, kept until the walk reaches that object and
    // starts clipping there.
    const GameObject* pendingViewport = nullptr;
};

struct Walker {
    Vec2 screen;
    // Stays empty without a main camera, and then no collider can be hit.
    std::optional<Vec2> world;
    std::vector<Candidate> hits;
    size_t order = 0;

    // An empty a means no clipping yet. Spans 0 to 100 and 80 to 200 leave 80 with width 20; spans
    // 0 to 50 and 80 to 200 would give -30, which is held at 0.
    static std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
        if (!a) return b;
        const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
        const float x1 = std::min(a->x + a->width, b.x + b.width),
                    y1 = std::min(a->y + a->height, b.y + b.height);
        return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    void visit(GameObject& go, const Visit& parent) {
        // Returning here leaves out the whole subtree, so children need no check of their parents.
        if (!go.activeSelf()) return;
        Visit v = parent;
        const size_t myOrder = order++;
        Canvas* canvas = nullptr;
        CanvasGroup* group = nullptr;
        ScrollView* scroll = nullptr;
        bool masks = false;
        Graphic* graphic = nullptr;
        Collider2D* collider = nullptr;
        for (auto& c : go.components()) {
            switch (roleOf(*c)) {
                case Role::Canvas:
                    canvas = canvas ? canvas : static_cast<Canvas*>(c.get());
                    break;
                case Role::Group:
                    group = group ? group : static_cast<CanvasGroup*>(c.get());
                    break;
                case Role::Scroll:
                    scroll = scroll ? scroll : dynamic_cast<ScrollView*>(c.get());
                    break;
                case Role::Mask:
                    masks = masks || c->enabled();
                    break;
                case Role::Graphic: {
                    auto* g = static_cast<Graphic*>(c.get());
                    // Graphics that are disabled or not raycast targets are passed over, so a
                    // later one on the same object can still make it touchable.
                    if (!graphic && g->enabled() && g->raycastTarget) graphic = g;
                    break;
                }
                case Role::Collider: {
                    auto* col = static_cast<Collider2D*>(c.get());
                    if (!collider && col->enabled()) collider = col;
                    break;
                }
                case Role::Other:
                    break;
            }
        }
        // A disabled canvas counts as absent: an object already under another canvas is still laid
        // out by that one.
        if (canvas && !canvas->enabled()) canvas = nullptr;
        // An outermost canvas starts afresh, with its own transform, no clip and blocking on. A
        // nested one takes the other branch, keeping the inherited layout and clip and changing
        // only the sorting.
        if (canvas && !parent.underCanvas) {
            v.underCanvas = true;
            v.transform = canvas->rootTransform();
            v.size = go.rect().sizeDelta;
            v.sorting = canvas->sortingOrder;
            v.clip.reset();
            v.blocks = true;
        } else if (parent.underCanvas) {
            const auto& r = go.rect();
            // The size is the anchored share of the parent plus sizeDelta: anchors 0 and 1 in a
            // parent 800 wide with sizeDelta -20 give 780, while equal anchors give sizeDelta
            // itself.
            v.size = {(r.anchorMax.x - r.anchorMin.x) * parent.size.x + r.sizeDelta.x,
                      (r.anchorMax.y - r.anchorMin.y) * parent.size.y + r.sizeDelta.y};
            // The parent's rect is measured from its own pivot: width 200 with pivot 0.5 starts at
            // x -100.
            const Rect parentRect{-go.parent()->rect().pivot.x * parent.size.x,
                                  -go.parent()->rect().pivot.y * parent.size.y, parent.size.x, parent.size.y};
            v.transform = UiLayout::childTransform(go, parentRect, parent.transform);
            if (canvas) v.sorting = canvas->sortingOrder;
        }
        // Blocking turned off above stays off further down unless a group ignores its parents.
        if (group && group->enabled()) {
            v.blocks =
                group->ignoreParentGroups ? group->blocksRaycasts : (v.blocks && group->blocksRaycasts);
        }
        Rect screenRect{};
        if (v.underCanvas) {
            const Vec2 p = go.rect().pivot;
            screenRect = v.transform.apply(Rect{-p.x * v.size.x, -p.y * v.size.y, v.size.x, v.size.y});
            // Tested against the inherited clip, before this object adds its own, so a mask or
            // viewport does not clip its own graphic.
            if (graphic && v.blocks && screenRect.contains(screen) && (!v.clip || v.clip->contains(screen)))
                hits.push_back({&go, true, v.sorting, 0, myOrder});
            // Clipping applies below a RectMask2D and below a scroll view's viewport.
            if (scroll) v.pendingViewport = scroll->viewportObject();
            // Comes after pendingViewport is set, so a scroll view that is its own viewport clips
            // its children too.
            if (masks || v.pendingViewport == &go) v.clip = intersect(v.clip, screenRect);
        } else if (collider && world && collider->overlapPoint(*world)) {
            hits.push_back({&go, false, 0, go.worldPosition().z, myOrder});
        }
        // Children are visited even when this object was missed, since they may reach outside its
        // rect.
        for (auto& ch : go.children()) visit(*ch, v);
    }
};

// Walks every root with one shared counter, then sorts the hits topmost first; the other raycasts
// read this list.
std::vector<Candidate> collect(Scene& scene, Vec2 screen) {
    Walker w;
    w.screen = screen;
    if (Camera* cam = Camera::main()) w.world = cam->screenToWorld({screen.x, screen.y, 0}).xy();
    for (auto& root : scene.roots()) w.visit(*root, Visit{});
    std::stable_sort(w.hits.begin(), w.hits.end(), [](const Candidate& a, const Candidate& b) {
        if (a.ui != b.ui) return a.ui;
        if (a.ui) {
            if (a.sorting != b.sorting) return a.sorting > b.sorting;
        } else if (a.z != b.z) {
            return a.z < b.z;
        }
        // No two hits share an order value, so this settles every remaining tie.
        return a.order > b.order;
    });
    return w.hits;
}

// Climbs past handlers that don't want drags. For a button inside a scroll view handlerFor() gives
// the button and this gives the scroll view; for a slider that wants drags both give the slider.
PointerHandler* dragHandlerFor(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent()) {
        for (auto& c : g->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->isActiveAndEnabled() && h->wantsDrag()) return h;
        }
    }
    return nullptr;
}

// A handler that is not a component has no enabled state and counts as live. So does null, which
// callers must rule out themselves.
bool handlerLive(PointerHandler* h) {
    auto* c = dynamic_cast<Component*>(h);
    return !c || c->isActiveAndEnabled();
}

// A finger between its down and its lift.
struct Press {
    PointerHandler* handler = nullptr;  // got the down; gets up and maybe click
    PointerHandler* drag = nullptr;     // scrolls or slides while the finger moves
    Vec2 pressPosition;
    // Set once the drag has started, after which the threshold is no longer tested.
    bool dragging = false;
};

// Keyed by finger id; an entry lives from Began until the lift, or until the finger vanishes.
std::map<int, Press>& presses() {
    static std::map<int, Press> m;
    return m;
}

// The handler being released, and whether it went away during its own up call.
const PointerHandler* releasing = nullptr;
bool releasingGone = false;

// Callers take the press out of the map first, so forget() can't clear this copy's handler.
// releasing and releasingGone tell instead whether h was destroyed inside its own up call.
void release(Scene& scene, const Press& p, const PointerEvent& e, bool mayClick) {
    PointerHandler* h = p.handler;
    if (!h) return;
    releasing = h;
    releasingGone = false;
    h->onPointerUp(e);
    releasing = nullptr;
    // When the up call destroyed the handler, h points to nothing and must not be used again.
    if (!mayClick || releasingGone) return;
    // Cast again after the up call, which may have changed the scene. Handlers are compared rather
    // than objects, so pressing a button's label and lifting on its background still clicks.
    RaycastHit now = InputSystem::raycast(scene, e.position);
    if (InputSystem::handlerFor(now.object) == h && handlerLive(h)) h->onPointerClick(e);
}

}  // namespace

// Runs for every handler destroyed, which keeps the raw pointers in the presses from outliving it.
PointerHandler::~PointerHandler() {
    InputSystem::forget(this);
}

std::vector<RaycastHit> InputSystem::raycastAll(Scene& scene, Vec2 screen) {
    std::vector<RaycastHit> out;
    for (auto& c : collect(scene, screen)) out.push_back({c.object, c.ui});
    return out;
}

RaycastHit InputSystem::raycast(Scene& scene, Vec2 screen) {
    auto all = collect(scene, screen);
    if (all.empty()) return {};
    return {all.front().object, all.front().ui};
}

std::optional<Vec2> InputSystem::screenPointOf(const GameObject& go) {
    // A rect at x 100 with width 40 gives 120.
    if (auto r = UiLayout::screenRect(go)) return Vec2{r->x + r->width * 0.5f, r->y + r->height * 0.5f};
    if (Camera* cam = Camera::main()) return cam->worldToScreen(go.worldPosition()).xy();
    return std::nullopt;
}

// The climb lets a touch on a child graphic reach the handler on its parent. A null hit gives
// nullptr.
PointerHandler* InputSystem::handlerFor(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent()) {
        for (auto& c : g->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->isActiveAndEnabled()) return h;
        }
    }
    return nullptr;
}

void InputSystem::dispatch(Scene& scene) {
    auto& map = presses();
    // Held by value, so a handler that changes Input during its call doesn't disturb the loops
    // below.
    const auto pointers = Input::pointers();
    // Fingers that vanished without an end (input reset, lost focus) are let go without a click.
    for (auto it = map.begin(); it != map.end();) {
        // Ended and Canceled pointers are still listed in their last frame, so ordinary lifts
        // don't come this way.
        const bool present = std::any_of(pointers.begin(), pointers.end(),
                                         [&](const Touch& t) { return t.fingerId == it->first; });
        if (present) {
            ++it;
            continue;
        }
        Press p = it->second;
        it = map.erase(it);
        release(scene, p, PointerEvent{}, false);
    }
    for (const Touch& t : pointers) {
        PointerEvent e{t.fingerId, t.position, t.deltaPosition, t.position};
        auto it = map.find(t.fingerId);
        if (it != map.end()) e.pressPosition = it->second.pressPosition;
        switch (t.phase) {
            case TouchPhase::Began: {
                // A finger lifted and put down again within one frame shows only the new Began, so
                // the old press is let go here without a click.
                if (it != map.end()) {
                    Press old = it->second;
                    map.erase(it);
                    release(scene, old, e, false);
                }
                RaycastHit hit = raycast(scene, t.position);
                Press p{handlerFor(hit.object), dragHandlerFor(hit.object), t.position, false};
                // Stored before the down call, so that forget() finds the entry if that call
                // destroys a handler.
                map[t.fingerId] = p;
                if (p.handler) p.handler->onPointerDown(e);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                // A resting finger sends nothing, and neither does one whose press was never
                // recorded.
                if (it == map.end() || t.phase == TouchPhase::Stationary) break;
                Press& p = it->second;
                if (!p.drag) break;
                if (!p.dragging) {
                    // A slider drags from the first move; a scroll view takes a touch from a button
                    // below it only once the finger has really moved.
                    if (p.drag != p.handler && (t.position - p.pressPosition).length() <= dragThreshold)
                        break;
                    p.dragging = true;
                    if (p.handler && p.handler != p.drag) {
                        PointerHandler* lost = p.handler;
                        // Cleared before the up call, so the later lift finds no handler and the
                        // button gets neither a second up nor a click.
                        p.handler = nullptr;
                        lost->onPointerUp(e);
                    }
                }
                // p refers to the map entry, so a drag handler destroyed during the up call above
                // shows here as null.
                if (p.drag && handlerLive(p.drag)) p.drag->onPointerDrag(e);
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                if (it == map.end()) break;
                Press p = it->second;
                map.erase(it);
                // A canceled touch still gets its up call but can't click.
                release(scene, p, e, t.phase == TouchPhase::Ended);
                break;
            }
        }
    }
}

// Presses are dropped silently: their handlers get no up call.
void InputSystem::reset() {
    presses().clear();
}

// Compares addresses only, since the handler is already being destroyed. The entries stay with
// null pointers, so the finger is still tracked but its moves and lift no longer reach that
// handler.
void InputSystem::forget(const PointerHandler* h) {
    if (h == releasing) releasingGone = true;
    for (auto& [id, p] : presses()) {
        if (p.handler == h) p.handler = nullptr;
        if (p.drag == h) p.drag = nullptr;
    }
}

}  // namespace engine
