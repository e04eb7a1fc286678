// The draw list: where interface and world objects are drawn, in which order, clipped, dimmed and filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace {

using engine::DrawItem;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;

Rect boundsOf(const DrawItem& item) {
    return item.bounds();
}

// Adds up half the cross product of each triangle, without its sign so the winding does not
// matter. Overlapping triangles count twice and gaps count as nothing, which lets the tests prove
// that a shape is covered exactly once. The i + 2 form also copes with an empty list, where size()
// - 2 would wrap around.
float areaOf(const DrawItem& item) {
    float sum = 0;
    for (size_t i = 0; i + 2 < item.vertices.size(); i += 3) {
        const Vec2 a = item.vertices[i].position, b = item.vertices[i + 1].position,
                   c = item.vertices[i + 2].position;
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

void expectRectNear(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 0.01f) << what;
    EXPECT_NEAR(a.y, b.y, 0.01f) << what;
    EXPECT_NEAR(a.width, b.width, 0.01f) << what;
    EXPECT_NEAR(a.height, b.height, 0.01f) << what;
}

// A 768 x 1664 pixel screen: the canvas is 768 x 1664 units, one pixel per unit, and the camera
// (orthographic size 8.32) shows 100 pixels per world unit.
class DrawListTest : public ::testing::Test {
  protected:
    engine::Scene scene;
    GameObject* canvas = nullptr;
    // One drawer serves all the builds of a test, because it remembers between frames which
    // sprites were missing.
    engine::SceneDrawer drawer;
    engine::DrawList list;

    // Screen, time, resources and input are global, so each test starts by putting them into a
    // known state.
    void SetUp() override {
        engine::Screen::set(768, 1664, 420);
        engine::Time::reset();
        engine::Resources::clear();
        engine::InputSystem::reset();
        auto* cam = scene.createRoot("Main Camera");
        cam->transform().localPosition = {0, 0, -10};
        cam->addComponent<engine::Camera>()->orthographicSize = 8.32f;
        canvas = scene.createRoot("Canvas");
        canvas->addComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::Resources::clear();
        engine::Screen::reset();
        engine::Time::reset();
    }

    // Refills the list from the scene as it stands now. Pointers and references to items taken
    // before a build must not be used after it; look the item up again.
    const std::vector<DrawItem>& build() {
        drawer.build({&scene}, list);
        return list.items;
    }
    // A flat-coloured image (its sprite is not in any atlas) of `size` units centred at `pos`
    // (units from its parent's centre).
    GameObject* image(GameObject* parent, const std::string& name, Vec2 pos = {}, Vec2 size = {100, 100}) {
        auto* go = parent->createChild(name);
        go->rect().anchoredPosition = pos;
        go->rect().sizeDelta = size;
        go->addComponent<engine::Image>()->sprite = "Flat";
        return go;
    }
    // Gives the first item of the object in draw order, or null when it draws nothing. Objects
    // that make several items, such as particles and labels, need a loop over the list instead.
    const DrawItem* itemOf(const GameObject* go) {
        for (const auto& item : list.items)
            if (item.object == go) return &item;
        return nullptr;
    }
    // Names in draw order, back to front, with one entry per item rather than per object.
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (const auto& item : list.items) names.push_back(item.object->name());
        return names;
    }
};

