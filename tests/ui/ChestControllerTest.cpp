// Chest frames: names by frame number, the skin's chest atlas arriving, one change shown per frame.
#include <gtest/gtest.h>

#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/GameTestFixture.h"
#include "ui/ChestController.h"

namespace {

// Checks how a frame number becomes a sprite on the chest's renderer. changeSprite alone leaves
// the renderer as it was; the picture changes in the engine step that follows and comes from
// GameModel::skinChestAtlas. The drawing tests therefore set or clear that atlas, ask for a frame
// or raise the atlas-loaded event, and step before reading the renderer. Frame names come from a
// static function and need no step.
class ChestControllerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Time::reset();
        engine_ = std::make_unique<engine::Engine>();
        engine_->setScene(std::make_unique<engine::Scene>("Chest"));
        // Thirty sprites, 0 to 9 for each kind, so a frame that stays unshown is refused by its
        // number and not for want of a picture.
        std::vector<engine::Sprite> sprites;
        for (const char* kind : {"ChestJump", "ChestOpen", "ChestClose"})
            for (int i = 0; i < 10; ++i)
                sprites.push_back({std::string(kind) + std::to_string(i), "", "", {}, {}, {}});
        atlas_ = std::make_shared<engine::SpriteAtlas>("ChestTheme3", "chest.png", sprites);
        chest_ = engine_->activeScene().createRoot("RewardBox");
        renderer_ = chest_->addComponent<engine::SpriteRenderer>();
        controller_ = chest_->addComponent<ChestController>();
    }
    void TearDown() override {
        engine_.reset();
        GameTest::TearDown();
    }
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::SpriteAtlas> atlas_;
    engine::GameObject* chest_ = nullptr;
    engine::SpriteRenderer* renderer_ = nullptr;
    ChestController* controller_ = nullptr;
};

TEST_F(ChestControllerTest, FrameNumbersNameOnlyFramesThatExist) {
    struct Case {
        int32_t frame;
        const char* name;
    };
    // The tens pick the kind and the units the digit: 15 is ChestOpen5, 25 is ChestClose5. 10 has
    // no name, although 0 and 20 have one.
    const Case cases[] = {{0, "ChestJump0"},   {5, "ChestJump5"},   {11, "ChestOpen1"},  {15, "ChestOpen5"},
                          {20, "ChestClose0"}, {25, "ChestClose5"}, {29, "ChestClose9"}, {10, nullptr},
                          {30, nullptr},       {-1, nullptr},       {99, nullptr}};
    for (const Case& c : cases) {
        const auto name = ChestController::frameName(c.frame);
        if (c.name)
            EXPECT_EQ(name.value_or("none"), c.name) << c.frame;
        else
            EXPECT_FALSE(name.has_value()) << c.frame;
    }
}

TEST_F(ChestControllerTest, LastChangeOfAFrameIsShownAtItsEnd) {
    GameModel::skinChestAtlas = atlas_;
    controller_->changeSprite(3);
    controller_->changeSprite(15);
    // Still empty: the change waits for the step, and by then 15 has replaced 3.
    EXPECT_EQ(renderer_->sprite, "");
    engine_->step(0.02f);
    EXPECT_EQ(renderer_->sprite, "ChestOpen5");
    EXPECT_EQ(renderer_->spriteAsset, atlas_->sprite("ChestOpen5"));
    controller_->changeSprite(10);  // no such frame: the chest keeps its picture
    engine_->step(0.02f);
    EXPECT_EQ(renderer_->sprite, "ChestOpen5");
}

TEST_F(ChestControllerTest, ChestAtlasArrivingShowsTheFirstJumpFrameOnlyWhileEnabled) {
    GameModel::skinChestAtlas = atlas_;
    chest_->setActive(false);
    // A disabled chest misses the event, and enabling it later does not make up for it.
    GameModel::GMSkinChestAtlasLoaded.raise(3);
    chest_->setActive(true);
    engine_->step(0.02f);
    EXPECT_EQ(renderer_->sprite, "") << "loaded while disabled: unchanged";
    GameModel::GMSkinChestAtlasLoaded.raise(3);
    engine_->step(0.02f);
    EXPECT_EQ(renderer_->sprite, "ChestJump1");
}

TEST_F(ChestControllerTest, WithoutTheChestAtlasFramesChangeNothing) {
    GameModel::skinChestAtlas = nullptr;
    // 5 is a valid frame, so it is the lack of an atlas that keeps the renderer empty.
    controller_->changeSprite(5);
    engine_->step(0.02f);
    EXPECT_EQ(renderer_->sprite, "");
    EXPECT_EQ(renderer_->spriteAsset, nullptr);
}

}  // namespace
