// The periodic loops: local and UTC day rolls, the play streak, the daily puzzle build, game notes,
// ad request pacing, cached award and spend replay (legacy entries too), referral acknowledgement and
// the rewarded-ad payout.
#include <gtest/gtest.h>

#include "commerce/MobileAdController.h"
#include "flow/GameSetupController.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "support/GameTestFixture.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

// The overrides record the call and do not pass it on to UIController, so no pane opens. Tests
// compare the whole list, which makes the order of the calls part of what is checked.
struct NoteUI : UIController {
    std::vector<std::string> calls;
    void externalShowTournamentReward() override { calls.push_back("tournament reward"); }
    void externalShowReferralReward() override { calls.push_back("referral reward"); }
    void externalShowGoldRewardAfterDelay(engine::GameObject*, int32_t amount, float) override {
        calls.push_back("fly " + std::to_string(amount));
    }
    void updateFullDisplay() override { calls.push_back("redraw"); }
    void setSkin() override { calls.push_back("skin"); }
};

// Counts the ad requests the events loop makes.
struct CountingAds : MobileAdController {
    int rewarded = 0, banners = 0, interstitials = 0;
    void RequestRewardAd() override { ++rewarded; }
    void RequestBanner() override { ++banners; }
    void RequestInterstitial() override { ++interstitials; }
    bool RewardedAdIsLoaded() const override { return false; }
};

// In seconds, the unit in which the test clock is set and advanced.
constexpr double kDay = 86400.0;

// Tests call eventsLoop and criticalEventsLoop directly, and one call stands for one run of the
// loop; no frames are advanced here. The raw pointers refer to objects owned by the scene inside
// driver_, so they are valid only until TearDown resets it.
class EventLoopsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The main-thread queue and the engine time are shared by the whole process, so both are
        // cleared before the scene is built; otherwise an earlier test could reach into this one.
        engine::MainThread::clear();
        engine::Time::reset();
        // Both records must exist before prefs() or scores() is used, since those dereference the
        // pointers unchecked.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        // A board in play, so the controller starts idle.
        prefs().pDone = true;
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        driver_->engine().setScene(std::make_unique<engine::Scene>("Main"));
        auto* root = driver_->engine().activeScene().createRoot("Setup");
        ui_ = root->addComponent<NoteUI>();
        ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
        ui_->calls.clear();  // the skin applied when the controller was enabled
        ads_ = root->addComponent<CountingAds>();
        setup_ = root->addComponent<GameSetupController>();
        // The controller gets the recording interface and the counting ads by hand, so whatever
        // its loops ask for ends up in these two objects.
        setup_->theUIController = ui_;
        setup_->adController = ads_;
        // State 3 is the idle state of the build machine. A test can then recognise a newly
        // started build by the change to 0.
        setup_->buildState = 3;
        // The child names form the paths that the tournament note fills in and that paneText reads
        // back, so a renamed child breaks both.
        pane_ = root->createChild("TournamentRewardPane");
        engine::GameObject* frame = pane_->createChild("Frame");
        frame->createChild("TWinHeader")->addComponent<engine::Text>();
        frame->createChild("TWinText")->addComponent<engine::Text>();
        frame->createChild("Gold")->createChild("GoldValue")->addComponent<engine::Text>();
        setup_->tournamentRewardPane = pane_;
        GameModel::canShowAds = false;  // ads start only in the tests about them
        GameModel::storeProductsFetched = true;
        GameModel::analyticsReady = true;
    }
    void TearDown() override {
        // The scene goes first, while the model is still there for components being destroyed. The
        // queue is cleared after that, so that nothing posted on the way out survives into the
        // next test.
        driver_.reset();
        engine::MainThread::clear();
        GameTest::TearDown();
    }
    // The pointer is followed anew at each call, so after a test swaps in new records these
    // accessors see the new ones.
    Prefs& prefs() { return *GameModel::gamePrefs; }
    GameScores& scores() { return *GameModel::gameScores; }
    // The path is relative to the pane and must lead to an object with a Text, because neither
    // lookup is checked.
    std::string paneText(const char* path) { return pane_->find(path)->getComponent<engine::Text>()->text; }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    NoteUI* ui_ = nullptr;
    CountingAds* ads_ = nullptr;
    GameSetupController* setup_ = nullptr;
    engine::GameObject* pane_ = nullptr;
};