TEST_F(DrawListTest, InterfaceImagesAreDrawnWhereTouchesFindThem) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 scale, parentScale;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {1, 1}, {1, 1}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {80, 40}, {1, 1}, {1, 1}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {-20, 60}, {1, 1}, {1, 1}},
        {"scaled about its pivot", {0.5f, 0}, {0.5f, 0}, {1, 0}, {30, 40}, {100, 100}, {2, 0.5f}, {1, 1}},
        {"inside a scaled parent", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1, 1}, {1.5f, 1.5f}},
    };
    // The parent covers x 274 to 574 and y 672 to 872 at scale 1. The stretched child is then 300
    // - 20 = 280 wide and 60 tall with its top 5 below the parent's, which gives (284, 807, 280,
    // 60).
    for (const Case& c : cases) {
        auto* parent = image(canvas, "Parent", {40, -60}, {300, 200});
        parent->transform().localScale = {c.parentScale.x, c.parentScale.y, 1};
        auto* go = image(parent, "Child");
        auto& r = go->rect();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.size;
        go->transform().localScale = {c.scale.x, c.scale.y, 1};
        build();
        const DrawItem* item = itemOf(go);
        ASSERT_TRUE(item) << c.what;
        // The layout's own answer is the yardstick, so drawing, layout and touch are held to the
        // same rectangle. The touch goes one pixel inside the lower edge, where a small offset
        // between them would already miss.
        const Rect expected = *engine::UiLayout::screenRect(*go);
        expectRectNear(boundsOf(*item), expected, c.what);
        EXPECT_EQ(
            engine::InputSystem::raycast(scene, {expected.x + expected.width / 2, expected.y + 1}).object, go)
            << c.what;
        // Takes this case's pair off the canvas, so the next case is not drawn or touched through
        // leftovers.
        canvas->detachChild(parent);
    }
}

TEST_F(DrawListTest, ARotatedPaneTurnsItsChildrenAboutItsPivot) {
    auto* pane = image(canvas, "Pane");
    pane->transform().localRotationZ = 90;
    auto* child = image(pane, "Child", {200, 0}, {40, 20});
    build();
    // Pane centre is the screen centre (384, 832); a quarter turn counter-clockwise puts the child
    // above it, lying on its side.
    expectRectNear(boundsOf(*itemOf(child)), {384 - 10, 832 + 200 - 20, 20, 40}, "child");
    // A square turned a quarter about its centre covers the same pixels as before.
    expectRectNear(boundsOf(*itemOf(pane)), {334, 782, 100, 100}, "pane");
}

TEST_F(DrawListTest, DrawOrderIsWorldFirstThenCanvasOrderThenSceneOrder) {
    auto* front = scene.createRoot("FrontCanvas");
    front->addComponent<engine::Canvas>()->sortingOrder = 5;
    // Within a canvas an object comes before its children and the children before the next
    // sibling: Board, Tile, Hud.
    image(front, "Dialog");
    auto* board = image(canvas, "Board");
    image(board, "Tile");
    image(canvas, "Hud");
    auto world = [&](const char* name, float z, int sortingOrder) {
        auto* go = scene.createRoot(name);
        go->transform().localPosition = {0, 0, z};
        auto* sr = go->addComponent<engine::SpriteRenderer>();
        sr->sprite = "Flat";
        sr->sortingOrder = sortingOrder;
    };
    // The camera looks from z -10, so Far at z 2 is drawn before Near at z -1. Overlay is the
    // farthest of the three, but its higher sorting order counts before depth and puts it last
    // among the world sprites. All three were made after the canvases and are still drawn before
    // them.
    world("Near", -1, 0);
    world("Far", 2, 0);
    world("Overlay", 5, 1);
    build();
    EXPECT_EQ(order(),
              (std::vector<std::string>{"Far", "Near", "Overlay", "Board", "Tile", "Hud", "Dialog"}));
    // What is drawn last at a point is what a touch there finds.
    EXPECT_EQ(engine::InputSystem::raycast(scene, {384, 832}).object->name(), "Dialog");
}

