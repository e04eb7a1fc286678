// Gradient effects: colours across panels at angles, the multiply on existing colours, per-quad text
// gradients, the shared geometry, scene fields, and the gradient reaching the frame's draw list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/InputSystem.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "ui/UIGradient.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::UIMesh;
using engine::Vec2;

// Checks the gradient components at two levels. Most tests build a small mesh by hand, call
// modifyMesh directly with a rect and compare vertex colours, so no layout or drawing is involved.
// The drawing tests put the component on a real Image or Text and read the vertices from the list
// SceneDrawer builds. Since a gradient multiplies the colour a vertex already has, each expected
// value depends on the starting colour, and a mesh must be built afresh for each measurement.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};
const Color kWhite{1, 1, 1, 1};

// Callers that leave out the colour expect the gradient's own colours back, so they rely on a
// default Color32 being white, which multiplication leaves unchanged.
UIMesh meshAt(const std::vector<Vec2>& points, Color32 color = {}) {
    UIMesh mesh;
    for (Vec2 p : points) {
        engine::UIVertex v;
        v.position = {p.x, p.y, 0};
        v.color = color;
        mesh.vertices.push_back(v);
    }
    return mesh;
}

// One step of 255 is allowed per channel because a half has no exact value there: 0.5 falls
// between 127 and 128.
void expectColor(const Color32& got, const Color& want, const std::string& what) {
    const Color32 w = engine::toColor32(want);
    EXPECT_NEAR(got.r, w.r, 1) << what;
    EXPECT_NEAR(got.g, w.g, 1) << what;
    EXPECT_NEAR(got.b, w.b, 1) << what;
    EXPECT_NEAR(got.a, w.a, 1) << what;
}

class GradientTest : public ::testing::Test {
  protected:
    engine::Scene scene;
    // This must stay declared after scene, since members are initialised in order and the panel is
    // created in, and owned by, that scene.
    engine::GameObject* panel = scene.createRoot("Panel");
};

TEST_F(GradientTest, TwoColourGradientRunsFromColour2ToColour1AlongItsAngle) {
    auto* g = panel->addComponent<UIGradient>();
    g->m_color1 = kRed;
    g->m_color2 = kBlue;
    const Rect rect{-50, -25, 100, 50};  // a 100 x 50 panel, pivot at its centre
    const Color mid{0.5f, 0, 0.5f, 1};
    // At angle 0 colour 2 is at the bottom and colour 1 at the top, so x has no effect: the point
    // (10, 0) is at half height and gets the mix. At 90 the blend runs from left to right, and at
    // 180 the top takes colour 2.
    struct Case {
        float angle;
        Vec2 point;
        Color expected;
    } cases[] = {
        {0, {-50, -25}, kBlue}, {0, {50, -25}, kBlue}, {0, {-50, 25}, kRed},
        {0, {50, 25}, kRed},    {0, {10, 0}, mid},     {90, {-50, 25}, kBlue},
        {90, {50, -25}, kRed},  {90, {0, 25}, mid},    {180, {0, 25}, kBlue},
    };
    for (const Case& c : cases) {
        g->m_angle = c.angle;
        // A new mesh per case is needed, because a second pass over the same vertices would
        // multiply one gradient by another.
        UIMesh mesh = meshAt({c.point});
        g->modifyMesh(mesh, rect);
        expectColor(mesh.vertices[0].color, c.expected,
                    "angle " + std::to_string(c.angle) + " at " + std::to_string(c.point.x) + "," +
                        std::to_string(c.point.y));
    }
}

TEST_F(GradientTest, RatioCompensationKeepsTheAngleOnScreen) {
    auto* g = panel->addComponent<UIGradient>();
    g->m_color1 = kRed;
    g->m_color2 = kBlue;
    g->m_angle = 45;
    const Rect rect{-100, -50, 200, 100};

    // The direction for 45 degrees is (0.707, 0.707). The rect is twice as wide as high, so x is
    // halved against y, and bringing (0.354, 0.707) back to length 1 gives (0.447, 0.894).
    const Vec2 dir = UIGradientUtils::CompensateAspectRatio(rect, UIGradientUtils::RotationDir(45));
    EXPECT_NEAR(dir.x, 0.447f, 0.001f);
    EXPECT_NEAR(dir.y, 0.894f, 0.001f);

    // The lambda reads the component's settings at the time of the call, so m_ignoreRatio has to
    // be set before each use.
    auto colours = [&](std::vector<Vec2> points) {
        UIMesh mesh = meshAt(points);
        g->modifyMesh(mesh, rect);
        return mesh.vertices;
    };
    // Ignoring the ratio, equal colours lie along the top-left to bottom-right diagonal.
    g->m_ignoreRatio = true;
    auto v = colours({{-100, 50}, {100, -50}, {0, 0}, {-100, -50}});
    EXPECT_EQ(v[0].color, v[2].color);
    EXPECT_EQ(v[1].color, v[2].color);
    EXPECT_NE(v[3].color, v[2].color);
    // Compensated, they lie on a 45-degree line on screen.
    g->m_ignoreRatio = false;
    // The first two points both have x + y = -30 and the last two both have 0, so each pair lies
    // on one 45-degree line and the two lines must differ in colour.
    v = colours({{-30, 0}, {0, -30}, {0, 0}, {-30, 30}});
    EXPECT_EQ(v[0].color, v[1].color);
    EXPECT_EQ(v[2].color, v[3].color);
    EXPECT_NE(v[0].color, v[2].color);
}

