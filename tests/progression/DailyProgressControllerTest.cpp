// The daily calendar in the shipped main scene: the check marks and rewards it draws from the player
// record, and the timed reveal of a new solve on the frame clock (check, avatar or wheel, fly-out,
// gold and item fly-ins, next series), also when the pane is left part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/SkinsDB.h"
#include "platform/DrawList.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "progression/DailyProgressController.h"
#include "ui/CurrencyController.h"
#include "ui/InterfaceTestFixture.h"
#include "ui/UIGradient.h"

namespace {

// Drives the daily calendar of the loaded main scene and reads the result back from the scene's
// own objects: sprite names, grey materials, active flags, particle calls and the gold indicator.
// Some tests call setupDailyProgressPane directly and look at the still picture. The others start
// a reveal with revealSolve and then step the frame clock with until, looking just before and just
// after the moment something should happen. The player record and the GameModel globals are shared
// with the controller, so a test sets them before it draws or reveals.
class DailyProgressControllerTest : public InterfaceTest {
  protected:
    // The resource root has to change before load(), so that the scene finds the built art. A
    // failed ASSERT in here skips the test body, but TearDown still runs and puts the old root
    // back.
    void SetUp() override {
        InterfaceTest::SetUp();
        // The avatar atlas is a built-in resource of the built art.
        oldResources_ = engine::Resources::root();
        engine::Resources::setRoot(VANTORIL_BUILD_ASSETS "/Resources");
        load();
        // The skin's main atlas arrives a few frames after the scene starts.
        for (int i = 0; i < 100 && !GameModel::skinMainAtlas; ++i) driver_->advanceFrames(1);
        ASSERT_NE(GameModel::skinMainAtlas, nullptr);
        daily =
            driver_->engine().findGlobal("DailyProgressController")->getComponent<DailyProgressController>();
        ASSERT_NE(daily, nullptr);
        pane = daily->dailyProgressPane;
        ASSERT_NE(pane, nullptr);
        prefs().dpMon = 3;
        // Today's daily puzzle and prize are already drawn: the day loop leaves the month alone.
        prefs().dpDay = prefs().ddDay = GameModel::localDayNumber();
    }
    void TearDown() override {
        engine::Resources::setRoot(oldResources_);
        InterfaceTest::TearDown();
    }