TEST_F(DrawListTest, MasksClipTheirChildrenAndPaneGroupsDimThem) {
    auto* viewport = image(canvas, "Viewport", {0, 0}, {200, 200});
    viewport->addComponent<engine::RectMask2D>();
    auto* wide = image(viewport, "Wide", {0, 0}, {400, 50});
    // Its left edge is at 384 + 300 - 25 = 659, beyond the mask's right edge at 484 but still on
    // the screen, so only the mask can remove it.
    auto* outside = image(viewport, "Outside", {300, 0}, {50, 50});

    auto* pane = image(canvas, "Pane", {0, 500});
    pane->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    auto* inner = image(pane, "Inner");
    inner->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    auto* own = image(inner, "Own");
    auto* ownGroup = own->addComponent<engine::CanvasGroup>();
    ownGroup->alpha = 0.8f;
    // Without this flag the group would be multiplied down to 0.5 * 0.5 * 0.8 = 0.2; with it the
    // image keeps its own 0.8.
    ownGroup->ignoreParentGroups = true;
    auto* hiddenPane = image(canvas, "HiddenPane", {0, -500});
    // Full transparency drops the item from the list altogether, just as an inactive object or a
    // disabled image does, so the back end never sees it.
    hiddenPane->addComponent<engine::CanvasGroup>()->alpha = 0;
    image(canvas, "Inactive")->setActive(false);
    image(canvas, "Disabled")->getComponent<engine::Image>()->setEnabled(false);
    build();

    ASSERT_TRUE(itemOf(wide));
    ASSERT_TRUE(itemOf(wide)->clip);
    expectRectNear(*itemOf(wide)->clip, {284, 732, 200, 200}, "clip of the wide child");
    EXPECT_FALSE(itemOf(viewport)->clip) << "a mask clips its children, not itself";
    EXPECT_FALSE(itemOf(outside)) << "wholly outside its mask";
    EXPECT_FLOAT_EQ(itemOf(pane)->vertices[0].color.a, 0.5f);
    // Nested groups multiply: 0.5 * 0.5 = 0.25. The result is already in the vertex colours, so
    // the back end needs to know nothing of groups.
    EXPECT_FLOAT_EQ(itemOf(inner)->vertices[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(itemOf(own)->vertices[0].color.a, 0.8f);
    // The images left out of this list made no item at all, rather than an invisible one.
    EXPECT_EQ(order(), (std::vector<std::string>{"Viewport", "Wide", "Pane", "Inner", "Own"}));
}

TEST_F(DrawListTest, FillAmountsShowTheirShareFromTheirOrigin) {
    using Method = engine::Image::FillMethod;
    // Origin 0 is the left or the bottom for straight fills and 1 the opposite side. Radial fills
    // run clockwise, with origins 0, 1 and 2 starting at the bottom, right and top: a quarter from
    // the bottom covers the lower-left quadrant, a quarter from the top the upper-right one.
    struct Case {
        Method method;
        int origin;
        float amount;
        Rect shown;  // in the 200 x 100 image's own 0..1 square
    } cases[] = {
        {Method::Horizontal, 0, 0.25f, {0, 0, 0.25f, 1}},
        {Method::Horizontal, 1, 0.25f, {0.75f, 0, 0.25f, 1}},
        {Method::Vertical, 0, 0.6f, {0, 0, 1, 0.6f}},
        {Method::Vertical, 1, 0.6f, {0, 0.4f, 1, 0.6f}},
        {Method::Radial360, 0, 0.25f, {0, 0, 0.5f, 0.5f}},
        {Method::Radial360, 2, 0.25f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {Method::Radial360, 0, 0.5f, {0, 0, 0.5f, 1}},
        {Method::Radial360, 1, 0.125f, {0.5f, 0, 0.5f, 0.5f}},
        {Method::Radial360, 3, 1, {0, 0, 1, 1}},
    };
    // Centred on the screen, this covers x 284 to 484 and y 782 to 882. A quarter filled from the
    // right is then x 434 to 484, an area of 5,000 pixels.
    auto* go = image(canvas, "Bar", {0, 0}, {200, 100});
    auto* img = go->getComponent<engine::Image>();
    img->type = engine::Image::Type::Filled;
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->setFillAmount(c.amount);
        build();
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                                 std::to_string(c.origin) + " amount " + std::to_string(c.amount);
        ASSERT_TRUE(itemOf(go)) << what;
        expectRectNear(
            boundsOf(*itemOf(go)),
            {284 + c.shown.x * 200, 782 + c.shown.y * 100, c.shown.width * 200, c.shown.height * 100}, what);
        // At whole eighths a pie of a rectangle covers exactly its share.
        EXPECT_NEAR(areaOf(*itemOf(go)), c.amount * 200 * 100, 0.5f) << what;
    }
    img->setFillAmount(0);
    build();
    EXPECT_FALSE(itemOf(go)) << "an empty fill draws nothing";

    // A progress bar fills from the left by its material's "Progress".
    img->type = engine::Image::Type::Simple;
    // The fill amount is still 0 from above, so this also shows that a simple image ignores it.
    // The material's 0.75 cuts the width from 200 to 150 pixels.
    img->material.setFloat("Progress", 0.75f);
    build();
    expectRectNear(boundsOf(*itemOf(go)), {284, 782, 150, 100}, "progress material");
}

TEST_F(DrawListTest, SpritesComeFromTheirAtlasRectAndAMissingOneIsAFlatColourLoggedOnce) {
    engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>(
        "Atlases/Theme", "theme.png",
        std::vector<engine::Sprite>{{"Tile", "", "", {10, 20, 30, 40}, {0.3f, 0.4f}, {0.5f, 0.5f}}}));
    auto* tile = image(canvas, "Tile");
    // A sprite is found by its atlas's name, a slash and its own name.
    tile->getComponent<engine::Image>()->sprite = "Atlases/Theme/Tile";
    auto* later = image(canvas, "Later", {0, 300});
    later->getComponent<engine::Image>()->sprite = "Atlases/Late/Star";
    later->getComponent<engine::Image>()->color = {1, 0, 0, 1};
    image(canvas, "Blank")->getComponent<engine::Image>()->sprite.clear();

    // The capture starts before the first build, since that is when the miss is logged. The two
    // further builds must add nothing, or a missing sprite would fill the log at every frame.
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) build();
    ASSERT_EQ(list.items.size(), 2u) << "an image without a sprite shows nothing";
    const DrawItem& textured = *itemOf(tile);
    EXPECT_EQ(textured.source, DrawItem::Source::Texture);
    EXPECT_EQ(textured.texture, "theme.png");
    // Texture coordinates are in texture pixels here, not 0 to 1. Taking the extremes over all
    // vertices keeps the check free of their order. The half-pixel inset stops linear filtering
    // from mixing in whatever lies next to the sprite in the atlas.
    float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
    for (const auto& v : textured.vertices) {
        u0 = std::min(u0, v.uv.x);
        u1 = std::max(u1, v.uv.x);
        v0 = std::min(v0, v.uv.y);
        v1 = std::max(v1, v.uv.y);
    }
    // The sprite's rect, half a pixel in from its edges.
    EXPECT_FLOAT_EQ(u0, 10.5f);
    EXPECT_FLOAT_EQ(u1, 39.5f);
    EXPECT_FLOAT_EQ(v0, 20.5f);
    EXPECT_FLOAT_EQ(v1, 59.5f);
    const DrawItem& flat = *itemOf(later);
    EXPECT_EQ(flat.source, DrawItem::Source::Flat);
    EXPECT_EQ(flat.vertices[0].color, (engine::Color{1, 0, 0, 1}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsError("Atlases/Late/Star"));

    // An atlas registered later (a skin loading) is picked up once the miss is looked at again.
    engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>(
        "Atlases/Late", "late.png",
        std::vector<engine::Sprite>{{"Star", "", "", {0, 0, 8, 8}, {0.08f, 0.08f}, {0.5f, 0.5f}}}));
    // A miss is remembered for this long before it is looked up again; the extra 0.1 takes the
    // clock clearly past the limit.
    engine::Time::advance(static_cast<float>(engine::SceneDrawer::kMissingRetrySeconds) + 0.1f);
    build();
    // The item is looked up afresh because the build above replaced the list that the earlier
    // references pointed into.
    EXPECT_EQ(itemOf(later)->source, DrawItem::Source::Texture);
    EXPECT_EQ(itemOf(later)->texture, "late.png");
    EXPECT_EQ(log.lines().size(), 1u);
}

