// The login and reconnect: their gates, the offline bypass, the failure reason codes, the bounded
// re-login and the order of a successful login's steps.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "support/GameTestFixture.h"

namespace {

// Checks when GameCore sends a login or reconnect and what it does with the answer. Tests set the
// time of the last reply, the network state and the balances in GameModel, call an entry point or
// failure handler, and count the calls that the in-memory backend recorded. The device's own
// balances, 321 and 4, differ from the payload's 500 and 2, so an expected balance tells which
// source was used. Since GameModel and the backend are shared state, loops reset what an earlier
// case changed.
class GameCoreLoginTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::gameScores->local.gps = 321;
        GameModel::gameScores->local.mts = 4;
        GameModel::internetState = 1;
    }
    // Adds anonymous and Google logins together, so a count holds whichever profile type is in
    // use.
    size_t logins() const {
        auto& b = engine::Services::headless<engine::HeadlessBackend>();
        return b.callsOf("authenticateAnonymous").size() + b.callsOf("authenticateGoogleOpenId").size();
    }
    size_t reconnects() { return backend().callsOf("reconnect").size(); }
    engine::HeadlessNotifications& notifications() {
        return engine::Services::headless<engine::HeadlessNotifications>();
    }
    // Builds the error text from which the failure handlers read the reason. Extra fields go in
    // before the closing brace and must start with a comma: failure(40206) gives
    // {"status":403,"reason_code":40206}.
    static std::string failure(int reason, const std::string& more = "") {
        return R"({"status":403,"reason_code":)" + std::to_string(reason) + more + "}";
    }
    // A minimal successful reply with ids and balances but no player record.
    static constexpr const char* kPayload =
        R"({"data":{"profileId":"P1","anonymousId":"A1","currency":{"GP":{"balance":500},"MT":{"balance":2}}}})";
};

// The wait must be exceeded, not just reached: 90 s holds a login back and 91 s lets it go, and
// likewise 1140 s and 1141 s for a reconnect.
TEST_F(GameCoreLoginTest, LoginAndReconnectWaitTheirTimeSinceTheLastReplyUnlessTheClockWentBack) {
    struct Case {
        const char* what;
        bool reconnect;
        int64_t secondsSinceReply;  // negative: the device clock went back
        bool sends;
    } cases[] = {
        {"login at 90 s", false, 90, false},         {"login at 91 s", false, 91, true},
        {"reconnect at 1140 s", true, 1140, false},  {"reconnect at 1141 s", true, 1141, true},
        {"login, clock went back", false, -5, true}, {"reconnect, clock went back", true, -5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend().clear();
        // The call a previous case sent is never answered, so its login would still count as
        // running.
        GameModel::authenticating = false;
        // With -5 the last reply lies five seconds in the future. Such a time must not block the
        // request, or the player would wait until the clock caught up.
        GameModel::lastAuthenticate = static_cast<uint32_t>(GameModel::timestamp() - c.secondsSinceReply);
        if (c.reconnect)
            GameCore::ReconnectBackend();
        else
            GameCore::AuthenticateBackend(false);
        EXPECT_EQ(backend().calls().size(), c.sends ? 1u : 0u);
        EXPECT_EQ(GameModel::authenticating, c.sends);
    }
    // A forced login never waits.
    backend().clear();
    GameModel::lastAuthenticate = GameModel::timestamp();
    GameCore::AuthenticateBackend(true);
    EXPECT_EQ(logins(), 1u);
}

// Without a network even a forced login sends nothing. Both ways in sign the player out, end a
// login in progress, show the device's balances and take the profile id from the stored identity.
TEST_F(GameCoreLoginTest, OfflineBothEntryPointsPlayOnTheDevicesRecords) {
    for (bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect);
        GameModel::internetState = 0;
        GameModel::authenticated = true;
        GameModel::authenticating = true;
        GameModel::myGold = 0;
        // Lists of four stand for a short record; both must grow to eight entries, with the added
        // nItems taken from itemInvInit.
        GameModel::gamePrefs->nItems = {1, 1, 1, 1};
        GameModel::gamePrefs->uItems = {0, 0, 0, 0};
        backend().setStoredIdentity("P7", "A7", "Anonymous");
        engine::LogCapture log;
        if (reconnect)
            GameCore::ReconnectBackend();
        else
            GameCore::AuthenticateBackend(true);
        EXPECT_TRUE(backend().calls().empty());
        EXPECT_FALSE(GameModel::authenticated);
        EXPECT_FALSE(GameModel::authenticating);
        EXPECT_EQ(GameModel::myGold, 321);
        EXPECT_EQ(GameModel::myMTokens, 4);
        EXPECT_EQ(GameModel::myProfileID, "P7");
        EXPECT_EQ(GameModel::gamePrefs->nItems.size(), 8u);
        EXPECT_EQ(GameModel::gamePrefs->uItems.size(), 8u);
        EXPECT_EQ(GameModel::gamePrefs->nItems[7], GameModel::itemInvInit[7]);
        EXPECT_TRUE(log.contains("No network. Bypassing auth for Profile P7"));
    }
}

