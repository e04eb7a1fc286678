// Screen-to-world mapping of the orthographic camera, the interface canvas, and collider point tests.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"

namespace {

using engine::Vec2;
using engine::Vec3;

class CameraFixture : public ::testing::Test {
  protected:
    // The scene has to be declared first, because the two members below are initialised from it in
    // declaration order.
    engine::Scene scene;
    engine::GameObject* camObj = scene.createRoot("Main Camera");
    engine::Camera* cam = camObj->addComponent<engine::Camera>();
    // The screen size is global state, so it is put back for the tests that run afterwards.
    void TearDown() override { engine::Screen::reset(); }
};

TEST_F(CameraFixture, ScreenAndWorldRoundTripOnPhoneAndTablet) {
    struct Case {
        const char* device;
        int w, h;
    } cases[] = {{"phone", 1080, 2340}, {"tablet", 1536, 2048}, {"landscape", 2340, 1080}};
    // The camera is off the origin, so a mapping that forgot its position would fail.
    camObj->transform().localPosition = {1.5f, -2, -10};
    for (const auto& c : cases) {
        engine::Screen::set(c.w, c.h, 400);
        // The camera fit of the game: 10 world units across whatever the screen.
        cam->orthographicSize = 10.0f / c.w * 0.5f * c.h;
        // The z given is the distance in front of the camera, so -10 + 10 lands on world z 0. On
        // the phone the size is 10 / 1080 * 0.5 * 2340 = 10.83, half the visible height; half the
        // width is then 5, and x runs from -3.5 to 6.5.
        const Vec3 left = cam->screenToWorld({0, 0, 10});
        const Vec3 right = cam->screenToWorld({static_cast<float>(c.w), static_cast<float>(c.h), 10});
        EXPECT_NEAR(right.x - left.x, 10, 1e-4f) << c.device;
        EXPECT_NEAR(left.x, 1.5f - 5, 1e-4f) << c.device;
        EXPECT_NEAR(left.z, 0, 1e-6f) << c.device;  // 10 in front of the camera is the board plane
        // Both extreme corners and a point inside must come back to within a hundredth of a pixel.
        for (Vec2 p :
             {Vec2{0, 0}, Vec2{123.5f, 987}, Vec2{static_cast<float>(c.w), static_cast<float>(c.h)}}) {
            const Vec3 back = cam->worldToScreen(cam->screenToWorld({p.x, p.y, 10}));
            EXPECT_NEAR(back.x, p.x, 1e-2f) << c.device;
            EXPECT_NEAR(back.y, p.y, 1e-2f) << c.device;
        }
    }
}

TEST_F(CameraFixture, MainCameraIsTheEnabledOneMarkedMain) {
    auto* effects = scene.createRoot("EffectsCamera")->addComponent<engine::Camera>();
    // Both cameras are enabled at this point, so only this flag decides between them.
    effects->isMain = false;
    EXPECT_EQ(engine::Camera::main(), cam);
    // With the marked camera's object inactive, main() falls back to an enabled camera that is not
    // marked. Disabling that one as well leaves null, which callers have to expect.
    camObj->setActive(false);
    EXPECT_EQ(engine::Camera::main(), effects);  // the only camera left
    effects->setEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

TEST_F(CameraFixture, CanvasFollowsTheScreenShapeAndMapsAnchorsToPixels) {
    engine::Screen::set(1536, 2048, 264);
    auto* canvasObj = scene.createRoot("Canvas");
    auto* canvas = canvasObj->addComponent<engine::Canvas>();
    // The canvas stays 768 units wide and takes its height from the screen's shape: 768 * 2048 /
    // 1536 = 1024 units. Its scale is 1536 / 768 = 2 pixels per unit.
    EXPECT_FLOAT_EQ(canvasObj->rect().sizeDelta.y, 768.0f * 2048 / 1536);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    // A 86 x 86 button anchored to the top-right corner, 20 units in from each edge.
    auto* button = canvasObj->createChild("PrefsButton");
    button->rect().anchorMin = button->rect().anchorMax = {1, 1};
    button->rect().pivot = {1, 1};
    button->rect().anchoredPosition = {-20, -20};
    button->rect().sizeDelta = {86, 86};
    // The result is in screen pixels with y counted from the bottom. The 20 unit inset becomes 40
    // pixels and the 86 units become 172, so the left edge is at 1324 and the lower edge at 1836.
    auto r = engine::UiLayout::screenRect(*button);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->x, 1536 - 40 - 172);
    EXPECT_FLOAT_EQ(r->y, 2048 - 40 - 172);
    EXPECT_FLOAT_EQ(r->width, 172);
    // Scaling the parent scales the child about the parent's pivot.
    button->transform().localScale = {0.5f, 0.5f, 1};
    // The button shrinks to 86 pixels about its own pivot at (1, 1), so its top-right corner stays
    // where it was and the left edge moves from 1324 to 1410.
    r = engine::UiLayout::screenRect(*button);
    EXPECT_FLOAT_EQ(r->x, 1536 - 40 - 86);
    EXPECT_FALSE(engine::UiLayout::screenRect(*camObj));  // world objects have no interface rect
}

TEST(UiLayoutTest, OffsetsMoveTheEdgesOfAStretchedRect) {
    engine::GameObject scroll("Scroll View");
    scroll.rect().anchorMin = {0, 0};
    scroll.rect().anchorMax = {1, 1};
    scroll.rect().sizeDelta = {0, 0};
    engine::UiLayout::setOffsetMin(scroll, {0, 30});  // bottom inset of the phone leaderboard
    // Each setter has to leave the opposite edge alone, which is why both offsets are read back
    // afterwards. The size is the upper offset less the lower one: -150 - 30 = -180, meaning 180
    // units shorter than the parent.
    engine::UiLayout::setOffsetMax(scroll, {0, -150});
    EXPECT_EQ(engine::UiLayout::offsetMin(scroll), (Vec2{0, 30}));
    EXPECT_EQ(engine::UiLayout::offsetMax(scroll), (Vec2{0, -150}));
    EXPECT_FLOAT_EQ(scroll.rect().sizeDelta.y, -180);
}

TEST(ColliderTest, PointTestsFollowTheObjectsScaleAndRotation) {
    engine::Scene scene;
    auto* board = scene.createRoot("Board");
    board->transform().localPosition = {0, 2, 0};
    board->transform().localScale = {2, 2, 1};
    auto* toggle = board->createChild("BGToggle");
    toggle->transform().localPosition = {1, 0, 0};  // world (2, 2)
    toggle->transform().localRotationZ = -90;
    auto* box = toggle->addComponent<engine::BoxCollider2D>();
    // Turned by -90 degrees the box covers x 1.8 to 2.2 and y 1 to 3. So (2.1, 1.2) is inside
    // while (2.3, 2) is not, though an unrotated box would hold the second and miss the first.
    box->size = {1, 0.2f};  // 2 x 0.4 in the world, turned upright
    auto* wand = board->createChild("MWand")->addComponent<engine::CircleCollider2D>();
    // The offset is scaled with the board: (-1, 0) doubled and moved by (0, 2) gives the centre
    // (-2, 2). The points 0.45 and 0.55 above it lie on either side of the radius.
    wand->offset = {-1, 0};
    wand->radius = 0.25f;  // world circle at (-2, 2), radius 0.5
    struct Case {
        Vec2 p;
        bool inBox, inCircle;
    } cases[] = {
        {{2, 2.9f}, true, false},   {{2.3f, 2}, false, false},   {{2.1f, 1.2f}, true, false},
        {{-2, 2.45f}, false, true}, {{-2, 2.55f}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box->overlapPoint(c.p), c.inBox) << c.p.x << "," << c.p.y;
        EXPECT_EQ(wand->overlapPoint(c.p), c.inCircle) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(engine::Physics2D::overlapPoint(scene, {-2, 2}), wand);
    // The scene-wide query skips colliders on inactive objects and returns null when nothing else
    // is hit.
    wand->gameObject()->setActive(false);
    EXPECT_EQ(engine::Physics2D::overlapPoint(scene, {-2, 2}), nullptr);
}

}  // namespace
