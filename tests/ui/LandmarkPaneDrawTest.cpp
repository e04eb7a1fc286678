// What the landmarks pane and the landmark update card draw on phone and tablet: every line of a card
// inside its card, no two lines of a card on top of each other, no line too small to read, nothing
// of the list outside its scrolling area.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DrawChecks.h"
#include "InterfaceTestFixture.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "support/ShippedLandmarks.h"

namespace {

using engine::DrawItem;
using engine::GameObject;
using engine::Rect;

using drawchecks::Device;
using drawchecks::kDevices;

using drawchecks::childOf;
using drawchecks::inside;
using drawchecks::overlapArea;

class LandmarkPaneDrawTest : public InterfaceTest, public ::testing::WithParamInterface<Device> {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        const Device& d = GetParam();
        engine::Screen::set(d.width, d.height, 320);
        GameModel::deviceType = d.deviceType;
        testlib::loadShippedLandmarks();
    }
    void TearDown() override {
        engine::Screen::reset();
        InterfaceTest::TearDown();
    }
    engine::DrawList draw() {
        engine::DrawList list;
        drawer_.build(driver_->engine(), list);
        return list;
    }
    // Checks the text lines drawn under each child of `parent` (a card, or the update card itself):
    // inside its own drawn background, not on one another, at least 22 canvas units high.
    void checkLines(const engine::DrawList& list, const GameObject* parent, bool eachChild) {
        const float unit = static_cast<float>(engine::Screen::width()) / 768.0f;
        std::map<const GameObject*, Rect> backgrounds;
        struct Line {
            Rect bounds;
            const GameObject* object;
            std::string what;
        };
        std::map<const GameObject*, std::vector<Line>> lines;
        for (const DrawItem& item : list.items) {
            const GameObject* owner = eachChild ? childOf(item.object, parent) : parent;
            if (!owner || (!eachChild && !childOf(item.object, parent))) continue;
            if (item.clip && overlapArea(item.bounds(), *item.clip) <= 0) continue;  // scrolled away
            if (item.object == owner || (!eachChild && item.object->name() == "Frame"))
                backgrounds[owner] = item.bounds();
            if (item.source != DrawItem::Source::Text) continue;
            EXPECT_GE(item.textPixels, 22 * unit) << item.object->path() << " '" << item.text << "'";
            if (item.clip) {
                EXPECT_TRUE(inside(item.bounds(), *item.clip)) << item.object->path() << " leaves its list";
            }
            if (false)
                printf("%s %.0f %.0f %.0f %.0f\n", item.object->path().c_str(), item.bounds().x,
                       item.bounds().y, item.bounds().width, item.bounds().height);
            lines[owner].push_back(
                {item.bounds(), item.object, item.object->path() + " '" + item.text + "'"});
        }
        ASSERT_FALSE(lines.empty());
        for (const auto& [owner, owned] : lines) {
            ASSERT_TRUE(backgrounds.count(owner)) << owner->path();
            for (size_t i = 0; i < owned.size(); ++i) {
                EXPECT_TRUE(inside(owned[i].bounds, backgrounds[owner]))
                    << owned[i].what << " leaves its card";
                // A label drawn with an outline is two items of one object.
                for (size_t j = i + 1; j < owned.size(); ++j)
                    if (owned[j].object != owned[i].object) {
                        EXPECT_LT(overlapArea(owned[i].bounds, owned[j].bounds), 4.0f)
                            << owned[i].what << " lies on " << owned[j].what;
                    }
            }
        }
    }
    engine::SceneDrawer drawer_;
};

TEST_P(LandmarkPaneDrawTest, EveryCardsLinesAreReadableAndApartInEachState) {
    prefs().mMax = 30;
    prefs().lmSt[0] = 5;  // producing at level 2
    prefs().lmLCT[0] = GameModel::timestamp() - 8 * 3600;
    prefs().lmSt[1] = 3;  // built, waiting to be unveiled
    prefs().lmAC[1] = 100;
    prefs().lmSt[2] = 2;  // building
    prefs().lmLev[2] = 4;
    prefs().lmSt[4] = 7;  // at the top level
    prefs().lmLCT[4] = GameModel::timestamp() - 3600;
    load();
    press("landmarks");
    seconds(1.0);
    ASSERT_EQ(ui_->curState, UIController::UI_IN_LANDMARKS);
    ASSERT_TRUE(driver_->engine()
                    .findQuiet("Canvas/LandmarksPane/Scroll View/Viewport/Content/02/UpgradeLabel")
                    ->activeSelf());
    const GameObject* content =
        driver_->engine().findQuiet("Canvas/LandmarksPane/Scroll View/Viewport/Content");
    ASSERT_NE(content, nullptr);
    auto* scroll =
        driver_->engine().findQuiet("Canvas/LandmarksPane/Scroll View")->getComponent<engine::ScrollView>();
    // From the top of the list, then scrolled down to the landmark at its top level.
    checkLines(draw(), content, true);
    scroll->setContentOffset({0, 4 * 320.0f});
    driver_->advanceFrames(1);
    checkLines(draw(), content, true);
}

TEST_P(LandmarkPaneDrawTest, TheUpdateCardsLinesAreReadableAndApart) {
    load();
    ui_->showLandmarksUpdate("0102030202000050025", 0);
    seconds(0.5);
    const engine::DrawList list = draw();
    checkLines(list, ui_->landmarkUpdateCard, false);
    // The coin shows beside its reward, the card inside the screen.
    Rect coin, reward, frame;
    for (const DrawItem& item : list.items) {
        if (!item.object) continue;
        const std::string path = item.object->path();
        if (path == "Canvas/LandmarkUpdateCard/Coin") coin = item.bounds();
        if (path == "Canvas/LandmarkUpdateCard/Reward") reward = item.bounds();
        if (path == "Canvas/LandmarkUpdateCard/Frame") frame = item.bounds();
    }
    EXPECT_GT(coin.width, 0);
    EXPECT_LT(overlapArea(coin, reward), 4.0f);
    EXPECT_TRUE(inside(frame, {0, 0, static_cast<float>(engine::Screen::width()),
                               static_cast<float>(engine::Screen::height())}));
}

INSTANTIATE_TEST_SUITE_P(Devices, LandmarkPaneDrawTest, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