TEST_F(EventLoopsTest, LocalDayRollsAtLocalMidnightAndUtcDayAtSixUtc) {
    // 2025-01-02 05:59:59 UTC, two hours ahead locally.
    clock().set(kNow + kDay + 6 * 3600 - 1);
    // With this offset the local time is 07:59:59, so the UTC day is about to roll while the local
    // day is far from its end.
    clock().setOffset(2 * 3600);
    setup_->eventsLoop();
    // The first run stores both day numbers. They serve as the base for the later checks, which
    // compare differences instead of absolute day numbers.
    const int32_t utc = prefs().utcDay;
    const int32_t local = prefs().ddDay;
    EXPECT_EQ(GameModel::utcDayNumber(), utc);
    EXPECT_EQ(GameModel::localDayNumber(), local);

    // A value still waiting to be sent belongs to the old race day; the roll below must set it to
    // 0 so that it does not count for the new one.
    scores().diff.ldb["DWF"] = 120;
    clock().advance(1);  // 06:00 UTC: a new UTC day, the same local day
    setup_->eventsLoop();
    EXPECT_EQ(prefs().utcDay, utc + 1);
    EXPECT_EQ(prefs().ddDay, local);
    EXPECT_EQ(scores().diff.ldb["DWF"], 0) << "an unsent daily race value of the old day is dropped";

    // Local midnight comes at 22:00 UTC.
    clock().set(kNow + kDay + 22 * 3600 - 1);
    // It is 23:59:59 local time here, so the day must not have changed yet; one second later it
    // must.
    setup_->eventsLoop();
    EXPECT_EQ(prefs().ddDay, local);
    clock().advance(1);
    setup_->eventsLoop();
    EXPECT_EQ(prefs().ddDay, local + 1);
    // 22:00 UTC is 00:00 local time, but the UTC day holds on until the next 06:00 UTC, so just
    // one of the two counters moves.
    EXPECT_EQ(prefs().utcDay, utc + 1);
    // The second local day in a row makes the streak 1, as the first day counts as 0.
    EXPECT_EQ(prefs().cDP, 1);
}

TEST_F(EventLoopsTest, StreakCountsConsecutiveDaysAndASkippedDayResetsIt) {
    // Day index k of play -> events expected that day. The streak counter counts days after the first,
    // so the seventh consecutive day is streak 6.
    struct Case {
        int day;
        std::vector<std::string> events;
    };
    // The streak is the day index minus 1. Day 8 is streak 7 and sends conplay_7; day 15 is streak
    // 14 and sends conplay_14 followed by conplay_7; day 31 is streak 30 and sends conplay_7 as
    // the second event again. Rows must be in ascending day order, because the loop below walks
    // them with a single index.
    const std::vector<Case> cases = {
        {1, {}},
        {2, {"conplay_1"}},
        {4, {"conplay_3"}},
        {7, {"conplay_3"}},
        {8, {"conplay_7"}},
        {15, {"conplay_14", "conplay_7"}},
        {31, {"conplay_30", "conplay_7"}},
    };
    size_t next = 0;
    for (int day = 1; day <= 31; ++day) {
        analytics().clear();
        // Noon UTC lies six hours after the UTC day roll, so each run falls clearly inside its
        // day.
        clock().set(kNow + day * kDay + 12 * 3600);
        setup_->eventsLoop();
        // Other events may be sent on the same run. rfind with start position 0 matches only at
        // the beginning of the name, which makes it a prefix test.
        std::vector<std::string> sent;
        for (const auto& e : analytics().events())
            if (e.name.rfind("conplay_", 0) == 0) sent.push_back(e.name);
        if (next < cases.size() && cases[next].day == day) {
            EXPECT_EQ(sent, cases[next].events) << "day " << day;
            ++next;
        }
        // Checked on every day, including those without a table row; day 1 gives 0.
        EXPECT_EQ(prefs().cDP, day - 1);
    }
    analytics().clear();
    // The last run was on day 31, so the gap is two days and the streak falls back to 0 instead of
    // going to 31.
    clock().set(kNow + 33 * kDay + 12 * 3600);  // day 32 skipped
    setup_->eventsLoop();
    EXPECT_EQ(prefs().cDP, 0);
    for (const auto& e : analytics().events()) EXPECT_NE(e.name.rfind("conplay_", 0), 0u) << e.name;
}