TEST_F(GradientTest, GradientsMultiplyTheColourAlreadyThere) {
    const Color32 halfGrey{128, 128, 128, 255};
    const Rect rect{0, 0, 100, 100};
    // A gradient with its default colours must change nothing, so they have to be white.
    auto* white = panel->addComponent<UIGradient>();
    UIMesh mesh = meshAt({{0, 0}, {50, 50}, {100, 100}}, halfGrey);
    white->modifyMesh(mesh, rect);
    for (const auto& v : mesh.vertices) EXPECT_EQ(v.color, halfGrey);

    white->m_color1 = {1, 1, 1, 0.5f};
    // The vertex sits at the top, where colour 1 applies in full. Its alpha of 0.5 takes 255 to
    // 127.5, stored as 128, while the white channels leave the grey as it was.
    mesh = meshAt({{0, 100}}, halfGrey);
    white->modifyMesh(mesh, rect);
    EXPECT_EQ(mesh.vertices[0].color, (Color32{128, 128, 128, 128}));

    // Switched off, the effect leaves the mesh alone.
    auto* corners = panel->addComponent<UICornersGradient>();
    corners->m_topLeftColor = kRed;
    corners->setEnabled(false);
    mesh = meshAt({{0, 100}}, halfGrey);
    // modifyMesh is called directly here, so it must itself respect the disabled state and not
    // count on its caller to skip it.
    corners->modifyMesh(mesh, rect);
    EXPECT_EQ(mesh.vertices[0].color, halfGrey);
}

TEST_F(GradientTest, CornersGradientBlendsTheFourCornerColoursAcrossThePanel) {
    auto* g = panel->addComponent<UICornersGradient>();
    g->m_topLeftColor = kRed;
    g->m_topRightColor = kGreen;
    g->m_bottomRightColor = kBlue;
    g->m_bottomLeftColor = kWhite;
    UIMesh mesh = meshAt({{-20, 10}, {20, 10}, {20, -10}, {-20, -10}, {0, 0}});
    g->modifyMesh(mesh, {-20, -10, 40, 20});
    expectColor(mesh.vertices[0].color, kRed, "top-left");
    expectColor(mesh.vertices[1].color, kGreen, "top-right");
    expectColor(mesh.vertices[2].color, kBlue, "bottom-right");
    expectColor(mesh.vertices[3].color, kWhite, "bottom-left");
    // Each corner has a quarter share at the centre. Red comes from the red and white corners, 2
    // of 4, and green and blue work out to 0.5 in the same way.
    expectColor(mesh.vertices[4].color, {0.5f, 0.5f, 0.5f, 1}, "centre");
}

TEST_F(GradientTest, TextGradientsRepeatOnEveryCharacterQuad) {
    // Two character quads, each top-left, top-right, bottom-right, bottom-left, far apart on the line.
    const std::vector<Vec2> quads{{0, 10}, {8, 10}, {8, 0}, {0, 0}, {50, 10}, {58, 10}, {58, 0}, {50, 0}};
    auto* corners = panel->addComponent<UITextCornersGradient>();
    corners->m_topLeftColor = kRed;
    corners->m_topRightColor = kGreen;
    corners->m_bottomRightColor = kBlue;
    corners->m_bottomLeftColor = {0, 0, 0, 1};
    UIMesh mesh = meshAt(quads);
    corners->modifyMesh(mesh, {0, 0, 58, 10});
    const Color expected[4] = {kRed, kGreen, kBlue, {0, 0, 0, 1}};
    // Colours follow the vertex's place in its quad, not its place in the rect: vertex 4, at x =
    // 50 of 58, is as red as vertex 0.
    for (size_t i = 0; i < 8; ++i)
        expectColor(mesh.vertices[i].color, expected[i % 4], "vertex " + std::to_string(i));

    auto* two = panel->addComponent<UITextGradient>();
    two->m_color1 = kRed;
    two->m_color2 = kBlue;
    // The mesh is rebuilt because the first one already carries the corner colours. Both
    // components are on the panel, but only the one called by hand takes part.
    mesh = meshAt(quads);
    two->modifyMesh(mesh, {0, 0, 58, 10});
    for (size_t i = 0; i < 8; ++i)
        expectColor(mesh.vertices[i].color, i % 4 < 2 ? kRed : kBlue, "vertex " + std::to_string(i));
}

