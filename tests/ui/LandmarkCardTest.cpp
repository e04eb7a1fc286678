// The landmark update card on the shipped main scene: its lines for each code, dismissal with back,
// the pictures that may go on it, the discovery after a completed picture; and the landmarks pane's
// cards as the scene lays them out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "InterfaceTestFixture.h"
#include "content/LandmarksDB.h"
#include "platform/Graphics.h"
#include "progression/LandmarkController.h"
#include "support/ShippedLandmarks.h"

namespace {

// Drives the interface controller on the loaded scene and reads the results back from the card's
// child objects, the preferences and the controller's current state. Each test calls load() first,
// because ui_ is null until then and the card helpers go through it. Time moves on through
// seconds() and press(), and press() itself adds 0.6 s, which the waits between steps have to
// count. The preference arrays start at index 0 while codes and cards number landmarks from 01, so
// lmSt[1] belongs to Big Ben, 02.
class LandmarkCardTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Runs after the base set-up, which initialises the game model, and before a test calls
        // load(), so the scene starts with the shipped landmarks in place.
        testlib::loadShippedLandmarks();
    }
    engine::GameObject* card() { return ui_->landmarkUpdateCard; }
    // A child that is not found gives "?", so a missing label cannot pass for one whose expected
    // text is empty, as in the Blarney Castle case.
    std::string line(const char* path) {
        engine::GameObject* go = card()->findQuiet(path);
        return go ? go->getComponent<engine::Text>()->text : "?";
    }
    // Reads the child's own flag, not that of its parents, and a missing child counts as inactive.
    bool active(const char* path) {
        engine::GameObject* go = card()->findQuiet(path);
        return go && go->activeSelf();
    }
    // Returns a bare pointer for identity comparison only; it is null while the image has no
    // sprite.
    const engine::Sprite* icon() {
        return card()->findQuiet("Icon")->getComponent<engine::Image>()->spriteAsset.get();
    }
};

// The table ties parts of a code to the texts. In 0102030201000080025 the leading 01 goes with
// Eiffel Tower, the 00008 before the last four digits with "8 Levels", and the final 0025 with
// "+25". In 0205060505016000000 the same places hold 01600 and 0000, giving "1600 Coins" and no
// reward.
TEST_F(LandmarkCardTest, EachTitleAndStatusPairReadsAsTheCodeSays) {
    load();
    struct Case {
        const char* code;
        const char* name;
        const char* title;
        const char* status;
        const char* reward;
    } cases[] = {
        {"0300010101000050000", "Statue of Liberty", "Landmark Discovered!", "5 Levels to Next Stage", ""},
        {"0102030201000080025", "Eiffel Tower", "Landmark Stage Built!", "8 Levels to Next Stage", "+25"},
        {"0202030202000080030", "Big Ben", "Landmark Stage Built!", "8 Levels to Completion", "+30"},
        {"0203040303003000030", "Big Ben", "Landmark Complete!", "300 Coins to Unveil", "+30"},
        {"0102040304004000025", "Eiffel Tower", "Landmark Complete!", "400 Coins to Level 2", "+25"},
        {"0204050404007000000", "Big Ben", "Landmark Unveiled!", "700 Coins to Level 2", ""},
        {"0205060505016000000", "Big Ben", "Landmark Upgraded!", "1600 Coins to Level 3", ""},
        {"0206070506000000000", "Big Ben", "Landmark Upgraded!", "No Further Upgrades", ""},
        {"0708091010000000000", "Blarney Castle", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui_->showLandmarksUpdate(c.code, 0);
        seconds(0.1);
        EXPECT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE);
        EXPECT_TRUE(shown(card()));
        EXPECT_EQ(line("NameLabel"), c.name);
        EXPECT_EQ(line("TitleLabel"), c.title);
        EXPECT_EQ(line("StatusLabel"), c.status);
        // An empty reward string starts with its terminating zero, so this expects the reward text
        // and the coin to be hidden together.
        EXPECT_EQ(active("Reward"), *c.reward != 0);
        EXPECT_EQ(active("Coin"), *c.reward != 0);
        // The label's text is compared only when it is visible; what a hidden label holds is left
        // open.
        if (*c.reward) {
            EXPECT_EQ(line("Reward"), c.reward);
        }
        // Together with the 0.1 s above this makes 2.1 s on screen, just past the time during
        // which back is ignored. The card has to be gone before the next code is shown in the same
        // scene.
        seconds(2.0);
        press("back");
        EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
    }
    // A code of another length shows nothing.
    ui_->showLandmarksUpdate("030001010100005000", 0);
    // The accepted codes have 19 digits; the one before this has 18 and this one 20, so both sides
    // of the length check are covered.
    ui_->showLandmarksUpdate("03000101010000500000", 0);
    seconds(0.1);
    EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
}

