// The reward wheel in the shipped main scene on the frame clock: the untouched wheel's timeline, touches
// before it is ready, a held finger, the early stop on the prize, every prize credited once with its
// analytics event, the day without ads, and the prize cleared and saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Input.h"
#include "platform/headless/HeadlessDevice.h"
#include "progression/RewardWheelController.h"
#include "storage/RecordJson.h"
#include "ui/CurrencyController.h"
#include "ui/InterfaceTestFixture.h"

namespace {

using RW = RewardWheelController;

// Drives the real wheel through the interface: open() presses the button, until() and finger()
// move the frame clock, and the tests read state, rotor and preferences between steps. A failed
// ASSERT inside a helper leaves that helper alone, while one in SetUp keeps the test body from
// running.
class RewardWheelControllerTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        scores().local.tgp = 20;
        // Today's prize was drawn already: the day loop draws no other.
        prefs().dpDay = prefs().ddDay = GameModel::localDayNumber();
        // The score and day values above must be in place before the scene loads, because its day
        // loop reads them.
        load();
        // Ends as soon as the atlas is there and gives up after 100 frames, which is 5 s at 0.05 s
        // a frame.
        for (int i = 0; i < 100 && !GameModel::skinMainAtlas; ++i) driver_->advanceFrames(1);
        wheel = ui_->rewardWheel->getComponent<RewardWheelController>();
        ASSERT_NE(wheel, nullptr);
    }

    // Holds a prize and opens the wheel with its command from the main screen.
    void open(int32_t item, int32_t quant) {
        // The prize goes into the preferences before the button is pressed, so the wheel finds it
        // when it opens.
        prefs().ddItem = item;
        prefs().ddQuant = quant;
        // A test that opens the wheel repeatedly must first have waited until the previous run
        // returned to the main screen.
        ASSERT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN);
        ui_->hitButtonDebounced("rewardwheel");
        driver_->advanceFrames(1);
        ASSERT_EQ(GameModel::theUIState, UIController::UI_IN_REWARDWHEEL);
        elapsed_ = 0.05;
    }
    // Moves to an absolute time since the wheel was opened, not by a duration: until(0.45)
    // followed by until(0.55) advances 0.1 s. The time must not lie before elapsed_.
    void until(double t) {
        driver_->advanceSeconds(t - elapsed_);
        elapsed_ = t;
    }
    // One frame with a finger touching down, held or lifted.
    void finger(int id, engine::TouchPhase phase) {
        engine::Input::injectTouch(id, {100, 100}, phase);
        driver_->advanceFrames(1);
        elapsed_ += 0.05;
    }
    // Takes three frames, 0.15 s in all. The last one has no new touch, so the lifted finger is
    // gone before the test goes on.
    void tap(int id) {
        finger(id, engine::TouchPhase::Began);
        finger(id, engine::TouchPhase::Ended);
        driver_->advanceFrames(1);
        elapsed_ += 0.05;
    }
    static int16_t state() { return GameModel::rewardWheelState; }
    // The angle keeps adding up over full turns and is not wrapped at 360, so a resting rotor
    // reads above 1000.
    float rotor() const { return wheel->dummyWheel->transform().localRotationZ; }
    engine::GameObject* popup(int slot) {
        return wheel->gameObject()->findQuiet("WheelMech/Items/Item" + std::to_string(slot));
    }
    // Counts over the whole event log, so events of earlier runs in the same test are included.
    int32_t collected(const std::string& item) {
        int32_t n = 0;
        for (const auto& e : analytics().events())
            if (e.name == "daily_reward_collected" && e.text("reward_item") == item) ++n;
        return n;
    }
    // Ignores the prize name, which exposes a second credit reported under a different one.
    int32_t collectedAny() {
        int32_t n = 0;
        for (const auto& e : analytics().events()) n += e.name == "daily_reward_collected";
        return n;
    }

    // Belongs to the loaded scene; SetUp looks it up and the fixture does not delete it.
    RewardWheelController* wheel = nullptr;
    // Seconds since open() pressed the button. until() relies on it, so frames run directly on
    // driver_ have to be added by hand if a later until() is to land exactly.
    double elapsed_ = 0;
};