TEST_F(EventLoopsTest, DailyPuzzleBuildStartsOncePerDayAndNewMonthResetsTheSeries) {
    // Twelve finished games are enough for a daily build; the end of this test shows that eleven
    // are not.
    scores().local.tgp = 12;
    // The stored month is December while the test clock stands in January, so the run sees a new
    // month. It sets the month to 1 and the solved count of 9 to 0, and dpAvS takes over the 4
    // from dpAvR.
    prefs().dpMon = 12;
    prefs().dpSlv = 9;
    prefs().dpAvR = 4;
    setup_->eventsLoop();
    EXPECT_TRUE(setup_->buildType);
    EXPECT_EQ(setup_->buildState, 0);
    EXPECT_EQ(prefs().dpMon, 1);
    EXPECT_EQ(prefs().dpSlv, 0);
    EXPECT_EQ(prefs().dpAvS, 4);

    // Not while a daily puzzle is played, nor with too few games.
    setup_->buildState = 3;
    setup_->buildType = false;
    GameModel::playingDaily = true;
    setup_->eventsLoop();
    EXPECT_FALSE(setup_->buildType);
    GameModel::playingDaily = false;
    scores().local.tgp = 11;
    setup_->eventsLoop();
    EXPECT_FALSE(setup_->buildType);
}

TEST_F(EventLoopsTest, DuringALoginOnlyAdsAndStoreAreLookedAfter) {
    GameModel::authenticating = true;
    GameModel::canShowAds = true;
    GameModel::internetState = 1;
    scores().local.tgp = 20;
    // A note that would pay gold if it were handled. It must still be there after the run, since a
    // login holds back everything that changes the player's records.
    prefs().gNotes = {"03"};
    setup_->eventsLoop();
    EXPECT_TRUE(GameModel::initializingAds);
    EXPECT_FALSE(setup_->buildType);
    EXPECT_EQ(prefs().gNotes.size(), 1u);
    // Still the initial value: the day roll is skipped during a login as well.
    EXPECT_EQ(prefs().ddDay, 0);
}

TEST_F(EventLoopsTest, TournamentNoteShowsPlaceAndReportsGoldWithoutCrediting) {
    GameModel::myGold = 500;
    // The note is a run of fixed-width fields: type 02, eight digits of words (00012345), two
    // digits of place (02), five digits of gold (00150) and the leaderboard code. Leading zeros
    // are dropped on display, which gives 12,345 words, 2nd place and x150.
    prefs().gNotes = {"02" + std::string("00012345") + "02" + "00150" + "DWF", "03"};
    setup_->eventsLoop();
    EXPECT_EQ(paneText("Frame/TWinHeader"), "Tournament Winner!");
    EXPECT_EQ(paneText("Frame/TWinText"),
              "You placed 2nd in the Daily Words Race with 12,345 words.\nWell done!");
    EXPECT_EQ(paneText("Frame/Gold/GoldValue"), "x150");
    EXPECT_EQ(GameModel::myGold, 500);
    // The backend's balance already holds it: only the earn event reports it.
    EXPECT_EQ(scores().offline.gps, 0);
    const auto earned = analytics().eventsNamed("earn_virtual_currency");
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_EQ(std::get<long long>(earned[0].params[0].value), 150);
    // The pane is opened before the gold flies, and the calls must come in that order.
    EXPECT_EQ(ui_->calls, (std::vector<std::string>{"tournament reward", "fly 150"}));
    EXPECT_EQ(prefs().gNotes, std::vector<std::string>{"03"}) << "one note per run";

    // The second run takes the 03 note, which does credit gold: 500 + 200 = 700. It writes its
    // amount into the same pane text.
    setup_->eventsLoop();
    EXPECT_EQ(GameModel::myGold, 700);
    EXPECT_EQ(paneText("Frame/Gold/GoldValue"), "x200");
    EXPECT_TRUE(prefs().gNotes.empty());
}

