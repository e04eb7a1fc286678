// Restoring purchases, the ads' mute, the store pane's gold purchases and out-of-gold answer, and the
// notice controller's sign-in listener.
#include <gtest/gtest.h>

#include "commerce/IAPManager.h"
#include "commerce/MobileAdController.h"
#include "commerce/NotificationController.h"
#include "commerce/StoreController.h"
#include "platform/Graphics.h"
#include "platform/MainThread.h"
#include "platform/headless/HeadlessCommerce.h"
#include "progression/NeighbourScene.h"

namespace {

// The two static events outlive a test, so they are cleared before the fixture subscribes and
// again at teardown. The handlers capture `this`, and one left behind would write into a fixture
// that no longer exists. What the events deliver is collected in `restored` and `balance`, which
// the tests then compare.
class CommerceTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        IAPManager::SLPurchasesRestored.clear();
        StoreController::SCUpdateGoldBalance.clear();
        IAPManager::SLPurchasesRestored.subscribe([this](const std::string& m) { restored.push_back(m); });
        // Code and direction are joined into one string, so gold spent is recorded as "gp-1" and a
        // single comparison checks both.
        StoreController::SCUpdateGoldBalance.subscribe(
            [this](const std::string& code, int32_t dir) { balance.push_back(code + std::to_string(dir)); });
    }
    void TearDown() override {
        IAPManager::SLPurchasesRestored.clear();
        StoreController::SCUpdateGoldBalance.clear();
        NeighbourSceneTest::TearDown();
    }
    std::vector<std::string> restored;
    std::vector<std::string> balance;
};

TEST_F(CommerceTest, RestoreAnswersWithTheOutcomeTheDialogShows) {
    struct Case {
        const char* what;
        int internet;
        const char* storeError;
        const char* message;
        // Requests the store sees during this case alone, not a running total; offline, the
        // manager answers without asking the store.
        int requests;
    } cases[] = {
        {"offline", 0, "", "Restore purchases failed. No network connection.", 0},
        {"restored", 1, "", "Restore purchases complete.", 1},
        {"store error", 1, "Timeout", "Restore purchases failed with error Timeout", 1},
    };
    auto& store = engine::Services::headless<engine::HeadlessPurchases>();
    // The store's counter keeps growing, so each case is measured as a difference from the count
    // the previous one left.
    int requestsBefore = store.restoreCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restored.clear();
        GameModel::internetState = c.internet;
        store.setRestoreError(c.storeError);
        IAPManager iap;
        iap.RestorePurchases();
        // Runs what the restore has queued for the main thread before the messages are counted.
        engine::MainThread::drain();
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0], c.message);
        EXPECT_EQ(store.restoreCount() - requestsBefore, c.requests);
        requestsBefore = store.restoreCount();
    }
}

TEST_F(CommerceTest, AdsAreMutedOnlyWhileMusicAndSoundsAreBothOff) {
    auto& ads = engine::Services::headless<engine::HeadlessAds>();
    struct Case {
        int16_t music, sfx;
        bool muted;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}};
    MobileAdController ad;
    for (const auto& c : cases) {
        // setAppMute takes no arguments and works from the two preferences, so they must be set
        // before the call.
        prefs().musOn = c.music;
        prefs().sfxOn = c.sfx;
        ad.setAppMute();
        EXPECT_EQ(ads.appMuted(), c.muted);
        EXPECT_EQ(ads.mediationMuted(), c.muted);
    }
}