// A sliced image keeps its sprite's borders at their size, so a pane's rounded corners stay round
// however it is stretched: each vertex's place across the rect goes with the sprite pixel it shows.
TEST_F(DrawListTest, ASlicedImageKeepsItsSpritesBordersAndStretchesOnlyTheMiddle) {
    // Take the narrow pane: its borders of 10 and 4 need 14 units and only 7 are there, so both
    // are halved to 5 and 2. The inner columns then meet at 5, showing sprite pixels 110 and 136,
    // and the middle has no width. In the 200 pixel case a border of 10 pixels takes 10 * 100 /
    // 200 = 5 units.
    struct Case {
        const char* what;
        Vec2 size;            // the image's rect, units (a pixel each here)
        float pixelsPerUnit;  // the sprite's
        bool sliced, border;  // the image's type, and whether the sprite has borders
        // Each vertex column and row: its place from the rect's corner (in the canvas's units) and the
        // sprite pixel it shows.
        std::vector<std::pair<float, float>> xs, ys;
        bool world = false;
    } cases[] = {
        // clang-format off
        {"wide pane", {300, 100}, 100, true, true,
         {{0, 100.5f}, {10, 110}, {296, 136}, {300, 139.5f}}, {{0, 200.5f}, {6, 206}, {80, 220}, {100, 239.5f}}},
        {"narrower than its two borders: both shrink alike", {7, 100}, 100, true, true,
         {{0, 100.5f}, {5, 110}, {5, 136}, {7, 139.5f}}, {{0, 200.5f}, {6, 206}, {80, 220}, {100, 239.5f}}},
        {"a sprite of 200 pixels a unit keeps half the units", {300, 100}, 200, true, true,
         {{0, 100.5f}, {5, 110}, {298, 136}, {300, 139.5f}}, {{0, 200.5f}, {3, 206}, {90, 220}, {100, 239.5f}}},
        {"on a world canvas a unit holds 100 pixels", {3, 1}, 100, true, true,
         {{0, 100.5f}, {0.1f, 110}, {2.96f, 136}, {3, 139.5f}}, {{0, 200.5f}, {0.06f, 206}, {0.8f, 220}, {1, 239.5f}},
         true},
        {"a simple image stretches the whole sprite", {300, 100}, 100, false, true,
         {{0, 100.5f}, {300, 139.5f}}, {{0, 200.5f}, {100, 239.5f}}},
        {"a sliced image of a sprite without borders does too", {300, 100}, 100, true, false,
         {{0, 100.5f}, {300, 139.5f}}, {{0, 200.5f}, {100, 239.5f}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case registers the same atlas name with a different sprite, so the previous one is
        // cleared first.
        engine::Resources::clear();
        // 40 x 40 pixels at (100, 200); borders left 10, bottom 6, right 4, top 20.
        engine::Sprite pane{"Pane", "", "", {100, 200, 40, 40}, {40 / c.pixelsPerUnit, 40 / c.pixelsPerUnit}};
        // A sprite left without borders has nothing to keep at its size, so a sliced image of it
        // must come out like a simple one.
        if (c.border) pane.border = {10, 6, 4, 20};
        engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>(
            "Atlases/Theme", "theme.png", std::vector<engine::Sprite>{pane}));
        canvas->getComponent<engine::Canvas>()->renderMode =
            c.world ? engine::Canvas::RenderMode::WorldSpace : engine::Canvas::RenderMode::ScreenSpace;
        auto* go = image(canvas, "Pane", {0, 0}, c.size);
        auto* img = go->getComponent<engine::Image>();
        img->sprite = "Atlases/Theme/Pane";
        img->type = c.sliced ? engine::Image::Type::Sliced : engine::Image::Type::Simple;
        build();
        const DrawItem* item = itemOf(go);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->source, DrawItem::Source::Texture);
        // The screen rect and how many screen pixels a canvas unit takes.
        const Rect r = item->bounds();
        // Measured from what was drawn, so that places can be compared in canvas units on both the
        // screen canvas and the world one.
        const float unit = r.width / c.size.x;
        if (!c.world) expectRectNear(r, *engine::UiLayout::screenRect(*go), "bounds");
        // A gap between the nine parts would make the sum too small and an overlap too large;
        // bounds alone would show neither.
        EXPECT_NEAR(areaOf(*item), r.width * r.height, 0.5f) << "the parts cover the rect once";
        std::vector<std::pair<float, float>> xs, ys;
        // Collects each distinct pair of place and sprite pixel once, since neighbouring parts
        // share their edges. Both values must match for a pair to count as seen: in the narrow
        // case two columns stand at the same place with different pixels, and both are expected.
        auto note = [](std::vector<std::pair<float, float>>& seen, float at, float uv) {
            for (const auto& [a, u] : seen)
                if (std::abs(a - at) < 0.01f && std::abs(u - uv) < 0.01f) return;
            seen.push_back({at, uv});
        };
        for (const auto& v : item->vertices) {
            note(xs, (v.position.x - r.x) / unit, v.uv.x);
            note(ys, (v.position.y - r.y) / unit, v.uv.y);
        }
        // Pairs sort by place and then by sprite pixel, which is how the tables above are written.
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        // The loops below index both lists together, so a difference in length has to end the test
        // here.
        ASSERT_EQ(xs.size(), c.xs.size());
        ASSERT_EQ(ys.size(), c.ys.size());
        for (size_t k = 0; k < xs.size(); ++k) {
            EXPECT_NEAR(xs[k].first, c.xs[k].first, 0.01f) << k;
            EXPECT_NEAR(xs[k].second, c.xs[k].second, 0.01f) << k;
        }
        for (size_t k = 0; k < ys.size(); ++k) {
            EXPECT_NEAR(ys[k].first, c.ys[k].first, 0.01f) << k;
            EXPECT_NEAR(ys[k].second, c.ys[k].second, 0.01f) << k;
        }
        canvas->detachChild(go);
    }
    canvas->getComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::ScreenSpace;
}