TEST_F(LandmarkCardTest, BackWaitsTwoSecondsThenContinuesWhatTheCallbackSays) {
    load();
    for (int32_t callback : {0, 2, 3}) {
        SCOPED_TRACE(callback);
        // Hides the back button first, so that finding it shown at the end of the pass can only
        // come from this dismissal and not from the previous callback.
        ui_->externalShowBackButton(false);
        ui_->showLandmarksUpdate("0300010101000050000", callback);
        // The first press lands at 1.0 s and is ignored. It uses 0.6 s itself, so after the next
        // 0.6 s the second press lands at about 2.2 s and is accepted.
        seconds(1.0);
        press("back");
        EXPECT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE) << "not before 2 s";
        seconds(0.6);
        press("back");
        EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
        // Callback 0 leaves the back button hidden, while 2 and 3 bring it back.
        EXPECT_EQ(shown(ui_->backButton), callback != 0);
    }
    // Callback 1 goes back to the landmark steps: with none pending the rewards end.
    prefs().lmSt[1] = 2;
    // Big Ben stands at state 2 with 8 levels counted, which is enough for a further step.
    // Dismissing with callback 1 must therefore move it to state 3 and put up another card, not
    // return to the main screen.
    prefs().lmLev[1] = 8;
    ui_->showLandmarksUpdate("0201020202000080030", 1);
    seconds(2.1);
    press("back");
    seconds(0.5);
    EXPECT_EQ(prefs().lmSt[1], 3) << "the next step was taken";
    EXPECT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE);
}

// Codes leave the queue from the front when their card opens, not when it is dismissed: one is
// left while the first card is up, and none while the second is.
TEST_F(LandmarkCardTest, TheMainScreenShowsEveryQueuedCodeInTurn) {
    load();
    GameModel::landmarkUpdates = {"0100010101000030000", "0200010101000050000"};
    seconds(0.6);
    ASSERT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE);
    EXPECT_EQ(line("NameLabel"), "Eiffel Tower");
    EXPECT_EQ(ui_->lucDissmissCallback, 0);
    // Serves two checks: the second code stays queued for as long as a card is open, and the first
    // card becomes old enough for back to work.
    seconds(2.0);
    EXPECT_EQ(line("NameLabel"), "Eiffel Tower") << "the next one waits while a card is up";
    EXPECT_EQ(GameModel::landmarkUpdates.size(), 1u);
    press("back");
    seconds(0.6);
    ASSERT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE);
    EXPECT_EQ(line("NameLabel"), "Big Ben");
    EXPECT_TRUE(GameModel::landmarkUpdates.empty());
    seconds(2.0);
    press("back");
    // Longer than the 0.6 s in which a queued code opened its card, so a card shown twice would be
    // noticed here.
    seconds(1.0);
    EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
}

// The card changes pictures while it is up, from 300 (landmark 3, state 0) to 301 (state 1). A
// load event must be matched against lucIconImg, since pictures can finish loading in a different
// order from the one in which they are needed.
TEST_F(LandmarkCardTest, OnlyThePictureOnShowGoesOnTheCard) {
    load();
    ui_->showLandmarksUpdate("0300010101000050000", 0);
    EXPECT_EQ(ui_->lucIconImg, 300);
    seconds(1.3);
    EXPECT_EQ(ui_->lucIconImg, 301) << "the reveal shows the state after";
    const engine::Sprite* after = icon();
    // The "before" picture landing late stays off the card.
    GameModel::GMLandmarkSpriteLoaded.raise(300, 2);
    // Compares with the sprite taken before the event, so it holds whether or not picture 301 had
    // already arrived.
    EXPECT_EQ(icon(), after);
    GameModel::GMLandmarkSpriteLoaded.raise(301, 2);
    EXPECT_EQ(icon(), GameModel::landmarkSprite(301, 0).get());
}