TEST_F(EventLoopsTest, NotesWaitOffTheMainScreenAndReferralNotePaysAndClearsTheMessage) {
    ui_->moveToUIState(UIController::UI_IN_STORE, 0, false);
    // A referral note is type 01, the inviter's profile, a caret and the id of the message to
    // delete. The second entry has no caret.
    prefs().gNotes = {"01inviter-profile^msg-7", "01broken"};
    setup_->eventsLoop();
    EXPECT_EQ(prefs().gNotes.size(), 2u);

    ui_->moveToUIState(UIController::UI_IN_MAIN, 0, false);
    GameModel::deviceID = 3;
    setup_->eventsLoop();
    EXPECT_EQ(GameModel::myGold, 200);
    EXPECT_EQ(prefs().rCred, std::vector<std::string>{"inviter-profile"});
    // lastCall gives an optional index into calls(), so it must be checked before it is
    // dereferenced.
    const auto del = backend().lastCall("deleteMessages");
    ASSERT_TRUE(del.has_value());
    EXPECT_EQ(backend().calls()[*del].args, std::vector<std::string>{"msg-7"});
    const auto invite = analytics().eventsNamed("invite_reward");
    ASSERT_EQ(invite.size(), 1u);
    EXPECT_EQ(std::get<std::string>(invite[0].params[0].value), "And 1");

    setup_->eventsLoop();  // a note without "^" goes without effect
    EXPECT_TRUE(prefs().gNotes.empty());
    EXPECT_EQ(GameModel::myGold, 200);
}

TEST(AdPacing, FirstRequestsComeOnTheirRunAndThenEveryLimitPlusOne) {
    struct Case {
        int32_t start, limit, first;
    };
    // In these rows the first request falls on run limit - start + 2: 15 - 12 + 2 = 5, 60 - 57 + 2
    // = 5 and 60 - 40 + 2 = 22. After that the distance is limit + 1, so the first row asks on
    // runs 5, 21 and 37.
    for (const Case c : {Case{12, 15, 5}, Case{57, 60, 5}, Case{40, 60, 22}}) {
        int32_t counter = c.start;
        std::vector<int> requests;
        // The loop ends exactly on the run of the third expected request, so an extra one in
        // between would also fail the comparison.
        for (int run = 1; run <= c.first + 2 * (c.limit + 1); ++run)
            if (GameSetupController::paceRequest(counter, c.limit)) requests.push_back(run);
        EXPECT_EQ(requests, (std::vector<int>{c.first, c.first + c.limit + 1, c.first + 2 * (c.limit + 1)}))
            << "start " << c.start;
    }
}

TEST_F(EventLoopsTest, AdRequestsWaitForEnoughGamesAndAreRemovedWithTheAdRemoval) {
    scores().local.tgp = 13;
    // Five runs are just enough for one request each, in line with the first-request run of 5 in
    // the pacing test.
    for (int i = 0; i < 5; ++i) setup_->eventsLoop();
    EXPECT_EQ(ads_->rewarded, 1);
    EXPECT_EQ(ads_->banners, 1);
    EXPECT_TRUE(GameModel::rewardAdLoading);

    GameModel::ResetForTests();
    // New records have to be in place before the next loop run, with the ad removal and the game
    // count set on them.
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gameScores = std::make_shared<GameScores>();
    GameModel::gamePrefs->gul = true;  // ads removed: no banner or interstitial, the rewarded ad stays
    GameModel::gameScores->local.tgp = 13;
    // A pacing counter at 0 makes its request on the very next run, so a single run is enough to
    // show which ads are still asked for.
    setup_->bannerAdLoadCount = 0;
    setup_->interstitialAdLoadCount = 0;
    setup_->rewardAdLoadCount = 0;
    setup_->eventsLoop();
    // The counts carry over from the first half: the banner stays at 1, while the rewarded ad goes
    // from 1 to 2.
    EXPECT_EQ(ads_->banners, 1);
    EXPECT_EQ(ads_->interstitials, 0);
    EXPECT_EQ(ads_->rewarded, 2);
}