TEST_F(CommerceTest, StorePurchasesForGoldPayAndNotifyOrOpenTheOutOfGoldDialog) {
    auto* store = root("StorePane")->addComponent<StoreController>();
    store->uiController = ui_;
    // 100 gold pays the first 60 and leaves 40. The second 60 is more than that, so the purchase
    // is refused with the gold untouched, no further balance event and one out-of-gold dialog.
    GameModel::myGold = 100;
    EXPECT_TRUE(store->purchaseWithGold(60, 101, 3));
    EXPECT_EQ(GameModel::myGold, 40);
    EXPECT_EQ(balance, std::vector<std::string>{"gp-1"});
    EXPECT_EQ(ui_->outOfGold, 0);

    EXPECT_FALSE(store->purchaseWithGold(60, 101, 3));
    EXPECT_EQ(GameModel::myGold, 40);
    EXPECT_EQ(balance.size(), 1u);
    EXPECT_EQ(ui_->outOfGold, 1);
}

TEST_F(CommerceTest, TheStorePaneOpensAtTheAskedSectionOnceAndTheOutOfGoldAnswerFreesIt) {
    engine::GameObject* pane = root("StorePane");
    // The pane is inactive while the component is added, so storePane and storeSection are already
    // set when setActive(true) opens it.
    pane->setActive(false);
    engine::GameObject* blocker = pane->createChild("InterfaceBlocker");
    auto* store = pane->addComponent<StoreController>();
    store->storePane = pane;

    GameModel::storeSection = "mt";
    pane->setActive(true);
    driver_->advanceFrames(1);
    EXPECT_EQ(store->openSection, "mt");
    // The asked section is used up by the opening; left in place, it would steer the next opening
    // too.
    EXPECT_EQ(GameModel::storeSection, "");

    // Sets by hand the three things a running purchase holds: the pane's flag, the global
    // inPurchase and the blocker. Cancelling must release all three, or the store would stay
    // locked.
    store->purchaseInProgress = true;
    GameModel::inPurchase = 1;
    blocker->setActive(true);
    store->cancelOutOfGoldDialog();
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_FALSE(store->purchaseInProgress);
    EXPECT_EQ(GameModel::inPurchase, 0);
}

TEST_F(CommerceTest, NotificationsListenForSignInsOnlyWhileEnabled) {
    engine::GameObject* canvas = root("Canvas");
    // The controller is given no references, so it has to find these objects by name; renaming one
    // here breaks the link.
    engine::GameObject* indicator = canvas->createChild("SIWARoot")->createChild("SIWAIndicator");
    auto* label = indicator->createChild("Text")->addComponent<engine::Text>();
    engine::GameObject* update = canvas->createChild("UpdatePane");
    indicator->setActive(false);
    auto* notes = root("NotificationController")->addComponent<NotificationController>();

    notes->enableNotifications();
    // Enabling twice must not subscribe twice: the listener count below stays at 1.
    notes->enableNotifications();
    EXPECT_TRUE(notes->active());
    EXPECT_FALSE(update->activeSelf());
    EXPECT_EQ(GameCore::GCSignedInWithAccount.listenerCount(), 1u);
    // The indicator names the identity the player record holds, Apple first; none, no indicator.
    GameModel::gamePrefs = std::make_shared<Prefs>();
    struct Case {
        const char* apple;
        const char* google;
        bool shown;
        const char* text;
    } cases[] = {{"", "", false, ""},
                 {"", "player@example.com", true, "Signed in with Google"},
                 {"A.001", "player@example.com", true, "Signed in with Apple"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Indicator and label are reset, so each case sees only what its own event changed.
        indicator->setActive(false);
        label->text = "";
        GameModel::gamePrefs->appleUID = c.apple;
        GameModel::gamePrefs->googleUID = c.google;
        GameCore::GCSignedInWithAccount.raise();
        EXPECT_EQ(indicator->activeSelf(), c.shown);
        EXPECT_EQ(label->text, c.text);
    }

    // The flag raises no event; the controller notices it during a frame, so one has to pass
    // before the pane shows.
    GameModel::updateRequired = true;
    driver_->advanceFrames(1);
    EXPECT_TRUE(update->activeSelf());

    notes->disableNotifications();
    EXPECT_FALSE(notes->active());
    EXPECT_EQ(GameCore::GCSignedInWithAccount.listenerCount(), 0u);
}

}  // namespace