// The failure text goes straight to the handler, so the calls counted afterwards are its
// reactions. Text that isn't JSON, or a code given as a string, counts as no known code. An update
// address that isn't a web address is replaced by the store page, and a missing one leaves the old
// address alone.
TEST_F(GameCoreLoginTest, EachReasonCodeOfALoginFailureHasItsReaction) {
    engine::Settings::reset();
    struct Case {
        const char* what;
        std::string text;
        bool authIssue, updateRequired;
        const char* updateURL;
        size_t loginsAfter, reconnectsAfter;
    } cases[] = {
        {"lost profile", failure(40206), true, false, "kept", 0, 0},
        {"log in again", failure(40207), false, false, "kept", 1, 0},
        {"log in again too", failure(40208), false, false, "kept", 1, 0},
        {"update, no address", failure(40322), false, true, "kept", 0, 0},
        {"update with its page", failure(40322, R"(,"upgradeAppId":"https://store.example/v")"), false, true,
         "https://store.example/v", 0, 0},
        {"update, not a web address", failure(40322, R"x(,"upgradeAppId":"javascript:alert(1)")x"), false,
         true, "https://play.google.com/store/apps/details?id=com.kestrelvale.vantoril", 0, 0},
        {"reconnect", failure(40356), false, false, "kept", 0, 1},
        {"another code", failure(40999), false, false, "kept", 0, 0},
        {"not JSON", "Service Unavailable", false, false, "kept", 0, 0},
        {"code as text", R"({"reason_code":"40206"})", false, false, "kept", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend().clear();
        GameModel::authIssue = false;
        GameModel::updateRequired = false;
        GameModel::updateURL = "kept";
        // Keeps the waiting time out of the way, so the 40356 row can send its reconnect.
        GameModel::lastAuthenticate = 0;
        GameModel::myGold = 9;
        GameModel::myMTokens = 9;
        // The second argument is 0 throughout, so the reason can only come from the JSON text.
        GameCore::AuthenticateFailed(403, 0, c.text);
        EXPECT_EQ(GameModel::authIssue, c.authIssue);
        EXPECT_EQ(GameModel::updateRequired, c.updateRequired);
        EXPECT_EQ(GameModel::updateURL, c.updateURL);
        EXPECT_EQ(logins(), c.loginsAfter);
        EXPECT_EQ(reconnects(), c.reconnectsAfter);
        // Whatever the code, the balances shown are the device's.
        EXPECT_EQ(GameModel::myGold, 321);
        EXPECT_EQ(GameModel::myMTokens, 4);
    }
}

// Reason 40356 asks for a reconnect, but that reconnect obeys its waiting time. With the last
// reply 100 s ago, short of the 1140 s needed, none is sent; the login must still be ended, or it
// would appear to run on with no reply to come.
TEST_F(GameCoreLoginTest, A40356ReconnectWithinItsGateLeavesThePlayerSignedOut) {
    GameModel::lastAuthenticate = 0;
    GameCore::ReconnectBackend();
    GameModel::lastAuthenticate = GameModel::timestamp() - 100;
    backend().fail(*backend().lastCall("reconnect"), {403, 40356, failure(40356)});
    EXPECT_EQ(reconnects(), 1u);
    EXPECT_EQ(logins(), 0u);
    EXPECT_FALSE(GameModel::authenticated);
    EXPECT_FALSE(GameModel::authenticating);
}

// Guards against an endless loop of refused logins that each trigger the next. The automatic
// replies refuse everything, and the count of logins shows where the retries stop.
TEST_F(GameCoreLoginTest, ALoginRefusedForEverIsRetriedThreeTimesAMinuteThenWaitsForTheNextReconnect) {
    backend().setAutoReply(
        [](const engine::HeadlessBackend::Call& call) -> std::optional<engine::HeadlessBackend::Reply> {
            if (call.operation == "reconnect") return engine::BackendError{403, 40301, failure(40301)};
            return engine::BackendError{403, 40207, failure(40207)};
        });
    GameModel::lastAuthenticate = 0;
    GameCore::ReconnectBackend();
    for (int i = 0; i < 50; ++i) {
        engine::MainThread::drain();
        clock().advance(1);
    }
    // The reconnect's failure forces the first login; its 40207s force two more, and no fourth.
    EXPECT_EQ(logins(), 3u);
    EXPECT_FALSE(GameModel::authenticating);
    // Time alone doesn't renew the retries: another 40207 after this pause still sends no login.
    clock().advance(120);
    GameCore::AuthenticateFailed(403, 40207, failure(40207));
    engine::MainThread::drain();
    EXPECT_EQ(logins(), 3u) << "none until a reconnect goes out";

    // This goes out well before 1140 s have passed since the first reconnect, so the refusals have
    // left its waiting time open. It also renews the retries: three more logins make six.
    GameCore::ReconnectBackend();
    for (int i = 0; i < 10; ++i) engine::MainThread::drain();
    EXPECT_EQ(reconnects(), 2u);
    EXPECT_EQ(logins(), 6u);
}

// The handler notes the gold at the moment of the announcement. Seeing 7 there and 500 afterwards
// proves the order: signed in first, then the payload's balances.
TEST_F(GameCoreLoginTest, ASuccessfulLoginAnnouncesAStoredIdentityBeforeTheMergeAndPlansNotifications) {
    int32_t goldWhenAnnounced = -1;
    int announced = 0;
    GameCore::GCSignedInWithAccount.subscribe([&] {
        ++announced;
        goldWhenAnnounced = GameModel::myGold;
    });
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        announced = 0;
        // Clears the previous round's plan, so that the single notification found below was
        // planned by this login.
        notifications().cancelAll();
        GameModel::myGold = 7;
        GameModel::gamePrefs->googleUID = stored ? "player@example.com" : "";
        GameModel::lastAuthenticate = 0;
        GameCore::AuthenticateBackend(false);
        backend().succeed(*backend().lastCall("authenticateAnonymous"), kPayload);
        EXPECT_TRUE(GameModel::authenticated);
        EXPECT_EQ(GameModel::lastAuthenticate, GameModel::timestamp());
        EXPECT_EQ(GameModel::myProfileID, "P1");
        EXPECT_EQ(GameModel::myAnonID, "A1");
        EXPECT_EQ(announced, stored ? 1 : 0);
        if (stored) {
            EXPECT_EQ(goldWhenAnnounced, 7) << "announced before the payload's balance came in";
        }
        EXPECT_EQ(GameModel::myGold, 500);
        EXPECT_EQ(notifications().scheduledOn("PleaseComeBack").size(), 1u);
    }
}

// The reason code is the same in both calls, so the difference lies in the handler. The reconnect
// failure has to come first, since the login failure leaves a plan behind that would spoil the
// check for an empty one.
TEST_F(GameCoreLoginTest, TheNotificationPlanIsRedoneAfterALoginFailureButNotAfterAReconnectFailure) {
    GameCore::ReconnectFailed(403, 40206, failure(40206));
    EXPECT_TRUE(notifications().scheduled().empty());
    GameCore::AuthenticateFailed(403, 40206, failure(40206));
    EXPECT_EQ(notifications().scheduledOn("PleaseComeBack").size(), 1u);
}

}  // namespace
