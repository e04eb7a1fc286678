// The store pane on the shipped scene: which rows it offers, gold purchases behind the confirm dialog
// and the out-of-gold dialog, the section it opens at, and the fly-ins of what a purchase brought,
// in their order and times, cancelled by leaving the store.
#include <gtest/gtest.h>

#include "commerce/StoreController.h"
#include "ui/InterfaceTestFixture.h"

namespace {

// Drives the store pane through the scene and checks rows, dialogs, scroll position and flying
// icons. Tests seed the preferences, then call open(), which fills the shared GameModel statics,
// enters the store and returns the controller they act on. What decides the rows has to be set
// before the pane is entered, so a test that changes it leaves and opens the store again. Time
// advances in explicit steps, which lets fly-ins be compared with a schedule.
class StorePaneTest : public InterfaceTest {
  protected:
    // Prices and pack data go in before the command is pressed, so the pane opens on known values.
    // Another command opens the store another way, as "storemt" does.
    StoreController* open(const std::string& command = "store") {
        load();
        GameModel::internetState = 1;
        GameModel::myProfileID = "profile";
        GameModel::goldPrices[0] = "$0.99";
        GameModel::bundlePrices[0] = "$4.99";
        EXPECT_TRUE(GameModel::loadSkinsDB());
        GameModel::theWordPackInfo[13] = {13, 300};
        press(command);
        EXPECT_EQ(ui_->curState, UIController::UI_IN_STORE);
        return driver_->engine().findGlobal("StoreController")->getComponent<StoreController>();
    }
    int flights() {
        int n = 0;
        // An icon marked for destruction can still be a child of the canvas, so it is left out of
        // the count.
        for (const auto& c : driver_->engine().findQuiet("Canvas")->children())
            n += c->name() == "StoreFlyIn" && !c->destroyPending();
        return n;
    }
    // Seconds from now at which the number of flying icons went up, over `span` seconds.
    std::vector<double> flightStarts(double span) {
        std::vector<double> at;
        int seen = flights();
        for (double t = 0; t < span; t += 0.05) {
            driver_->advanceSeconds(0.05);
            const int n = flights();
            // Two icons in one step record the same time twice. The time is the end of the step,
            // so the earliest possible start is 0.05.
            for (int k = seen; k < n; ++k) at.push_back(t + 0.05);
            // Keeps the highest count, so a start is recorded when the number in flight passes its
            // earlier peak, not when it recovers after a landing.
            seen = std::max(seen, n);
        }
        return at;
    }
};

TEST_F(StorePaneTest, RowsOfferOnlyWhatCanBeBoughtAndDimEmptySections) {
    prefs().oSkin = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    prefs().skTry = {};
    StoreController* s = open();
    EXPECT_FALSE(s->skinsLabel->activeSelf()) << "every skin on sale is owned";
    auto* header = s->skinsHeader->getComponent<engine::Button>();
    EXPECT_FALSE(header->interactable);
    // The dimmed alpha is 128 / 255 = 0.5019608.
    EXPECT_FLOAT_EQ(s->skinsHeader->findQuiet("Text")->getComponent<engine::Text>()->color.a, 0.5019608f);
    // Only pack 13 has words in the pack info: the others are not offered for 0 gold.
    EXPECT_TRUE(s->wordsFrame->findQuiet("13")->activeSelf());
    EXPECT_EQ(s->wordsFrame->findQuiet("13/BuyButton/Label")->getComponent<engine::Text>()->text, "750");
    EXPECT_EQ(s->wordsFrame->findQuiet("13/WordCount")->getComponent<engine::Text>()->text, "300\nWords");
    EXPECT_FALSE(s->wordsFrame->findQuiet("21")->activeSelf());

    // The rows follow the preferences on entry, so the pane is left and reopened around the
    // change; the same controller serves both visits.
    ui_->hitButtonForced("back");
    prefs().oSkin = {11};
    prefs().skTry = {12};
    press("store");
    EXPECT_TRUE(s->skinsLabel->activeSelf());
    EXPECT_FALSE(s->skinsFrame->findQuiet("11")->activeSelf());
    EXPECT_FALSE(s->skinsFrame->findQuiet("12/TryButton")->activeSelf()) << "tried once";
    EXPECT_TRUE(s->skinsFrame->findQuiet("13/TryButton")->activeSelf());
}

TEST_F(StorePaneTest, TokenBundleFourNeedsItsPriceExactly) {
    StoreController* s = open();
    // The cases sit on both sides of the limit: 7000 - 7000 leaves 0 gold and brings 20 tokens,
    // while 6999 is one short and changes neither balance.
    struct Case {
        int32_t gold;
        bool confirmAsked;
        int32_t goldAfter, tokensAfter;
    } cases[] = {{7000, true, 0, 20}, {6999, false, 6999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gold);
        GameModel::myGold = c.gold;
        GameModel::myMTokens = 0;
        s->buyMosaicTokens(4);
        EXPECT_EQ(s->confirmDialog->activeSelf(), c.confirmAsked);
        // The flag is raised on both paths, even when gold is short, and must be down again before
        // the next case reuses this pane.
        EXPECT_EQ(GameModel::inPurchase, 1);
        if (c.confirmAsked) {
            EXPECT_EQ(s->confirmDialog->findQuiet("Message")->getComponent<engine::Text>()->text,
                      "Are you sure you wish to purchase 20 Mosaic Tokens for 7000 coins?");
            s->purchaseComplete();
        } else {
            EXPECT_EQ(ui_->curState, UIController::UI_IN_OUTOFGOLD_DIALOG);
            ui_->outOfGoldGoToStore();
            seconds(0.6);
        }
        EXPECT_EQ(GameModel::inPurchase, 0);
        EXPECT_EQ(GameModel::myGold, c.goldAfter);
        EXPECT_EQ(GameModel::myMTokens, c.tokensAfter);
        EXPECT_EQ(ui_->curState, UIController::UI_IN_STORE);
        seconds(2);
    }
}

TEST_F(StorePaneTest, ThePurchaseFlagHoldsTheBlockerAndBackUntilItClears) {
    StoreController* s = open();
    s->BuyStoreItem("com.kestrelvale.vantoril.gold1");
    seconds(0.1);
    engine::GameObject* blocker = driver_->engine().findQuiet("Canvas/StorePane/InterfaceBlocker");
    EXPECT_TRUE(blocker->activeSelf());
    ui_->hitButtonForced("back");
    EXPECT_EQ(ui_->curState, UIController::UI_IN_STORE) << "back is refused during a purchase";
    // No store answers here: the manager reports the product as unavailable and the pane shows it.
    EXPECT_TRUE(s->errorDialog->activeSelf());
    s->dismissErrorMessage();
    seconds(0.1);
    EXPECT_FALSE(blocker->activeSelf());
    ui_->hitButtonForced("back");
    EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
}

TEST_F(StorePaneTest, TheTokenCommandOpensAtTheTokensOnce) {
    StoreController* s = open("storemt");
    const float y = s->storeContent->transform().localPosition.y;
    // The content moves by the section's depth less 40: a section at y = -500 puts the content at
    // 500 - 40 = 460.
    EXPECT_FLOAT_EQ(y, -s->storeContent->findQuiet("MosaicTokens")->transform().localPosition.y - 40);
    EXPECT_EQ(GameModel::storeSection, "");
    s->scrollToSection(0);
    ui_->hitButtonForced("back");
    press("store");
    EXPECT_FLOAT_EQ(s->storeContent->transform().localPosition.y, 0) << "a later opening stays where it was";
}

TEST_F(StorePaneTest, FlyInsLeaveInOrderAndLeavingTheStoreCancelsThem) {
    StoreController* s = open();
    GameModel::myGold = 1100;
    struct Case {
        int32_t code;
        std::vector<double> starts;
    } cases[] = {{11, {0.05, 0.25}}, {8, {1.15, 1.35, 1.55, 1.75}}, {12, {0.05}}, {1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        s->storeConsumablePurchased(c.code);
        const auto at = flightStarts(2.5);
        // Fatal on a different count, because the loop below indexes both lists together.
        ASSERT_EQ(at.size(), c.starts.size());
        // Allows one 0.05 step of error and a little rounding.
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.starts[i], 0.051);
    }
    s->storeConsumablePurchased(8);
    // The first icon of code 8 leaves at about 1.15, so none has left yet; without cancelling, all
    // four would start within the 2 seconds watched below.
    seconds(0.5);
    ui_->hitButtonForced("back");
    EXPECT_TRUE(flightStarts(2).empty());
}

}  // namespace
