// The headless driver delivers taps and button presses through the real input path.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

// Compares the two ways to work a button: tapObject goes by touch, pressButton calls the button
// itself. Both click once, and both leave the count alone when the button is not interactable.
TEST(DriverInputTest, TapOnAButtonClicksItOnceAndPressRespectsInteractable) {
    engine::Screen::set(768, 1664);
    engine::HeadlessDriver driver;
    auto scene = std::make_unique<engine::Scene>("Taps");
    auto* canvas = scene->createRoot("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* go = canvas->createChild("PlayButton");
    go->rect().sizeDelta = {200, 100};
    go->addComponent<engine::Image>();
    auto* button = go->addComponent<engine::Button>();
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    // Only the owning pointer moves and the scene stays where it is, so button remains valid
    // below.
    driver.engine().setScene(std::move(scene));
    driver.advanceFrames(1);

    ASSERT_TRUE(driver.tapObject("Canvas/PlayButton"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(driver.pressButton("Canvas/PlayButton"));
    EXPECT_EQ(clicks, 2);
    button->interactable = false;
    // The result is left unchecked; what matters is that the count stays at 2.
    driver.tapObject("Canvas/PlayButton");
    EXPECT_FALSE(driver.pressButton("Canvas/PlayButton"));
    EXPECT_EQ(clicks, 2);
}

}  // namespace