    // Paths are relative to the pane. A missing object fails the test here and gives null, which
    // the helpers below turn into a plain value instead of crashing.
    engine::Image* image(const std::string& path) {
        engine::GameObject* go = pane->findQuiet(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->getComponent<engine::Image>() : nullptr;
    }
    std::string sprite(const std::string& path) {
        engine::Image* i = image(path);
        return i ? i->sprite : "<none>";
    }
    // Only the shader is compared, so an image counts as greyed when its material uses the same
    // shader as the controller's disabledMaterial.
    bool greyed(const std::string& path) {
        engine::Image* i = image(path);
        return i && i->material.shader == daily->disabledMaterial.shader;
    }
    // Check indexes start at 0 and run on through the month, so the series that is current after b
    // solves is also the one that holds check b. Index 4 is found under Series0 and index 5 under
    // Series1.
    std::string check(int32_t b) {
        return sprite("Series" + std::to_string(DailyProgressController::dailyCurSeries(b)) + "/Check" +
                      std::to_string(b));
    }
    // The fly-in objects now on screen, by the sprite they show.
    std::vector<std::string> flyIns() {
        std::vector<std::string> out;
        for (const auto& c : pane->parent()->children())
            if (c->name() == daily->avatarAnimatorTemplate)
                out.push_back(c->getComponent<engine::Image>()->sprite);
        return out;
    }
    // Counts the "play" entries in the system's list of calls, so the number is a running total
    // and does not tell whether the effect is still showing.
    int plays(const char* ps) {
        auto* p = pane->parent()->findQuiet(ps)->getComponent<engine::ParticleSystem>();
        return static_cast<int>(std::count(p->calls().begin(), p->calls().end(), "play"));
    }
    // Its lastBalance is what the tests compare to learn when the gold arrives.
    CurrencyController& gold() { return *daily->goldIndicator->getComponent<CurrencyController>(); }

    // Opens the calendar the way the interface does after a solved daily puzzle.
    void revealSolve(int32_t solved) {
        prefs().dpSlv = solved;
        ui_->externalShowDailyProgressPane(true);
        driver_->advanceFrames(1);
        // The frame just run is counted as 0.05 s of the reveal, so later times are measured from
        // its beginning.
        elapsed_ = 0.05;
    }
    // Runs the frame clock to `t` seconds after the reveal began.
    void until(double t) {
        // Times are absolute and must grow within a test: until(1.05) after until(0.95) advances
        // the clock by 0.1 s.
        driver_->advanceSeconds(t - elapsed_);
        elapsed_ = t;
    }

    DailyProgressController* daily = nullptr;
    engine::GameObject* pane = nullptr;
    double elapsed_ = 0;
    std::string oldResources_;
};

// Solved checks get a mark, the rest of the current series Checkno and later series CheckNone.
// With twelve solves the current series covers checks 11 to 17, so 12 to 17 are open and 18 is
// still blank.
TEST_F(DailyProgressControllerTest, TheCheckMatrixFollowsTheSolvesAndTodaysPuzzle) {
    struct Case {
        const char* what;
        int32_t solves, dpFlg;
        bool complete;
        std::map<int32_t, std::string> expect;  // check index -> sprite; others as below
    } cases[] = {
        {"new month, not started",
         0,
         0,
         false,
         {{0, "Checkno"}, {4, "Checkno"}, {5, "CheckNone"}, {25, "CheckNone"}}},
        {"new month, started", 0, 1, false, {{0, "Checkstart"}, {1, "Checkno"}, {5, "CheckNone"}}},
        {"twelve solves",
         12,
         0,
         false,
         {{0, "Checkmark"}, {11, "Checkmark"}, {12, "Checkno"}, {17, "Checkno"}, {18, "CheckNone"}}},
        {"drawn for the reveal", 4, 0, true, {{3, "Checkmark"}, {4, "Checkstart"}, {5, "CheckNone"}}},
        {"past the last check", 30, 3, false, {{0, "Checkmark"}, {25, "Checkmark"}}},
    };
    // The cases redraw the same pane one after another, so each setup also has to replace the
    // sprites left by the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().dpFlg = c.dpFlg;
        daily->setupDailyProgressPane(c.solves, c.complete);
        for (const auto& [b, s] : c.expect) EXPECT_EQ(check(b), s) << "check " << b;
        if (c.solves == 0) {
            // With no solves only the five checks of the first series are open, which leaves 26 -
            // 5 = 21 blank.
            int none = 0;
            for (int32_t b = 0; b < 26; ++b) none += check(b) == "CheckNone";
            EXPECT_EQ(none, 21);
        }
    }
    EXPECT_EQ(pane->findQuiet("Month")->getComponent<engine::Text>()->text, "March");
}

// The avatar number is 4201 plus dpAvS plus the series, so series 2 shows 4203 at dpAvS 0, and a
// later series takes the variant with a D. At dpAvS 50 the first two series show 4251 and 4252,
// and the last two get wheels instead.
TEST_F(DailyProgressControllerTest, AvatarsAndWheelsOfTheSeriesAtTheStartAndAtTheEndOfTheAvatars) {
    prefs().dpAvS = 0;
    daily->setupDailyProgressPane(12, false);
    // Earned, current (grey), later (its locked variant).
    EXPECT_EQ(sprite("Series0/Avatar"), "4201");
    EXPECT_FALSE(greyed("Series0/Avatar"));
    EXPECT_EQ(sprite("Series2/Avatar"), "4203");
    EXPECT_TRUE(greyed("Series2/Avatar"));
    EXPECT_EQ(sprite("Series3/Avatar"), "4204D");
    {
        // The grey material draws the picture greyed; an earned avatar in its own colours.
        ui_->hitButtonForced("back");
        ui_->externalShowDailyProgressPane(false);
        driver_->advanceFrames(10);
        // The pane is set up again once it is open, so that the picture is the one of twelve
        // solves. The frame after it is needed because a setup switches the series off until the
        // frame ends.
        daily->setupDailyProgressPane(12, false);
        driver_->advanceFrames(1);
        engine::SceneDrawer drawer;
        engine::DrawList list;
        drawer.build(driver_->engine(), list);
        std::map<std::string, bool> grey;
        // Every series names its picture "Avatar", so the draw items are told apart by the name of
        // their parent.
        for (const auto& item : list.items)
            if (item.object && item.object->name() == "Avatar")
                grey[item.object->parent()->name()] = item.grey;
        EXPECT_TRUE(grey["Series2"]);
        EXPECT_FALSE(grey["Series0"]);
    }
    EXPECT_FALSE(pane->findQuiet("Series3/Wheel")->activeSelf());
    EXPECT_EQ(sprite("Series1/Reward/Icon"), "GoldCoin");
    EXPECT_EQ(sprite("EDReward/Icon"), "GoldCoin");
    // The series items the fly-ins show: series 3's single wand and its two Zaps.
    EXPECT_EQ(sprite("Series3/Reward2/Icon"), "Atlases/FixedAtlas/Item7Real");
    EXPECT_EQ(sprite("Series3/Reward3/Icon"), "Atlases/FixedAtlas/Item1Real");

    prefs().dpAvS = 50;
    daily->setupDailyProgressPane(0, false);
    EXPECT_EQ(sprite("Series0/Avatar"), "4251");
    EXPECT_EQ(sprite("Series1/Avatar"), "4252D");
    for (const char* s : {"Series2", "Series3"}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(pane->findQuiet(std::string(s) + "/Avatar")->activeSelf());
        EXPECT_TRUE(pane->findQuiet(std::string(s) + "/Wheel")->activeSelf());
        EXPECT_EQ(sprite(std::string(s) + "/Wheel/Layer2"), "RewardsWheelL2");
        EXPECT_TRUE(greyed(std::string(s) + "/Wheel"));
        EXPECT_TRUE(greyed(std::string(s) + "/Wheel/Layer3"));
    }
    // The series come back at the end of the frame with their new colours.
    EXPECT_FALSE(pane->findQuiet("Series0")->activeSelf());
    driver_->advanceFrames(1);
    EXPECT_TRUE(pane->findQuiet("Series0")->activeSelf());
    EXPECT_TRUE(pane->findQuiet("Frame")->activeSelf());
    const engine::Color dps0 = (GameModel::theSkinsDB ? *GameModel::theSkinsDB : SkinsDB{})
                                   .elementColor(GameModel::lastSkin, "dps0", 1);
    // A later series has its gradient colour mixed half and half with 0.8, so a red of 0.4 in dps0
    // would give 0.6 here.
    const engine::Color later = pane->findQuiet("Series3")->getComponent<UIGradient>()->m_color1;
    EXPECT_NEAR(later.r, (dps0.r + 0.8f) / 2, 1e-4);
}

// Five solves complete the first series, so the whole chain runs: check at about 1 s, avatar at 2,
// its fly-out at 3.5, gold at 4.5, the items from about 5.6 and the next series at 7.
TEST_F(DailyProgressControllerTest, TheRevealOfTheFifthSolveRunsOnItsTimeline) {
    GameModel::myGold = 180;  // the series' 50 were paid when the board was solved
    prefs().dpAvS = 0;
    revealSolve(5);
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_DAILYPROGRESS);
    EXPECT_EQ(check(4), "Checkstart");
    until(0.95);
    EXPECT_EQ(check(4), "Checkstart");
    until(1.05);
    EXPECT_EQ(check(4), "Checkmark");
    EXPECT_EQ(plays("CheckRevealPS"), 1);
    EXPECT_TRUE(greyed("Series0/Avatar"));
    until(2.05);
    EXPECT_FALSE(greyed("Series0/Avatar"));
    EXPECT_EQ(plays("AvatarRevealPS"), 1);
    until(3.45);
    EXPECT_TRUE(flyIns().empty());
    until(3.55);
    EXPECT_EQ(flyIns(), std::vector<std::string>{"4201"});
    const int32_t shownBefore = gold().lastBalance;
    until(4.45);
    EXPECT_EQ(gold().lastBalance, shownBefore);
    until(4.6);
    EXPECT_EQ(gold().lastBalance, 180) << "the gold counts up to the balance the reveal began with";
    until(5.65);
    // The list must match exactly, so the avatar that flew out earlier has to be gone from the
    // pane's parent by now.
    EXPECT_EQ(flyIns(), std::vector<std::string>{"Atlases/FixedAtlas/Item0Real"});
    until(5.85);
    EXPECT_EQ(flyIns(),
              (std::vector<std::string>{"Atlases/FixedAtlas/Item0Real", "Atlases/FixedAtlas/Item2Real"}));
    EXPECT_EQ(check(5), "CheckNone");
    until(7.05);
    EXPECT_EQ(plays("CardRevealPS"), 1);
    // The second series has six checks, 5 to 10, and all of them open together.
    for (int32_t b = 5; b <= 10; ++b) EXPECT_EQ(check(b), "Checkno") << b;
    EXPECT_EQ(sprite("Series1/Avatar"), "4202");
    EXPECT_TRUE(greyed("Series1/Avatar"));
    until(8.0);
    EXPECT_TRUE(flyIns().empty());
}