TEST_F(LandmarkCardTest, TheChestsLandmarkCardTakesOnlyThePictureItShows) {
    load();
    // Builds by hand the Landmark/Root/Icon tree in which the controller looks for the picture, so
    // no chest has to be opened.
    auto* chestCard = driver_->engine().activeScene().createRoot("Landmark");
    auto* root = chestCard->addChild(std::make_unique<engine::GameObject>("Root"));
    auto* image = root->addChild(std::make_unique<engine::GameObject>("Icon"))->addComponent<engine::Image>();
    ui_->currentRGO = chestCard;
    ui_->rewardIconImg = 305;
    GameModel::landmarkSprite(304, 0);
    GameModel::landmarkSprite(305, 0);
    // Lets the two requested sprites load before the events are raised by hand; the image must
    // still be empty after that, because the check for 304 expects null.
    seconds(0.5);
    GameModel::GMLandmarkSpriteLoaded.raise(304, 3);
    EXPECT_EQ(image->spriteAsset, nullptr);
    GameModel::GMLandmarkSpriteLoaded.raise(305, 3);
    EXPECT_EQ(image->spriteAsset, GameModel::landmarkSprite(305, 0));
    // Takes the test's own object back out of the controller, so that it does not stay the current
    // reward after the test.
    ui_->currentRGO = nullptr;
}

// The second argument is -1 for a main picture and a path's number otherwise; the third is the
// delay in seconds before the card. The saved state changes at once, but the card is still absent
// after 0.5 s and up after 1.1 s.
TEST_F(LandmarkCardTest, ACompletedMainPictureDiscoversOneLandmarkAtATime) {
    load();
    prefs().lmksOn = true;
    EXPECT_FALSE(ui_->postMosaicRatingLandmarkCheck(12, 3, 1.0f)) << "a path picture";
    prefs().lmksOn = false;
    EXPECT_FALSE(ui_->postMosaicRatingLandmarkCheck(12, -1, 1.0f)) << "landmarks off";
    prefs().lmksOn = true;
    EXPECT_TRUE(ui_->postMosaicRatingLandmarkCheck(12, -1, 1.0f));
    EXPECT_EQ(prefs().lmSt[0], 1);
    EXPECT_EQ(prefs().lmSt[1], 0) << "one landmark per picture";
    seconds(0.5);
    EXPECT_EQ(ui_->curState, UIController::UI_IN_MAIN);
    seconds(0.6);
    EXPECT_EQ(ui_->curState, UIController::UI_IN_LANDMARK_UPDATE);
    EXPECT_EQ(line("TitleLabel"), "Landmark Discovered!");
    EXPECT_EQ(ui_->lucDissmissCallback, 2);
    // Called while the first card is still open: discovery depends on the saved states and the
    // picture number, not on the screen.
    EXPECT_TRUE(ui_->postMosaicRatingLandmarkCheck(12, -1, 1.0f));
    EXPECT_EQ(prefs().lmSt[1], 1);
    EXPECT_FALSE(ui_->postMosaicRatingLandmarkCheck(12, -1, 1.0f)) << "landmark 3 needs picture 25";
}