// Samples 0.05 s before and after most changes: ready at 0.5, spinning by itself at 5.5, stopped
// at 11.5, credited at 14.5, closed at 16.5. Changing a duration in the controller shifts the
// later samples too.
TEST_F(RewardWheelControllerTest, AnUntouchedWheelRunsItsWholeTimeline) {
    GameModel::analyticsReady = true;
    GameModel::myGold = 100;
    open(31, 50);
    EXPECT_EQ(state(), RW::RW_PRESENTED);
    until(0.45);
    EXPECT_EQ(state(), RW::RW_PRESENTED);
    until(0.55);
    EXPECT_EQ(state(), RW::RW_READY);
    until(5.45);
    EXPECT_EQ(state(), RW::RW_READY);
    until(5.55);
    EXPECT_EQ(state(), RW::RW_SPINNING);
    until(8.0);
    EXPECT_GT(rotor(), 100) << "the rotor turns";
    until(11.45);
    EXPECT_EQ(state(), RW::RW_SPINNING);
    // 3 * 32.72 + 1096.36 = 1194.52. The 1096.36 is three full turns plus 16.36, half a slot, so
    // the rotor rests in the middle of slot 3. It is already there while the state still says
    // spinning.
    EXPECT_NEAR(rotor(), 3 * 32.72f + 1096.36f, 0.01) << "the rotor rests on the gold slot";
    EXPECT_GT(popup(3)->transform().localScale.x, 1.5f) << "the prize's pop-up shows under the pointer";
    until(11.55);
    EXPECT_EQ(state(), RW::RW_STOPPED);
    until(12.6);
    EXPECT_EQ(state(), RW::RW_COLLECTING);
    engine::GameObject* shown = wheel->rewardHandler->findQuiet("Reward");
    ASSERT_NE(shown, nullptr);
    // The amount is on show about two seconds before the gold is added, so display and credit are
    // checked apart.
    EXPECT_EQ(shown->findQuiet("Quant")->getComponent<engine::Text>()->text, "x50");
    until(14.45);
    EXPECT_EQ(GameModel::myGold, 100);
    until(14.55);
    EXPECT_EQ(GameModel::myGold, 150);
    EXPECT_EQ(collected("Gold50"), 1);
    EXPECT_EQ(prefs().ddItem, -1);
    EXPECT_EQ(savedPrefs().ddItem, -1) << "the cleared prize is saved at once";
    until(16.45);
    EXPECT_EQ(state(), RW::RW_COLLECTING);
    until(16.6);
    EXPECT_EQ(state(), RW::RW_CLOSED);
    until(17.5);
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN);
    // Read again after the return to the main screen, where a second credit on closing would show
    // as 200.
    EXPECT_EQ(GameModel::myGold, 150) << "credited once";
    EXPECT_EQ(collectedAny(), 1);
}

TEST_F(RewardWheelControllerTest, TouchesBeforeReadyAndFingersAlreadyDownAreIgnored) {
    // A finger that was down when the wheel opened.
    engine::Input::injectTouch(7, {50, 50}, engine::TouchPhase::Began);
    open(201, 1);
    until(0.2);
    // Runs from 0.2 to 0.35 s, wholly before the wheel becomes ready at half a second.
    tap(1);
    EXPECT_EQ(state(), RW::RW_PRESENTED) << "a touch before the wheel is ready does nothing";
    until(1.0);
    EXPECT_EQ(state(), RW::RW_READY);
    finger(7, engine::TouchPhase::Stationary);
    EXPECT_EQ(state(), RW::RW_READY) << "the finger that was already down is not a touch";
    finger(7, engine::TouchPhase::Ended);
    // A frame without finger 7 separates its lift from the new tap, so the tap counts as a fresh
    // touch.
    driver_->advanceFrames(1);
    tap(7);
    // Leaves open which spinning state the tap has reached; what matters is that the wheel left
    // the ready state.
    EXPECT_NE(state(), RW::RW_READY) << "once lifted, that finger's next touch spins the wheel";
}