// Solve 26 ends the fourth and last series. Its items still fly in, but no series follows, so the
// card effect must not play.
TEST_F(DailyProgressControllerTest, TheLastSeriesFliesOneWandAndTwoZapsAndOpensNothing) {
    revealSolve(26);
    until(5.65);
    EXPECT_EQ(flyIns(), std::vector<std::string>{"Atlases/FixedAtlas/Item7Real"});
    until(5.85);
    // The two Zaps are counted instead of comparing the whole list, so the check does not depend
    // on the order of the objects or on the wand still being there.
    std::vector<std::string> shown = flyIns();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Atlases/FixedAtlas/Item1Real"), 2);
    until(8.0);
    EXPECT_EQ(plays("CardRevealPS"), 0);
}

// After 26 solves no check is left to reveal, so the marks are complete from the start and the
// gold comes at about 1 s instead of 4.5 s.
TEST_F(DailyProgressControllerTest, APastTheMonthSolveOnlyFliesTheExtraDayGold) {
    GameModel::myGold = 1000;
    revealSolve(27);
    for (int32_t b = 0; b < 26; ++b) EXPECT_EQ(check(b), "Checkmark") << b;
    until(0.95);
    EXPECT_NE(gold().lastBalance, 1000);
    until(1.1);
    EXPECT_EQ(gold().lastBalance, 1000);
    until(8.0);
    EXPECT_EQ(plays("CheckRevealPS"), 0);
    EXPECT_EQ(plays("AvatarRevealPS"), 0);
    EXPECT_EQ(plays("CardRevealPS"), 0);
}