TEST_F(DrawListTest, WorldSpritesAndParticlesGoThroughTheMainCamera) {
    // The sprite is 200 x 100 pixels and 2 x 1 world units; its size in the world comes from the
    // units.
    engine::Resources::registerSprite(
        "Sprites/Plank", engine::Sprite{"Plank", "", "plank.png", {0, 0, 200, 100}, {2, 1}, {0.5f, 0.5f}});
    auto* plank = scene.createRoot("Plank");
    plank->transform().localPosition = {1, 2, 0};
    plank->transform().localRotationZ = 90;
    auto* sr = plank->addComponent<engine::SpriteRenderer>();
    sr->sprite = "Sprites/Plank";
    sr->flipX = true;

    auto* burst = scene.createRoot("Burst");
    burst->transform().localPosition = {-2, -1, 0};
    auto* ps = burst->addComponent<engine::ParticleSystem>();
    ps->stop(true);  // it began playing on waking; only the burst below is wanted
    // Equal limits leave nothing to chance, so each particle is exactly half a unit, or 50 pixels,
    // across.
    ps->setStartSize(0.5f, 0.5f);
    ps->setStartColor({1, 1, 0, 1});
    // White fading to clear over the lifetime. One second into a life of two the alpha is 0.5, and
    // it multiplies the start colour, so green stays at 1.
    ps->setColorOverLifetime({{{1, 1, 1, 1}, 0}, {{1, 1, 1, 0}, 1}});
    ps->startLifetime = 2;
    ps->emit(3);
    ps->update(1);  // half-way through their lives
    build();

    // A 2 x 1 unit plank at (1, 2) turned a quarter: 100 x 200 pixels centred at (484, 1032).
    expectRectNear(boundsOf(*itemOf(plank)), {434, 932, 100, 200}, "plank");
    // Flipped: the texture's left edge is at the sprite's right.
    const auto& v = itemOf(plank)->vertices;
    EXPECT_GT(v[0].uv.x, v[1].uv.x);

    // Every particle is an item of its own under the same object, so they are counted here instead
    // of being fetched with itemOf.
    int particles = 0;
    for (const auto& item : list.items) {
        if (item.object != burst) continue;
        ++particles;
        expectRectNear(boundsOf(item), {384 - 200 - 25, 832 - 100 - 25, 50, 50}, "particle");
        EXPECT_NEAR(item.vertices[0].color.a, 0.5f, 1e-4f);
        EXPECT_EQ(item.vertices[0].color.g, 1);
    }
    EXPECT_EQ(particles, 3);
}