// A spin started by touch stays in the held state until the fingers are up, and after that the
// next touch ends it early.
TEST_F(RewardWheelControllerTest, AHeldFingerKeepsSpinningAndTheNextTouchStopsOnThePrize) {
    open(205, 2);
    until(1.0);
    finger(1, engine::TouchPhase::Began);
    EXPECT_EQ(state(), RW::RW_SPIN_HELD);
    until(2.0);
    finger(2, engine::TouchPhase::Began);  // another finger while the first is down
    EXPECT_EQ(state(), RW::RW_SPIN_HELD);
    finger(2, engine::TouchPhase::Ended);
    finger(1, engine::TouchPhase::Ended);
    driver_->advanceFrames(1);
    elapsed_ += 0.05;
    EXPECT_EQ(state(), RW::RW_SPINNING);
    const float midSpin = rotor();
    // The final angle is 6 * 32.72 + 1096.36 = 1292.68. Being short of it here shows that the
    // following touch, not the end of the spin, brings the rotor there.
    EXPECT_LT(midSpin, 6 * 32.72f + 1096.36f);
    finger(3, engine::TouchPhase::Began);
    EXPECT_EQ(state(), RW::RW_STOPPED);
    EXPECT_FLOAT_EQ(rotor(), 6 * 32.72f + 1096.36f) << "stopped early, the rotor is at its final rotation";
    driver_->advanceFrames(1);
    EXPECT_FALSE(wheel->gameObject()->findQuiet("WheelMech/Arrow")->activeSelf());
    EXPECT_TRUE(popup(6)->getComponent<engine::Animator>()->getBool("Activate"));
    EXPECT_GT(popup(6)->transform().localScale.x, 1.5f);
    const double stoppedAt = elapsed_;
    until(stoppedAt + 0.8);
    EXPECT_EQ(state(), RW::RW_STOPPED);
    until(stoppedAt + 1.15);
    EXPECT_EQ(state(), RW::RW_COLLECTING) << "the collection begins a second after the stop";
    until(stoppedAt + 5.0);
    // Item codes 201 to 208 map to stock indexes 0 to 7, so 205 lands in index 4.
    EXPECT_EQ(prefs().nItems[4], 2);
}

TEST_F(RewardWheelControllerTest, EveryPrizeIsCreditedOnceWithItsEvent) {
    GameModel::analyticsReady = true;
    // One row gives the prize and what it should leave behind; itemId is the index into nItems,
    // with -1 for prizes that go to no item stock.
    struct Case {
        int32_t item, quant;
        const char* event;  // "" none
        int32_t gold, tokens, itemId, items;
        const char* quantText;
    } cases[] = {
        {31, 50, "Gold50", 50, 0, -1, 0, "x50"},
        {32, 3, "MosTok3", 0, 3, -1, 0, "x3"},
        {39, 1, "NoAds24", 0, 0, -1, 0, ""},
        {201, 2, "Bulb2", 0, 0, 0, 2, "x2"},
        {202, 1, "Zap1", 0, 0, 1, 1, "x1"},
        {203, 1, "Glass1", 0, 0, 2, 1, "x1"},
        {204, 3, "Swap3", 0, 0, 3, 3, "x3"},
        {205, 1, "MBulb1", 0, 0, 4, 1, "x1"},
        {206, 1, "Replay1", 0, 0, 5, 1, "x1"},
        {207, 2, "Piece2", 0, 0, 6, 2, "x2"},
        {208, 1, "MWand1", 0, 0, 7, 1, "x1"},
        {77, 5, "", 0, 0, -1, 0, ""},  // no prize: spins to slot 9, credits and shows nothing
    };
    // The same scene and wheel serve all rows, so balances and stock are reset at the start of
    // each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        GameModel::myGold = 0;
        GameModel::myMTokens = 0;
        prefs().nItems.assign(8, 0);
        // The event log keeps growing over the rows, so events are counted from this position on.
        const size_t before = analytics().events().size();
        open(c.item, c.quant);
        // At 12.6 s the prize is on show and the reward text can be read; by 18.0 it has been
        // credited and the wheel is closed.
        until(12.6);
        EXPECT_EQ(wheel->prizePos, RW::prizePosForIndex(c.item));
        // The line above compares with the mapping function itself; this one pins the fallback to
        // a literal slot, which code 32 also uses.
        if (c.item == 77) {
            EXPECT_EQ(wheel->prizePos, 9);
        }
        // The slot under the pointer at rest is the prize's slot.
        const float theta = std::fmod(rotor(), 360.0f);
        // Slot 2 rests at 2 * 32.72 + 1096.36 = 1161.80, or 81.80 past three turns, and the cast
        // cuts the quotient down to 2.
        EXPECT_EQ(static_cast<int>(theta / RW::kSlotRead), wheel->prizePos);
        EXPECT_EQ(wheel->rewardHandler->findQuiet("Reward/Quant")->getComponent<engine::Text>()->text,
                  c.quantText);
        until(18.0);
        EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN);
        EXPECT_EQ(GameModel::myGold, c.gold);
        EXPECT_EQ(GameModel::myMTokens, c.tokens);
        // The guard keeps -1 from being cast to size_t, which would make it a huge index.
        if (c.itemId >= 0) {
            EXPECT_EQ(prefs().nItems[static_cast<size_t>(c.itemId)], c.items);
        }
        EXPECT_EQ(prefs().ddItem, -1);
        size_t events = 0;
        for (size_t i = before; i < analytics().events().size(); ++i)
            if (analytics().events()[i].name == "daily_reward_collected") {
                ++events;
                EXPECT_EQ(analytics().events()[i].text("reward_item"), c.event);
            }
        EXPECT_EQ(events, std::string(c.event).empty() ? 0u : 1u);
        driver_->advanceSeconds(1.0);
    }
}