TEST_F(DailyProgressControllerTest, AWheelSeriesRevealsItsWheelWithoutAFlyOut) {
    prefs().dpAvS = 50;
    // Solve 18 completes the series with index 2, which has a wheel as its prize when dpAvS is 50.
    revealSolve(18);
    EXPECT_TRUE(greyed("Series2/Wheel"));
    until(2.05);
    EXPECT_FALSE(greyed("Series2/Wheel"));
    EXPECT_FALSE(greyed("Series2/Wheel/Layer2"));
    // 4.0 s lies after the moment an avatar would have flown out, 3.5 s, and before the first item
    // at about 5.6 s, so an empty list here means the wheel stays in place.
    until(4.0);
    EXPECT_TRUE(flyIns().empty());
    until(7.05);
    // The next series is a wheel too: its avatar image stays hidden.
    EXPECT_FALSE(pane->findQuiet("Series3/Avatar")->activeSelf());
}

// Solve 11 ends the second series. The pane is left at 3 s, before the gold is due at about 4.5 s,
// and the balance must still reach 300 with the main screen showing.
TEST_F(DailyProgressControllerTest, LeavingThreeSecondsIntoASeriesEndOnlyTheGoldStillFlies) {
    GameModel::myGold = 300;
    revealSolve(11);
    until(3.0);
    ui_->hitButtonForced("back");
    until(3.2);
    ASSERT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN);
    until(4.6);
    EXPECT_EQ(gold().lastBalance, 300);
    until(8.0);
    EXPECT_TRUE(flyIns().empty());
    EXPECT_EQ(plays("CardRevealPS"), 0);
    // Check 11 is the first of the third series and would have turned to Checkno had that series
    // opened.
    EXPECT_EQ(check(11), "CheckNone") << "the next series did not open";
}