TEST_F(DrawListTest, AJigsawPieceCarriesItsPictureWindowMaskAndBorder) {
    // A 1,000-pixel picture drawn 9.5 units wide, windowed to cell (2, 1) of a 4 x 4 board.
    engine::Resources::registerSprite(
        "Sprites/Pic", engine::Sprite{"Pic", "", "pic.jpg", {0, 0, 1000, 1000}, {10, 10}, {0.5f, 0.5f}});
    engine::Resources::registerSprite(
        "PuzzlePieces/00",
        engine::Sprite{"00", "", "mask00.png", {0, 0, 256, 256}, {2.56f, 2.56f}, {0.5f, 0.5f}});
    engine::Resources::registerSprite(
        "PuzzlePieces/06",
        engine::Sprite{"06", "", "mask06.png", {0, 0, 256, 256}, {2.56f, 2.56f}, {0.5f, 0.5f}});
    auto* piece = scene.createRoot("21");
    // As shares of the picture, a is one cell, w the window around it and b what the window adds
    // on each side: 0.25, 0.42735 and about 0.0887. In x the window therefore starts at 0.25 -
    // 0.0887 = 0.1613, or 161.3 pixels, and is 427.35 wide; in y it starts at 661.3.
    const float a = 0.25f, w = 1.7094f * a, b = (w - a) / 2;
    piece->transform().localScale = {1.7094f / 4, 1.7094f / 4, 1};
    auto* sr = piece->addComponent<engine::SpriteRenderer>();
    sr->sprite = "Sprites/Pic";
    // This size takes the place of the sprite's own 10 x 10 units. The object's scale then shrinks
    // it to 9.5 * 1.7094 / 4 = 4.06 units, about 406 pixels.
    sr->size = {9.5f, 9.5f};
    sr->material.setVector("_Scale", {w, w, 0, 0});
    sr->material.setVector("_Offset", {a * 1 - b, a * 3 - b, 0, 0});
    // The material names the mask as a sprite, while the draw item carries the texture file behind
    // it, here mask06.png.
    sr->material.setTexture("_Cutter", "PuzzlePieces/06");
    // The turn is handed on as a number for the back end; it does not move the picture window.
    sr->material.setFloat("_Rotation", -90);
    sr->material.setFloat("_Border", 1);
    auto* plain = scene.createRoot("Plain");
    auto* psr = plain->addComponent<engine::SpriteRenderer>();
    psr->sprite = "Sprites/Pic";
    psr->material.setTexture("_Cutter", "PuzzlePieces/7E");  // no such mask
    engine::LogCapture log;
    build();

    const DrawItem* item = itemOf(piece);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->piece);
    EXPECT_EQ(item->texture, "pic.jpg");
    EXPECT_EQ(item->piece->cutter, "mask06.png");
    EXPECT_FLOAT_EQ(item->piece->rotation, -90);
    EXPECT_FLOAT_EQ(item->piece->border, 1);
    // The window, in the picture's pixels from its lower-left: 1.7094 cells wide round the cell.
    EXPECT_NEAR(item->piece->window.x, 1000 * (a - b), 0.01f);
    EXPECT_NEAR(item->piece->window.y, 1000 * (3 * a - b), 0.01f);
    EXPECT_NEAR(item->piece->window.width, 1000 * w, 0.01f);
    // Drawn 9.5 x 1.7094 / 4 units wide, at 100 pixels a unit; the piece is cut by the back end, so
    // its vertices span its own picture from 0 to 1.
    EXPECT_NEAR(boundsOf(*item).width, 950 * 1.7094f / 4, 0.01f);
    for (const auto& v : item->vertices) {
        EXPECT_TRUE(v.uv.x == 0 || v.uv.x == 1);
        EXPECT_TRUE(v.uv.y == 0 || v.uv.y == 1);
    }
    // A mask the store does not hold cuts a plain square; no border asked, none drawn.
    ASSERT_TRUE(itemOf(plain) && itemOf(plain)->piece);
    EXPECT_EQ(itemOf(plain)->piece->cutter, "mask00.png");
    EXPECT_FLOAT_EQ(itemOf(plain)->piece->border, 0);
}