TEST_F(EventLoopsTest, CachedAwardsReplayWithAndWithoutCreditIncludingLegacyEntries) {
    // gold and tokens are the balances expected after the run, gps and mts the amounts booked in
    // the offline record. They differ for entries that are booked without being credited.
    struct Case {
        std::string entry;
        int32_t gold, tokens, gps, mts;
        const char* event;
        const char* condition;
    };
    // An entry is an optional plus, a currency code, three digits of source and five of amount:
    // +GP06100020 is 20 gold from source 61. Without the plus the amount is booked but the balance
    // stays as it was. An unreadable source is reported as XXX and still pays, while an unreadable
    // amount counts as 0 and is still reported.
    const std::vector<Case> cases = {
        {"+GP06100020", 20, 0, 20, 0, "cache_awardcur", "Source-61"},
        {"GP06100020", 0, 0, 20, 0, "cache_awardcur", "Source-61"},
        {"+MT00400003", 0, 3, 0, 3, "cache_awardmt", "Source-4"},
        {"+06100020", 20, 0, 20, 0, "cache_awardcur", "Source-61"},  // legacy: no currency code
        {"06100020", 0, 0, 20, 0, "cache_awardcur", "Source-61"},
        {"+GPxyz00020", 20, 0, 20, 0, "cache_awardcur", "Source-XXX"},
        {"+GP061abcde", 0, 0, 0, 0, "cache_awardcur", "Source-61"},
    };
    for (const Case& c : cases) {
        GameModel::myGold = 0;
        GameModel::myMTokens = 0;
        // Start each row from zero, or the offline sums of the rows before would add up.
        scores() = GameScores{};
        analytics().clear();
        // The second entry is too short to hold the fields. It shows that one run takes only the
        // front entry, and that the next run drops this one.
        prefs().vcC = {c.entry, "short"};
        setup_->eventsLoop();
        EXPECT_EQ(GameModel::myGold, c.gold) << c.entry;
        EXPECT_EQ(GameModel::myMTokens, c.tokens) << c.entry;
        EXPECT_EQ(scores().offline.gps, c.gps) << c.entry;
        EXPECT_EQ(scores().offline.mts, c.mts) << c.entry;
        const auto sent = analytics().eventsNamed(c.event);
        ASSERT_EQ(sent.size(), 1u) << c.entry;
        EXPECT_EQ(std::get<std::string>(sent[0].params[1].value), c.condition) << c.entry;
        EXPECT_EQ(prefs().vcC, std::vector<std::string>{"short"}) << "one entry per run";
        setup_->eventsLoop();
        EXPECT_TRUE(prefs().vcC.empty()) << "a too-short entry is only removed";
    }
}

TEST_F(EventLoopsTest, CachedSpendOfAHintSavesAndOfASkinUploads) {
    GameModel::authenticated = true;
    GameModel::internetState = 1;
    GameModel::myGold = 100;
    // A spend has three digits of type, three of item and five of amount after the currency code:
    // type 201, item 3, 50 gold. The leading minus means that the balance is still to be charged,
    // so 100 becomes 50.
    prefs().vcS = {"-GP20100300050"};
    setup_->eventsLoop();
    EXPECT_EQ(GameModel::myGold, 50);
    EXPECT_EQ(scores().diff.gpc, 50);
    EXPECT_EQ(scores().local.gps, 50);
    EXPECT_FALSE(GameModel::inCloudUpdate) << "hint spends only save the score record";
    EXPECT_EQ(analytics().eventsNamed("cache_consumecur").size(), 1u);

    // The test plays no backend reply for the preferences upload, so the flag is lowered by hand.
    GameModel::inCloudPrefsUpdate = false;
    // Neither entry has a minus, so the balance stays at 50 although 100 is booked for each.
    prefs().vcS = {"GP00100200100", "00100200100"};  // a skin, booked only; then its legacy form
    setup_->eventsLoop();
    EXPECT_EQ(GameModel::myGold, 50);
    EXPECT_TRUE(GameModel::inCloudUpdate) << "other spends start an upload";
    // Both upload flags are lowered by hand for the next run, as a finished upload would leave
    // them.
    GameModel::inCloudUpdate = false;
    GameModel::inCloudPrefsUpdate = false;
    setup_->eventsLoop();
    EXPECT_TRUE(prefs().vcS.empty());
    // The event log is not cleared in this test, so it holds the hint and both skin entries. The
    // third event comes from the legacy form, whose fields 001 and 002 are read as type 1 and item
    // 2.
    const auto sent = analytics().eventsNamed("cache_consumecur");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(std::get<std::string>(sent[2].params[1].value), "Type-1 ItemID-2");
}

TEST_F(EventLoopsTest, ReferralIsAcknowledgedOnceInItsWindow) {
    GameModel::authenticated = true;
    GameModel::internetState = 1;
    prefs().rby = "inviter-profile-0123456789";
    scores().local.tgp = 12;
    setup_->eventsLoop();
    EXPECT_FALSE(backend().lastCall("sendSimpleMessage").has_value()) << "too few games";

    // Thirteen games are the first count that lets the acknowledgement go out; twelve were refused
    // above.
    scores().local.tgp = 13;
    GameModel::inCloudPrefsUpdate = false;
    setup_->eventsLoop();
    const auto ack = backend().lastCall("sendSimpleMessage");
    ASSERT_TRUE(ack.has_value());
    EXPECT_TRUE(GameModel::inRefACK);
    // The first message has not been answered yet, and the raised inRefACK flag keeps this run
    // from sending another.
    setup_->eventsLoop();
    EXPECT_EQ(backend().callsOf("sendSimpleMessage").size(), 1u) << "one acknowledgement at a time";

    backend().succeed(*ack, "{}");
    EXPECT_FALSE(GameModel::inRefACK);
    // The star in front of the profile id marks the referral as acknowledged. It is stored in the
    // preferences, so later runs send nothing more.
    EXPECT_EQ(prefs().rby, "*inviter-profile-0123456789");
    GameModel::inCloudPrefsUpdate = false;
    setup_->eventsLoop();
    EXPECT_EQ(backend().callsOf("sendSimpleMessage").size(), 1u);
}