TEST(GradientUtilsTest, SharedGeometry) {
    // Equal ends give 0, where a plain division would be by zero.
    EXPECT_EQ(UIGradientUtils::InverseLerp(2, 2, 5), 0);
    EXPECT_FLOAT_EQ(UIGradientUtils::InverseLerp(2, 4, 3), 0.5f);

    // The matrix places a point in 0-1 units of the rect turned about its centre.
    const auto m = UIGradientUtils::LocalPositionMatrix({10, 20, 100, 50}, UIGradientUtils::RotationDir(90));
    // In units of the rect the point is (0.25, 0.75), or (-0.25, 0.25) from the centre. A quarter
    // turn takes that to (-0.25, -0.25), and adding the centre back gives (0.25, 0.25).
    const Vec2 p = m * Vec2{35, 57.5f};  // a quarter across, three quarters up
    EXPECT_NEAR(p.x, 0.25f, 1e-5f);
    EXPECT_NEAR(p.y, 0.25f, 1e-5f);

    // A panel of no size still gives finite colours.
    const auto flat = UIGradientUtils::LocalPositionMatrix({0, 0, 0, 0}, {1, 0});
    EXPECT_TRUE(std::isfinite((flat * Vec2{3, 4}).y));

    // Vertex interpolation truncates colour channels and clears the fourth components.
    engine::UIVertex a, b;
    a.color = {0, 0, 0, 0};
    b.color = {255, 255, 255, 255};
    a.uv0 = {0, 0, 7, 7};
    b.uv0 = {2, 4, 7, 7};
    const auto v = UIGradientUtils::Lerp(a, b, 0.5f);
    // Halfway between 0 and 255 is 127.5, which is cut to 127 and not rounded to 128.
    EXPECT_EQ(v.color, (Color32{127, 127, 127, 127}));
    EXPECT_FLOAT_EQ(v.uv0[0], 1);
    EXPECT_FLOAT_EQ(v.uv0[1], 2);
    // Both ends hold 7 in this place, so a result of 0 shows that it is cleared and not blended.
    EXPECT_EQ(v.uv0[3], 0);
    EXPECT_EQ(v.tangent[3], 0);
}