TEST_F(DrawListTest, LabelsAreOneItemPerLineAtTheirAlignment) {
    auto* go = canvas->createChild("Label");
    go->rect().sizeDelta = {400, 200};
    auto* label = go->addComponent<engine::Text>();
    label->text = "AB\nCDEF";
    label->fontSize = 50;
    label->alignment = engine::Text::Alignment::TopRight;
    // An outline above zero makes every line produce two items, one for the outline and one for
    // the face, so two lines give four.
    label->outlineWidth = 0.2f;
    label->outlineColor = {0, 0, 0, 1};
    label->color = {1, 1, 1, 0.5f};
    label->faceColor = {1, 0, 0, 1};
    go->transform().localScale = {2, 2, 1};
    build();

    std::vector<const DrawItem*> faces, outlines;
    // Only outline items have a width above zero, which is what sorts the two kinds apart. The
    // pointers stay good because nothing is built again in this test.
    for (const auto& item : list.items) (item.outlinePixels > 0 ? outlines : faces).push_back(&item);
    ASSERT_EQ(faces.size(), 2u);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(faces[0]->text, "AB");
    EXPECT_EQ(faces[1]->text, "CDEF");
    EXPECT_EQ(faces[0]->textPixels, 100) << "50 units at two pixels per unit";
    // Both pointers lead into the same vector, so the lower address is the item drawn earlier.
    EXPECT_LT(outlines[0], faces[0]) << "the outline goes under its face";
    // The face colour and the label's colour are multiplied: (1, 0, 0, 1) by (1, 1, 1, 0.5) gives
    // half-transparent red.
    EXPECT_EQ(faces[0]->vertices[0].color, (engine::Color{1, 0, 0, 0.5f}));
    // Headless glyphs are 0.55 x size wide and lines 1.2 x size tall: "AB" is 55 x 60 units,
    // right-aligned at the top of a 400 x 200 rect centred on the screen and doubled.
    const Rect rect = *engine::UiLayout::screenRect(*go);
    expectRectNear(boundsOf(*faces[0]), {rect.x + rect.width - 110, rect.y + rect.height - 120, 110, 120},
                   "AB");
    // Four glyphs of 27.5 units doubled are 220 pixels wide. The line keeps the same right edge as
    // the first and lies one line height of 120 pixels lower, so its bottom is 240 below the
    // rect's top.
    expectRectNear(boundsOf(*faces[1]), {rect.x + rect.width - 220, rect.y + rect.height - 240, 220, 120},
                   "CDEF");
}

}  // namespace

