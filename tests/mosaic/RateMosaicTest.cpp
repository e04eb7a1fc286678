// The picture-rating pane: stars, the rate button that waits for one, one rating per opening.
#include <gtest/gtest.h>

#include "mosaic/RateMosaicController.h"
#include "platform/Graphics.h"
#include "platform/Widgets.h"
#include "progression/NeighbourScene.h"

namespace {

// Builds a pane with five star images and a rate button, calls the controller directly and reads
// the outcome from sprites, captured analytics events and the button names recorded in
// ui_->pressed. SetUp() ends with reopen(), so a test begins on a freshly activated pane with both
// records empty.
class RateMosaicTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        GameModel::analyticsReady = true;
        pane = root("RateMosaicPane");
        rate = pane->addComponent<RateMosaicController>();
        rate->uiController = ui_;
        for (size_t i = 0; i < 5; ++i)
            rate->stars[i] = pane->createChild("Star" + std::to_string(i + 1))->addComponent<engine::Image>();
        rate->rateButton = pane->createChild("Rate")->addComponent<engine::Button>();
        reopen();
    }
    // Switching off first gives a real activation even when the pane is already on. The records
    // are cleared last, so anything logged by the activation is not counted.
    void reopen() {
        pane->setActive(false);
        pane->setActive(true);
        analytics().clear();
        ui_->pressed.clear();
    }
    // Reads the last character of the sprite names, 1 for lit and 0 for unlit; back() needs a
    // non-empty name, so the stars must have been drawn first.
    std::string starsShown() const {
        std::string out;
        for (engine::Image* star : rate->stars) out += star->sprite.back();
        return out;
    }
    engine::GameObject* pane = nullptr;
    RateMosaicController* rate = nullptr;
};

TEST_F(RateMosaicTest, TheRateButtonWaitsForAStarAndTheLastChoiceCounts) {
    EXPECT_FALSE(rate->rateButton->interactable);
    EXPECT_EQ(starsShown(), "00000");
    rate->setRating(4);
    EXPECT_EQ(starsShown(), "11110");
    // Going from 4 down to 2 has to unlight stars 3 and 4, not just light the first two.
    rate->setRating(2);
    EXPECT_EQ(starsShown(), "11000");
    EXPECT_TRUE(rate->rateButton->interactable);
    rate->mIdx = 12;
    GameModel::presentingMosaicRating = true;
    rate->enterRating();
    rate->enterRating();  // a second quick press
    const auto sent = analytics().eventsNamed("rate_mosaic");
    ASSERT_EQ(sent.size(), 1u);
    // Index 12 is padded with zeros to four digits.
    EXPECT_EQ(sent[0].text("rate_image"), "0012");
    EXPECT_FALSE(GameModel::presentingMosaicRating);
    EXPECT_EQ(ui_->pressed, std::vector<std::string>{"back"});
    // The next opening starts over.
    reopen();
    EXPECT_EQ(starsShown(), "00000");
    EXPECT_FALSE(rate->rateButton->interactable);
    EXPECT_FALSE(rate->ratingEntered);
}

TEST_F(RateMosaicTest, ClosingWithoutARatingSendsNothingAndStillClosesThePane) {
    GameModel::presentingMosaicRating = true;
    rate->cancelRating();
    EXPECT_TRUE(analytics().eventsNamed("rate_mosaic").empty());
    EXPECT_FALSE(GameModel::presentingMosaicRating);
    EXPECT_EQ(ui_->pressed, std::vector<std::string>{"back"});
    // Analytics not ready: the rating is dropped, the pane closes all the same.
    reopen();
    GameModel::analyticsReady = false;
    rate->setRating(5);
    rate->enterRating();
    EXPECT_TRUE(analytics().eventsNamed("rate_mosaic").empty());
    // reopen() emptied the record, so this "back" comes from enterRating() and not from the cancel
    // above.
    EXPECT_EQ(ui_->pressed, std::vector<std::string>{"back"});
}

}  // namespace