TEST_F(RewardWheelControllerTest, TheZapPrizeStrikesLightningASecondAfterItShows) {
    // The cast holds because the tests run on the headless device, whose lightning service records
    // its bolts.
    auto& lightning = static_cast<engine::HeadlessLightning&>(engine::Services::lightning());
    open(202, 1);
    // Collecting begins at 12.5 s, so the bolt is due at 13.5 and the two samples lie on either
    // side.
    until(13.45);
    EXPECT_TRUE(lightning.bolts().empty());
    until(13.6);
    ASSERT_EQ(lightning.bolts().size(), 1u);
    const engine::Vec3 icon = wheel->rewardHandler->findQuiet("Reward/Icon")->worldPosition();
    // Both ends share the icon's x, so the bolt comes down in line with it; the other coordinates
    // are left unchecked.
    EXPECT_NEAR(lightning.bolts()[0].to.x, icon.x, 0.01);
    EXPECT_NEAR(lightning.bolts()[0].from.x, icon.x, 0.01);
}

TEST_F(RewardWheelControllerTest, ADayWithoutAdsIsExtendedWhileItRunsElseRestarted) {
    struct Case {
        const char* what;
        int64_t endFromNow;  // the running day's end, relative to now; negative: already over
    } cases[] = {{"still running", 3600}, {"ran out", -60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t start = GameModel::timestamp();
        // The sum is made in signed 64 bits so that -60 gives a time in the past, and is then
        // narrowed to the stored type.
        prefs().gke = static_cast<uint32_t>(static_cast<int64_t>(start) + c.endFromNow);
        GameModel::adFire = true;
        const uint32_t before = prefs().gke;
        open(39, 1);
        until(18.0);
        const uint32_t now = GameModel::timestamp();
        if (c.endFromNow > 0) {
            // A running day gets exactly 86400 s added to its old end, so 3600 s left become 90000
            // from the start.
            EXPECT_EQ(prefs().gke, before + 86400u);
        } else {
            // The new day counts from the moment of credit, while now is read seconds later at the
            // end of the run; the tolerance of 20 covers that gap.
            EXPECT_NEAR(static_cast<double>(prefs().gke), static_cast<double>(now) + 86400, 20);
        }
        EXPECT_FALSE(GameModel::adFire);
        EXPECT_EQ(savedPrefs().gke, prefs().gke);
        driver_->advanceSeconds(1.0);
    }
}

// Checks the mapping and the angles from the constants alone, without spinning. The index in codes
// is the slot, so the order of the array matters.
TEST_F(RewardWheelControllerTest, SlotMapAndGeometry) {
    const int32_t codes[] = {201, 39, 202, 31, 203, 204, 205, 206, 207, 32, 208};
    for (int32_t slot = 0; slot < 11; ++slot) {
        EXPECT_EQ(RW::prizePosForIndex(codes[slot]), slot);
        const float finalRot = static_cast<float>(slot) * RW::kSlotSpin + RW::kSpinBase;
        EXPECT_EQ(static_cast<int>(std::fmod(finalRot, 360.0f) / RW::kSlotRead), slot) << slot;
    }
    // These codes lie just outside the prize codes or are plainly none; they share slot 9 with
    // code 32, so the slot alone does not tell a token prize from no prize.
    for (int32_t code : {-1, 0, 30, 33, 200, 209}) EXPECT_EQ(RW::prizePosForIndex(code), 9) << code;
}

}  // namespace
