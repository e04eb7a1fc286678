// The effect viewer: its two immediate-mode buttons step through the templates with wrap-around.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ImmediateGui.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessDriver.h"
#include "ui/CameraHolder.h"

namespace {

// Drives the effect viewer through a headless engine, tapping where its buttons lie and reading
// the name of the instance on show. SetUp fills effectTemplates while the viewer is inactive, so
// the list is there when it starts. The first frame shows the first effect; after that, each tap
// is followed by one frame in which the viewer may swap the instance.
class CameraHolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Screen::set(1080, 2340, 420);
        auto scene = std::make_unique<engine::Scene>("Viewer");
        for (const char* name : {"FxA", "FxB", "FxC"})
            scene->addTemplate(name, std::make_unique<engine::GameObject>(name));
        driver.engine().setScene(std::move(scene));
        engine::GameObject* go = driver.engine().activeScene().createRoot("Viewer");
        go->setActive(false);
        holder = go->addComponent<CameraHolder>();
        holder->effectTemplates = {"FxA", "FxB", "FxC"};
        go->setActive(true);
    }
    void TearDown() override {
        engine::Screen::reset();
        engine::Gui::reset();
    }
    // The middle of a button given in the viewer's top-left layout, as a lower-left screen point.
    engine::Vec2 point(float x, float y, float w, float h) const {
        // Button y runs down from the top and tap y up from the bottom, hence the subtraction. At
        // scale 2.1 the middle of the next button, (175, 20), becomes x 367.5 and y 2340 - 42 =
        // 2298.
        const float s = holder->windowDpi;
        return {(x + w / 2) * s, static_cast<float>(engine::Screen::height()) - (y + h / 2) * s};
    }
    std::string shown() const { return holder->Instance ? holder->Instance->name() : ""; }

    engine::HeadlessDriver driver;
    CameraHolder* holder = nullptr;
};

TEST_F(CameraHolderTest, ButtonsStepThroughTheTemplatesAndWrap) {
    driver.advanceFrames(1);
    EXPECT_FLOAT_EQ(holder->windowDpi, 2.1f) << "420 dpi scales the buttons by dpi / 200";
    EXPECT_EQ(shown(), "FxA");
    ASSERT_EQ(engine::Gui::lastPass().size(), 2u);
    EXPECT_EQ(engine::Gui::lastPass()[0].label, "Previous effect");

    const engine::Vec2 next = point(120, 5, 110, 30), previous = point(5, 5, 110, 30);
    // Next from FxC returns to FxA, and previous from FxA goes to FxC. The last tap, in the middle
    // of the screen, hits no button and leaves FxB.
    const struct {
        engine::Vec2 at;
        const char* expected;
    } steps[] = {{next, "FxB"},     {next, "FxC"},     {next, "FxA"},
                 {previous, "FxC"}, {previous, "FxB"}, {{540, 1170}, "FxB"}};
    for (const auto& s : steps) {
        driver.tap(s.at);
        driver.advanceFrames(1);
        EXPECT_EQ(shown(), s.expected);
        // The two roots are the viewer and the one effect on show.
        EXPECT_EQ(driver.engine().activeScene().roots().size(), 2u) << "the old instance is gone";
    }
}

// The rectangle covers more than the screen, yet without a running pass the call returns false and
// adds nothing to lastPass.
TEST(ImmediateGui, AButtonOutsideThePassIsNeverPressed) {
    engine::Gui::reset();
    EXPECT_FALSE(engine::Gui::button({0, 0, 10000, 10000}, "stray"));
    EXPECT_TRUE(engine::Gui::lastPass().empty());
}

}  // namespace
