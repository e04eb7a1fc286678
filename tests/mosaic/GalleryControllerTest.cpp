// The gallery: its grid of completed pictures, the delayed zoomed view and the replay item's arming.
#include <gtest/gtest.h>

#include "mosaic/GalleryController.h"
#include "onboarding/OnboardingController.h"
#include "platform/Log.h"
#include "progression/NeighbourScene.h"

namespace {

class GalleryTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        // The tutorial lives beside the interface, as in the main scene.
        ob = ui_->gameObject()->addComponent<OnboardingController>();
        sizePane = root("ReplaySizePane");
        sizePane->setActive(false);
        gallery = root("Gallery")->addComponent<GalleryController>();
        gallery->uiController = ui_;
        gallery->replaySizePane = sizePane;
    }
    OnboardingController* ob = nullptr;
    engine::GameObject* sizePane = nullptr;
    GalleryController* gallery = nullptr;
};

TEST_F(GalleryTest, TheGridHoldsTheCompletedMainAndPathPicturesNewestFirst) {
    prefs().mMax = 4;
    prefs().mpIdx[2] = 2;
    gallery->rePopulateGallery();
    EXPECT_EQ(gallery->galleryImages, (std::vector<int32_t>{3, 2, 1, 1401, 1400}));
}

TEST_F(GalleryTest, TheZoomedViewOpensAfterADelayAndDismissalCancelsIt) {
    gallery->externalViewImage(7);
    run(0.2);
    EXPECT_EQ(gallery->viewedImage, 0);
    run(0.2);
    EXPECT_EQ(gallery->viewedImage, 7);
    gallery->externalViewImage(8);
    gallery->dismissImage();
    run(0.5);
    EXPECT_EQ(gallery->viewedImage, 0);
}

TEST_F(GalleryTest, TheReplayItemArmsOrAsksFirstWhenAReplayExists) {
    struct Case {
        const char* what;
        int32_t rpImg;
        bool armed, asked;
    } cases[] = {{"no replay yet", 0, true, false}, {"a replay exists", 12, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().rpImg = c.rpImg;
        gallery->replaceDialogAsked = false;
        gallery->cancelItem(GalleryController::kItemReplay);
        gallery->preExecuteItem(GalleryController::kItemReplay);
        EXPECT_EQ(gallery->replayArmed, c.armed);
        EXPECT_EQ(sizePane->activeSelf(), c.armed);
        EXPECT_EQ(gallery->replaceDialogAsked, c.asked);
    }
    // Replace: the size pane opens; keep: the item is re-armed for later.
    gallery->replaceReplayMosaic(true);
    EXPECT_TRUE(sizePane->activeSelf());
    gallery->replaceReplayMosaic(false);
    EXPECT_FALSE(sizePane->activeSelf());
    EXPECT_FALSE(gallery->replayArmed);
    // Other items are not the gallery's.
    gallery->preExecuteItem(4);
    EXPECT_FALSE(gallery->replayArmed);
}

TEST_F(GalleryTest, TheReplayItemAdvancesOnlyTheTutorialStepWaitingForIt) {
    struct Case {
        int32_t tapCode;
        bool advanced;
    } cases[] = {{0x8000, true}, {256, false}};
    for (const auto& c : cases) {
        GameModel::runningOB = true;
        GameModel::inOBState = GameModel::OB_REPLAY_MOSAIC;
        GameModel::demoATT = c.tapCode;
        engine::LogCapture log;
        gallery->preExecuteItem(GalleryController::kItemReplay);
        EXPECT_EQ(log.contains("Advance OB State"), c.advanced);
        GameModel::runningOB = false;
    }
}

}  // namespace