TEST_F(EventLoopsTest, FailedReferralAckWithAnExpiredSessionSignsOutAndTriesLater) {
    GameModel::authenticated = true;
    GameModel::internetState = 1;
    prefs().rby = "inviter-profile-0123456789";
    scores().local.tgp = 20;
    setup_->eventsLoop();
    const auto ack = backend().lastCall("sendSimpleMessage");
    ASSERT_TRUE(ack.has_value());
    // The reply carries a status, a reason code and a message. This combination is treated as an
    // expired session and signs the player out.
    backend().fail(*ack, {400, 40304, "expired"});
    EXPECT_FALSE(GameModel::inRefACK);
    EXPECT_FALSE(GameModel::authenticated);
    // The first letter of the id is still in front, not a star, so the acknowledgement stays due
    // and can be sent after a new login.
    EXPECT_EQ(prefs().rby[0], 'i');
}

TEST_F(EventLoopsTest, WatchedRewardedAdPaysTwentyGoldAndRestoresTheSound) {
    auto* gold = setup_->gameObject()->createChild("GoldIndicator");
    // The counter remembers the balance it last showed, which lets the test check that the payout
    // reached the display as well as the model.
    auto* counter = gold->addComponent<CurrencyController>();
    setup_->goldIndicator = gold;
    GameModel::myGold = 5;
    GameModel::rewardAdWatched = true;
    GameModel::rewardAdLoaded = true;
    ui_->rewardAdButtonShown = true;
    // Silence the game as it would be while an ad plays; the payout has to undo both the pause and
    // the volume.
    engine::AudioListener::setPaused(true);
    engine::AudioListener::setVolume(0);
    setup_->criticalEventsLoop();
    EXPECT_EQ(GameModel::myGold, 25);
    EXPECT_EQ(counter->lastBalance, 25);
    EXPECT_FALSE(GameModel::rewardAdLoaded);
    EXPECT_FALSE(ui_->rewardAdButtonShown);
    // The time of the reward is stored because the wait before the next rewarded ad is measured
    // from it.
    EXPECT_EQ(prefs().lrt, GameModel::timestamp());
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);

    // Within 451 s of the last reward no new rewarded ad is asked for.
    scores().local.tgp = 20;
    // At 0 the counter would ask on the next run, so a count of no requests shows that the waiting
    // time held it back, not the pacing.
    setup_->rewardAdLoadCount = 0;
    setup_->eventsLoop();
    EXPECT_EQ(ads_->rewarded, 0);
}

TEST_F(EventLoopsTest, CloudUpdatesFromModelOrBackendRedrawOncePerEventAndStopWhenDisabled) {
    // Two separate events, one from the game core and one from the model, and each must lead to
    // exactly one redraw.
    GameCore::GCGotCloudUpdate.raise("", -99);
    GameModel::GMGotCloudUpdate.raise("", -99);
    EXPECT_EQ(ui_->calls, (std::vector<std::string>{"redraw", "redraw"}));
    // Disabling the controller ends its subscriptions. The event raised afterwards must leave the
    // count at 2.
    setup_->setEnabled(false);
    GameCore::GCGotCloudUpdate.raise("", -99);
    EXPECT_EQ(ui_->calls.size(), 2u);
}

TEST_F(EventLoopsTest, BannerResultIsAppliedByTheNextEventsRun) {
    // The handler only raises a flag and leaves the model alone. The failed load takes effect when
    // the next run of the loop picks the flag up and clears it.
    MobileAdController::ADBannerLoadSuccess.raise(false);
    EXPECT_TRUE(setup_->adBannerUpdate);
    setup_->eventsLoop();
    EXPECT_FALSE(setup_->adBannerUpdate);
    EXPECT_EQ(GameModel::bannerAdShowing, 2) << "the house banner stands in";
}

}  // namespace