TEST_F(GradientTest, SceneFieldsSetTheColoursAndAWrongTypeIsRefused) {
    const auto json = nlohmann::json::parse(
        R"({"m_color1": "#FF0000", "m_color2": [0, 0, 1], "m_angle": 90, "m_ignoreRatio": false})");
    engine::ComponentFields fields(json, "Panel", "UIGradient");
    UIGradient g;
    // Colours are accepted both as a hex string and as an array. The array has only three numbers,
    // and comparing with kBlue shows that the missing alpha becomes 1.
    ASSERT_TRUE(g.readFields(fields));
    EXPECT_EQ(g.m_color1, kRed);
    EXPECT_EQ(g.m_color2, kBlue);
    EXPECT_EQ(g.m_angle, 90);
    EXPECT_FALSE(g.m_ignoreRatio);

    const auto bad = nlohmann::json::parse(R"({"m_topLeftColor": true})");
    engine::ComponentFields badFields(bad, "Panel", "UICornersGradient");
    UICornersGradient c;
    EXPECT_FALSE(c.readFields(badFields));
    // The refused value must not leave a half-written colour: the field keeps its default white.
    EXPECT_EQ(c.m_topLeftColor, kWhite);
}

// The gradient reaches what is drawn: a 768 x 1664 screen, one pixel per canvas unit.
class GradientDrawTest : public ::testing::Test {
  protected:
    engine::Scene scene;
    engine::GameObject* canvas = nullptr;
    engine::SceneDrawer drawer;
    engine::DrawList list;

    // Screen, time, resources and input are global to the process, so they are reset to keep
    // earlier tests from affecting what is drawn.
    void SetUp() override {
        engine::Screen::set(768, 1664, 420);
        engine::Time::reset();
        engine::Resources::clear();
        engine::InputSystem::reset();
        canvas = scene.createRoot("Canvas");
        canvas->addComponent<engine::Canvas>();
    }
    void TearDown() override {
        engine::Resources::clear();
        engine::Screen::reset();
    }
    // Each call rebuilds the shared list, so the reference returned is good only until the next
    // call. If nothing was drawn for the object, the failure is recorded and an empty item
    // returned, which lets the caller carry on to its own checks.
    const engine::DrawItem& drawn(const engine::GameObject* go) {
        drawer.build({&scene}, list);
        for (const auto& item : list.items)
            if (item.object == go) return item;
        ADD_FAILURE() << "nothing drawn for " << go->name();
        static engine::DrawItem none;
        return none;
    }
};

TEST_F(GradientDrawTest, PanelVerticesCarryTheGradientAndFollowColourChanges) {
    auto* go = canvas->createChild("Frame");
    go->rect().sizeDelta = {100, 50};
    auto* image = go->addComponent<engine::Image>();
    image->sprite = "Flat";
    // A half-grey panel shows that the gradient multiplies the image's colour: pure red has to
    // come out as 0.5 red.
    image->color = {0.5f, 0.5f, 0.5f, 1};
    auto* g = go->addComponent<UIGradient>();
    g->m_color1 = kRed;
    g->m_color2 = kBlue;

    auto check = [&](Color atTop, Color atBottom) {
        const auto& item = drawn(go);
        ASSERT_FALSE(item.vertices.empty());
        for (const auto& v : item.vertices) {
            // Half the screen height of 1664 is 832, where the panel's centre lies, so a larger y
            // means the upper edge.
            const Color& c = v.position.y > 832 ? atTop : atBottom;
            EXPECT_NEAR(v.color.r, c.r * 0.5f, 0.01f);
            EXPECT_NEAR(v.color.g, c.g * 0.5f, 0.01f);
            EXPECT_NEAR(v.color.b, c.b * 0.5f, 0.01f);
        }
    };
    check(kRed, kBlue);
    // A skin writing new colours shows on the next frame.
    g->m_color1 = kGreen;
    check(kGreen, kBlue);
    // Without the effect the panel is drawn in its own colour.
    g->setEnabled(false);
    check(kWhite, kWhite);
}

TEST_F(GradientDrawTest, EveryCharacterOfATextTakesTheCornerColours) {
    auto* go = canvas->createChild("Title");
    go->rect().sizeDelta = {400, 100};
    auto* label = go->addComponent<engine::Text>();
    // The literal is split because a hex escape takes in every hex digit that follows, and B is
    // one. The string is four bytes long but three characters, so quads counted per byte would be
    // one too many.
    label->text =
        "A\xC3\xA9"
        "B";  // three characters, one of them two bytes long
    auto* g = go->addComponent<UITextCornersGradient>();
    g->m_topLeftColor = kRed;
    g->m_topRightColor = kGreen;
    g->m_bottomRightColor = kBlue;
    g->m_bottomLeftColor = {0, 0, 0, 1};
    const auto& item = drawn(go);
    // Three characters, each drawn as two triangles of three vertices, make 18.
    ASSERT_EQ(item.vertices.size(), 18u);
    float lastRight = -1e9f;
    for (size_t quad = 0; quad < 3; ++quad) {
        // The edges of a quad are found from its own six vertices, so the check does not depend on
        // the order in which its triangles list the corners.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f;
        for (size_t k = quad * 6; k < quad * 6 + 6; ++k) {
            x0 = std::min(x0, item.vertices[k].position.x);
            x1 = std::max(x1, item.vertices[k].position.x);
            y0 = std::min(y0, item.vertices[k].position.y);
        }
        EXPECT_GT(x1, x0);
        if (quad > 0) {
            EXPECT_FLOAT_EQ(x0, lastRight) << "characters follow each other";
        }
        lastRight = x1;
        for (size_t k = quad * 6; k < quad * 6 + 6; ++k) {
            const auto& v = item.vertices[k];
            // Exact comparison works here because x0 and y0 were copied from these same vertices.
            const bool left = v.position.x == x0, bottom = v.position.y == y0;
            const Color want = bottom ? (left ? Color{0, 0, 0, 1} : kBlue) : (left ? kRed : kGreen);
            EXPECT_EQ(v.color, want) << "quad " << quad << " at " << v.position.x << "," << v.position.y;
        }
    }
    // The quads share the one rendered line: together they cover it from 0 to 1.
    EXPECT_FLOAT_EQ(item.vertices[0].uv.x, 0);
    // Vertex 13 is the second one of the last quad, on its right edge, where the rendered line
    // ends.
    EXPECT_FLOAT_EQ(item.vertices[13].uv.x, 1);

    // Without an effect the line stays one quad.
    g->setEnabled(false);
    EXPECT_EQ(drawn(go).vertices.size(), 6u);
}

}  // namespace