TEST_F(LandmarkCardTest, ThePanesCardsCarryTheTablesTexts) {
    load();
    engine::GameObject* list =
        driver_->engine().findQuiet("Canvas/LandmarksPane/Scroll View/Viewport/Content");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children().size(), 15u);
    const auto& db = *GameModel::theLandmarksDB;
    // Goes by the table's ids and finds each card by its two-digit name, so id 1 is looked up as
    // "01". The order of the cards in the list does not matter.
    for (const auto& [id, lm] : db.landmarks) {
        SCOPED_TRACE(id);
        char name[8];
        std::snprintf(name, sizeof name, "%02d", id);
        engine::GameObject* c = list->findQuiet(name);
        ASSERT_NE(c, nullptr);
        auto text = [c](const char* path) { return c->findQuiet(path)->getComponent<engine::Text>()->text; };
        EXPECT_EQ(text("Name"), lm.name);
        EXPECT_EQ(text("Loc"), lm.loc);
        // The country is whatever follows the last comma and space of the location, so a location
        // in the table has to contain that separator.
        EXPECT_EQ(lm.loc.substr(lm.loc.rfind(", ") + 2), text("Country"));
        // Searches for the rate inside the label because other words may surround it. Index 2 is
        // the last level's rate, the one both labels quote.
        EXPECT_NE(text("Potential").find(std::to_string(lm.cpd[2]) + " Coins/Day"), std::string::npos);
        EXPECT_NE(text("FinalCPD").find(std::to_string(lm.cpd[2]) + " Coins/Day"), std::string::npos);
        EXPECT_EQ(c->findQuiet("Flag")->getComponent<engine::Image>()->sprite,
                  "Atlases/FixedAtlas/Flag" + lm.cCode);
    }
}

// The states are written after load(), so the pane has to read them when it opens. Each of the
// first five cards shows a different case, and the expected numbers follow from the values set
// here.
TEST_F(LandmarkCardTest, OpeningThePaneDrawsEachCardForItsState) {
    load();
    prefs().mMax = 30;
    prefs().lmSt[0] = 5;  // level 2
    prefs().lmLCT[0] = GameModel::timestamp() - 86400;
    prefs().lmSt[1] = 3;  // waiting to be unveiled
    prefs().lmAC[1] = 100;
    prefs().lmSt[2] = 2;  // building stage 2 of 3
    prefs().lmLev[2] = 4;
    press("landmarks");
    seconds(0.6);
    ASSERT_EQ(ui_->curState, UIController::UI_IN_LANDMARKS);
    engine::GameObject* list =
        driver_->engine().findQuiet("Canvas/LandmarksPane/Scroll View/Viewport/Content");
    // Both helpers use the found object without a null check, so a renamed child crashes the test
    // instead of failing an expectation.
    auto on = [list](const char* path) { return list->findQuiet(path)->activeSelf(); };
    auto text = [list](const char* path) {
        return list->findQuiet(path)->getComponent<engine::Text>()->text;
    };
    EXPECT_TRUE(on("01/CollectorProgress"));
    EXPECT_TRUE(on("01/Flag"));
    EXPECT_FALSE(on("01/Country"));
    // One day has passed since the last collection at 20 coins a day, which gives 20 in the
    // collector; its size of 60 is three times that rate.
    EXPECT_EQ(text("01/CollectorProgress/CollectorPBText"), "20");
    EXPECT_EQ(text("01/CollectorProgress/CollectorPBSize"), "60");
    EXPECT_EQ(text("01/UpgradeLabel"), "Upgrade to Level 3");
    EXPECT_EQ(text("01/UpgradeLabel/UpgradeResultLabel"), "20 +10 Coins/Day");
    EXPECT_TRUE(on("01/CollectorProgress/Star2"));
    EXPECT_FALSE(on("01/CollectorProgress/Star3"));
    EXPECT_EQ(text("02/UpgradeLabel"), "Unveil Landmark");
    // 100 of the 300 coins are already paid through lmAC, so the button asks for the remaining
    // 200.
    EXPECT_EQ(text("02/CompleteButton/Label"), "Unveil  200");
    EXPECT_EQ(text("02/UpgradeLabel/UpgradeProgressBar/UpgradePBText"), "100/300 Coins");
    EXPECT_EQ(text("03/BuildLabel"), "Build 2 of 3");
    EXPECT_EQ(text("03/BuildLabel/BuildProgressBar/BuildPBText"), "4/10 Levels");
    EXPECT_FALSE(on("04/Name"));
    EXPECT_TRUE(on("04/MosToGo"));
    EXPECT_EQ(text("04/MosToGo"), "11 Default Mosaics To Go");
    EXPECT_FALSE(on("05/MosToGo")) << "only the first undiscovered card counts its pictures";
}

}  // namespace
