// The window's input queue: a press and release within one frame still click, in the order they came.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputQueue.h"
#include "platform/InputSystem.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

InputEvent event(Kind kind, engine::Vec2 position = {}, int id = 0, bool down = false) {
    InputEvent e;
    e.kind = kind;
    e.position = position;
    e.id = id;
    e.down = down;
    return e;
}

// A button filling the middle of a 768 x 1664 screen, run by the frame loop.
class InputQueueTest : public ::testing::Test {
  protected:
    engine::HeadlessDriver driver;
    engine::InputQueue queue;
    int clicks = 0;
    const engine::Vec2 inside{384, 832};
    const engine::Vec2 outside{10, 10};

    void SetUp() override {
        engine::Screen::set(768, 1664, 420);
        engine::InputSystem::reset();
        auto scene = std::make_unique<engine::Scene>("Queue");
        auto* canvas = scene->createRoot("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* go = canvas->createChild("Play");
        go->rect().sizeDelta = {400, 400};
        go->addComponent<engine::Image>();
        go->addComponent<engine::Button>()->onClick.addListener([this] { ++clicks; });
        driver.engine().setScene(std::move(scene));
    }
    void TearDown() override {
        engine::Input::reset();
        engine::InputSystem::reset();
        engine::Screen::reset();
    }
    // One windowed frame: this frame's events, then the step.
    void frame() {
        queue.deliver();
        driver.advanceFrames(1);
    }
};

TEST_F(InputQueueTest, AClickPressedAndReleasedWithinOneFrameStillClicks) {
    queue.push(event(Kind::MouseMove, inside));
    queue.push(event(Kind::MouseButton, inside, 0, true));
    queue.push(event(Kind::MouseButton, inside, 0, false));
    frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(queue.pending(), 1u) << "the release waits for the next frame";
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(InputQueueTest, ATapWithinOneFrameStillClicksAndEventsKeepTheirOrder) {
    // Down, up, then a second tap that went down outside: nothing of it may overtake the first.
    queue.push(event(Kind::FingerDown, inside, 1));
    queue.push(event(Kind::FingerUp, inside, 1));
    queue.push(event(Kind::FingerDown, outside, 1));
    queue.push(event(Kind::FingerUp, outside, 1));
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(InputQueueTest, MovesAndLiftsOfFingersThatAreNotDownStartNoTouch) {
    // Fingers that went down before the window had focus.
    queue.push(event(Kind::FingerMove, inside, 3));
    queue.push(event(Kind::FingerUp, inside, 4));
    queue.push(event(Kind::FingerCancel, inside, 5));
    frame();
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_EQ(queue.pending(), 0u);

    // A real drag: down, moves, up.
    queue.push(event(Kind::FingerDown, inside, 2));
    queue.push(event(Kind::FingerMove, inside + engine::Vec2{5, 0}, 2));
    frame();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::touch(0).position, (inside + engine::Vec2{5, 0}));
    queue.push(event(Kind::FingerUp, inside, 2));
    frame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