namespace {

TEST_F(DrawListTest, ASpriteShownInsideAMaskIsClippedToItAndHiddenWithoutOne) {
    auto* piece = scene.createRoot("Piece");
    auto* sr = piece->addComponent<engine::SpriteRenderer>();
    sr->sprite = "Flat";
    sr->size = {4, 4};
    sr->maskInteraction = engine::SpriteRenderer::MaskInteraction::VisibleInsideMask;
    auto* plain = scene.createRoot("Plain");
    auto* psr = plain->addComponent<engine::SpriteRenderer>();
    psr->sprite = "Flat";
    psr->size = {4, 4};
    // No mask enabled: the masked sprite is not drawn, the plain one is, unclipped.
    build();
    // A sprite that asks to be seen inside a mask has no window at all when there is none, so it
    // makes no item rather than being drawn whole.
    EXPECT_EQ(itemOf(piece), nullptr);
    ASSERT_NE(itemOf(plain), nullptr);
    EXPECT_FALSE(itemOf(plain)->clip);
    // A 2 x 1 mask at (1, 1), scaled by 2: 400 x 200 pixels around the screen point of (1, 1).
    auto* mask = scene.createRoot("Mask");
    mask->transform().localPosition = {1, 1, 0};
    mask->transform().localScale = {2, 2, 1};
    mask->addComponent<engine::SpriteMask>()->size = {2, 1};
    build();
    ASSERT_NE(itemOf(piece), nullptr);
    ASSERT_TRUE(itemOf(piece)->clip);
    // The clip is the mask's full rectangle, not its overlap with the sprite: it runs to x 684
    // although the sprite ends at 584. Cutting one against the other is left to whoever draws the
    // item.
    expectRectNear(*itemOf(piece)->clip, Rect{384 + 100 - 200, 832 + 100 - 100, 400, 200}, "mask window");
    EXPECT_FALSE(itemOf(plain)->clip);
    // The masks are looked up anew at each build, so switching this one off hides the sprite again
    // instead of leaving it with its last clip.
    mask->setActive(false);
    build();
    EXPECT_EQ(itemOf(piece), nullptr);
}

}  // namespace