TEST_F(DailyProgressControllerTest, MissingArtLeavesAvatarsEmptyAndKeepsTheSkinSprites) {
    daily->setupDailyProgressPane(12, false);
    // Without the skin's atlas the checks and icons keep what they showed.
    GameModel::skinMainAtlas = nullptr;
    // A setup for no solves would draw check 3 as Checkno, so the mark left from the twelve solves
    // shows that the old sprite was kept.
    daily->setupDailyProgressPane(0, false);
    EXPECT_EQ(check(3), "Checkmark");
    EXPECT_EQ(sprite("Series0/Reward/Icon"), "GoldCoin");
    // An avatar atlas without the series' avatars leaves their images empty.
    engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>("Atlases/AvatarAtlas", "none.png",
                                                                           std::vector<engine::Sprite>{}));
    // The atlas registered under the avatars' name holds no sprites, so each lookup fails. The
    // images must then lose their sprite and also the grey material of the earlier setups.
    daily->setupDailyProgressPane(0, false);
    for (int s = 0; s < 4; ++s) {
        engine::Image* avatar = image("Series" + std::to_string(s) + "/Avatar");
        EXPECT_EQ(avatar->sprite, "");
        EXPECT_EQ(avatar->spriteAsset, nullptr);
        EXPECT_TRUE(avatar->material.shader.empty());
    }
}

// The current series changes at 5, 11, 18 and 26 solves, which makes the series 5, 6, 7 and 8
// checks long. dailySeriesComplete gives the number of the series, counted from 1, only at exactly
// those solves and 0 otherwise; from 26 on the current series stays 3.
TEST_F(DailyProgressControllerTest, SeriesRulesOfTheMonth) {
    struct Case {
        int32_t solves, series, completes;
    } cases[] = {{0, 0, 0},  {4, 0, 0},  {5, 1, 1},  {10, 1, 0}, {11, 2, 2},
                 {17, 2, 0}, {18, 3, 3}, {26, 3, 4}, {40, 3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DailyProgressController::dailyCurSeries(c.solves), c.series) << c.solves;
        EXPECT_EQ(DailyProgressController::dailySeriesComplete(c.solves), c.completes) << c.solves;
    }
    // Start plus length must give each series' end. Index 4 stands for the solves past the last
    // check and runs to 31, so kSeriesEnds is read only for indexes 0 to 3.
    for (int32_t s = 0; s <= 4; ++s)
        EXPECT_EQ(
            DailyProgressController::dailySeriesStart(s) + DailyProgressController::dailySeriesLength(s),
            s < 4 ? DailyProgressController::kSeriesEnds[s] : 31);
    // Months count from 1, and 0 gives an empty name.
    EXPECT_EQ(GameModel::monthName(12), "December");
    EXPECT_EQ(GameModel::monthName(0), "");
}

}  // namespace
