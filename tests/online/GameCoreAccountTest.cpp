// The login outcome and its records, Google sign-in, the profile switch and the account's deletion.
#include <gtest/gtest.h>

#include "platform/MainThread.h"
#include "platform/headless/HeadlessAccounts.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

// Exercises GameCore's account handling against an in-memory backend and Google client. A test
// puts GameModel's and GameCore's shared static state in place, calls an entry point, then plays
// the service by answering the recorded call with succeed or fail. The reaction to such an answer
// is checked straight after it, while a Google sign-in result needs MainThread::drain() before
// anything can be expected. Subscribed events land in the fixture's list and counters, and the
// other results are read back from the static state and the recorded calls.
class GameCoreAccountTest : public GameTest {
  protected:
    // The base set-up runs first, and the empty records then replace whatever it left, so that a
    // test's expectations rest on the fields it fills itself.
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameCore::GCAccountFailure.subscribe([this](const std::string& m) { failures.push_back(m); });
        GameCore::GCSignedInWithAccount.subscribe([this] { ++signIns; });
        GameCore::GCAskToMergeProfiles.subscribe([this] { ++mergeAsks; });
    }
    // A login reply whose cloud player record has these fields.
    static std::string reply(const std::string& prefsFields, const std::string& more = "") {
        // Both arguments are pasted in as raw JSON. The first goes inside the braces of "prefs";
        // the second follows the closed "prefs" object, still inside "data", so it must begin with
        // its own comma. For example, more = ,"mess":[] makes "mess" a sibling of "prefs". The
        // null balances also make these tests cover a login that carries no amounts.
        return R"({"data":{"profileId":"P1","currency":{"GP":null,"MT":null},"prefs":{)" + prefsFields + "}" +
               more + "}}";
    }
    engine::HeadlessGoogleSignIn& google() {
        return engine::Services::headless<engine::HeadlessGoogleSignIn>();
    }
    // Messages in order of arrival; tests that loop over cases clear the list, so a comparison
    // covers one attempt.
    std::vector<std::string> failures;
    int signIns = 0;
    int mergeAsks = 0;
};

// The replies go straight into DigestAuthData, with no login call around them. A device time of
// 100 loses to the cloud's 200 and 300 beats it, but merging takes the cloud record even against
// 300. Being newer isn't enough: a record with prV 4 or with a number as its nickname leaves the
// device's record whole.
TEST_F(GameCoreAccountTest, TheCloudPlayerRecordReplacesTheDevicesOnlyWhenNewer) {
    struct Case {
        const char* what;
        uint32_t localTime;
        const char* cloud;
        bool merging;
        const char* nicknameAfter;
        bool updateRequired;
    } cases[] = {
        {"cloud newer", 100, R"("timestamp":200,"nickname":"Cloud")", false, "Cloud", false},
        {"device newer", 300, R"("timestamp":200,"nickname":"Cloud")", false, "Device", false},
        {"merging accounts", 300, R"("timestamp":200,"nickname":"Cloud")", true, "Cloud", false},
        {"written by a newer app", 100, R"("timestamp":200,"prV":4,"nickname":"Cloud")", false, "Device",
         true},
        {"damaged record", 100, R"("timestamp":200,"nickname":7)", false, "Device", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may replace the record or change its nickname, so the next one starts from a new
        // record named "Device".
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gamePrefs->nickname = "Device";
        GameModel::gamePrefs->timestamp = c.localTime;
        GameModel::mergingAccounts = c.merging;
        // The newer-app case raises this flag, and the damaged record after it must be seen not
        // to.
        GameModel::updateRequired = false;
        GameCore::DigestAuthData(reply(c.cloud));
        EXPECT_EQ(GameModel::gamePrefs->nickname, c.nicknameAfter);
        EXPECT_EQ(GameModel::updateRequired, c.updateRequired);
    }
}

// The held record is combined field by field with the one in the reply: flags are united and item
// counts added. With nItems, 2 + 1 gives 3 in the first slot, while the last keeps its held 1
// because the cloud has 0 there.
TEST_F(GameCoreAccountTest, AMergedAccountAddsTheHeldRecordIntoTheCloudOne) {
    auto held = std::make_shared<Prefs>();
    held->obFlag = 0b0101;
    held->gul = true;
    held->nItems = {2, 0, 0, 0, 0, 0, 0, 1};
    held->uItems[3] = 4;
    GameModel::mergePrefs = held;
    GameModel::mergingAccounts = true;
    GameCore::DigestAuthData(reply(
        R"("timestamp":5,"obFlag":10,"gul":false,"nItems":[1,1,1,1,0,0,0,0],"uItems":[0,0,0,1,0,0,0,0])"));
    const Prefs& p = *GameModel::gamePrefs;
    // The reply's 10 is decimal, binary 1010; united with the held 0101 it gives 1111. The two
    // share no bit, so losing either side would show.
    EXPECT_EQ(p.obFlag, 0b1111);
    EXPECT_TRUE(p.gul);
    EXPECT_EQ(p.nItems, (std::vector<int16_t>{3, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(p.uItems[3], 5);
    // The sum differs from what the cloud sent, so it must be marked as changed or the cloud would
    // keep the unmerged record.
    EXPECT_TRUE(GameModel::prefsChanged);
}

TEST_F(GameCoreAccountTest, TournamentRewardsAndReferralAcknowledgementsBecomeGameNotesOnce) {
    const std::string more =
        R"(,"rewards":{"rewardDetails":{"tournaments":[{"score":42,"tRank":3,"leaderboardId":"DWF",)"
        R"("rewards":{"currency":{"GP":150}}}]}},)"
        R"("mess":[{"msgId":"m7","message":{"content":{"text":"RACK"},"from":{"id":"P9"}}},)"
        R"({"msgId":"m8","message":{"content":{"text":"hello"},"from":{"id":"P8"}}}])";
    // A device time of 999 against the cloud's 1 keeps the device's record, and with it the notes
    // from the first reply. Rewards and messages are thus shown to be read even when the cloud's
    // player record is turned down.
    GameModel::gamePrefs->timestamp = 999;
    GameCore::DigestAuthData(reply(R"("timestamp":1)", more));
    // The same reply a second time must add nothing, since a login can deliver a reward or message
    // that was already noted.
    GameCore::DigestAuthData(reply(R"("timestamp":1)", more));
    // The first note carries the score 42, the rank 3 and the 150 GP padded with zeros, then the
    // leaderboard id. The second joins the sender P9 and the message id m7 with a caret. The
    // "hello" message leaves no note.
    EXPECT_EQ(GameModel::gamePrefs->gNotes, (std::vector<std::string>{"02000000420300150DWF", "01P9^m7"}));
}

TEST_F(GameCoreAccountTest, LoginFailuresMarkALostProfileOrARequiredUpdate) {
    GameCore::processAuthFailure(R"({"reason_code":40206})");
    EXPECT_TRUE(GameModel::authIssue);
    EXPECT_FALSE(GameModel::updateRequired);
    GameCore::processAuthFailure(R"({"reason_code":40322,"upgradeAppId":"https://store.example/vantoril"})");
    EXPECT_TRUE(GameModel::updateRequired);
    EXPECT_EQ(GameModel::updateURL, "https://store.example/vantoril");
    // Cleared so that the next failure, which has no address, must raise the flag by itself.
    GameModel::updateRequired = false;
    GameCore::processAuthFailure(R"({"reason_code":40322})");
    EXPECT_TRUE(GameModel::updateRequired);
}

// Follows a reconnect from the request to both of its outcomes. The reply's time of 60 beats the
// device's 50, so the nickname "Back" also proves that the payload was digested.
TEST_F(GameCoreAccountTest, ReconnectEndsInTheLoginOutcome) {
    GameModel::internetState = 1;
    GameModel::gamePrefs->timestamp = 50;
    GameCore::ReconnectBackend();
    EXPECT_TRUE(GameModel::authenticating);
    const auto call = backend().lastCall("reconnect");
    ASSERT_TRUE(call);
    backend().succeed(*call, reply(R"("timestamp":60,"nickname":"Back")"));
    EXPECT_FALSE(GameModel::authenticating);
    EXPECT_TRUE(GameModel::authenticated);
    EXPECT_EQ(GameModel::myProfileID, "P1");
    EXPECT_EQ(GameModel::gamePrefs->nickname, "Back");

    // The success above has just set the time of the last reply; without this reset the second
    // reconnect would be held back by its waiting time and there would be no new call to fail.
    GameModel::lastAuthenticate = 0;
    GameCore::ReconnectBackend();
    backend().fail(*backend().lastCall("reconnect"), {403, 40322, R"({"reason_code":40322})"});
    EXPECT_FALSE(GameModel::authenticating);
    EXPECT_TRUE(GameModel::updateRequired);
}

// Being offline is noticed before the profile type or the attach flag is touched, so a press
// without a network leaves no half-started sign-in behind.
TEST_F(GameCoreAccountTest, TheGoogleButtonOfflineChangesNothingAndUploadsNothing) {
    GameModel::internetState = 0;
    GameModel::myProfileID = "P1";
    // A waiting score change gives an upload something to send, which makes the empty call list
    // below mean more.
    GameModel::gameScores->diff.gps = 5;
    GameCore::SignInWithGoogle(true);
    engine::MainThread::drain();
    EXPECT_EQ(failures, std::vector<std::string>{"No network connection"});
    EXPECT_EQ(google().signInCount(), 0);
    EXPECT_EQ(GameCore::authProfile, GameCore::kProfileAnonymous);
    EXPECT_FALSE(GameCore::autoAttachProfile);
    EXPECT_TRUE(backend().calls().empty());
}

// A sign-in that ends without an account stops before the backend. With no error details a fixed
// text is reported; with several, the first one's two strings are joined by a space and the rest
// are left out.
TEST_F(GameCoreAccountTest, ACancelledOrFaultedSignInReportsItsTextAndKeepsTheIdentity) {
    using Outcome = engine::GoogleSignInResult::Outcome;
    struct Case {
        engine::GoogleSignInResult result;
        const char* failure;
    } cases[] = {
        {{Outcome::Cancelled, "", "", {}}, "Google Sign-In Cancelled"},
        {{Outcome::Faulted, "", "", {}}, "Google Sign-In Fault"},
        {{Outcome::Faulted, "", "", {{"NetworkError", "Timed out"}, {"Other", "second"}}},
         "NetworkError Timed out"},
    };
    GameModel::internetState = 1;
    GameModel::googleUID = "kept@example.com";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        failures.clear();
        google().setNextResult(c.result);
        GameCore::SignInWithGoogle(true);
        engine::MainThread::drain();
        EXPECT_EQ(failures, std::vector<std::string>{c.failure});
        EXPECT_EQ(GameModel::googleUID, "kept@example.com");
        // Unlike the offline press, a failed attempt has already chosen the Google profile and
        // asked for attaching; what it must not touch is the identity in memory.
        EXPECT_EQ(GameCore::authProfile, GameCore::kProfileGoogle);
        EXPECT_TRUE(GameCore::autoAttachProfile);
        EXPECT_FALSE(backend().lastCall("attachGoogleOpenIdIdentity"));
        EXPECT_FALSE(backend().lastCall("authenticateGoogleOpenId"));
    }
    // The client is configured once, for the game's web client id, with the e-mail and an id token.
    EXPECT_EQ(google().configureCount(), 1);
    ASSERT_TRUE(google().config());
    EXPECT_EQ(google().config()->webClientId, GameCore::gsiWebClientId);
    EXPECT_TRUE(google().config()->requestEmail && google().config()->requestIdToken);
    EXPECT_FALSE(google().config()->useGameSignIn);
}

// The player record already names the account that the headless client signs in with, so there is
// nothing to attach and the login goes out directly with that identity and its token.
TEST_F(GameCoreAccountTest, TheProfilesOwnIdentityLogsInWithoutAttaching) {
    GameModel::internetState = 1;
    GameModel::myProfileID = "P1";
    GameModel::gamePrefs->googleUID = "player@example.com";
    GameCore::SignInWithGoogle(true);
    engine::MainThread::drain();
    EXPECT_FALSE(backend().lastCall("attachGoogleOpenIdIdentity"));
    const auto login = backend().lastCall("authenticateGoogleOpenId");
    ASSERT_TRUE(login);
    EXPECT_EQ(backend().calls()[*login].args.at(0), "player@example.com");
    EXPECT_EQ(GameModel::googleAT, "headless-id-token");
}

// The attach is refused with different reasons, and the code alone decides the reaction. When
// another profile holds the identity, the player is asked to switch, no failure is reported and
// attaching ends. The other codes report the backend's text and leave the attaching flag set; of
// these, kIdentityRefused keeps the identity in memory, while 50001 and 40304 clear it.
TEST_F(GameCoreAccountTest, AnAttachFailureReactsByItsReasonCode) {
    struct Case {
        int reason;
        bool asksToSwitch, stillAttaching;
        const char* googleUID;
    } cases[] = {
        {GameCore::kIdentityRefused, false, true, "player@example.com"},
        {GameCore::kIdentityHeldByAnother, true, false, "player@example.com"},
        {50001, false, true, ""},
        {40304, false, true, ""},
    };
    GameModel::internetState = 1;
    GameModel::myProfileID = "P1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        failures.clear();
        mergeAsks = 0;
        // Drops the earlier cases' calls, so that the lookups below can't find an attach from a
        // previous round.
        backend().clear();
        GameCore::SignInWithGoogle(true);
        engine::MainThread::drain();
        const auto attach = backend().lastCall("attachGoogleOpenIdIdentity");
        ASSERT_TRUE(attach);
        EXPECT_TRUE(GameCore::attachingAccount);
        backend().fail(*attach, {403, c.reason, "the backend's text"});
        EXPECT_EQ(mergeAsks, c.asksToSwitch ? 1 : 0);
        EXPECT_EQ(failures.size(), c.asksToSwitch ? 0u : 1u);
        if (!c.asksToSwitch) {
            EXPECT_EQ(failures[0], "the backend's text");
        }
        EXPECT_EQ(GameCore::attachingAccount, c.stillAttaching);
        EXPECT_EQ(GameModel::googleUID, c.googleUID);
        // Nothing is stored in the player record before the backend took the identity.
        EXPECT_EQ(GameModel::gamePrefs->googleUID, "");
        EXPECT_FALSE(backend().lastCall("authenticateGoogleOpenId"));
    }
    // A refused switch clears the record's identity and keeps the one in memory.
    GameModel::gamePrefs->googleUID = "player@example.com";
    GameModel::googleUID = "player@example.com";
    GameCore::switchCancelled();
    EXPECT_EQ(GameModel::gamePrefs->googleUID, "");
    EXPECT_EQ(GameModel::googleUID, "player@example.com");
}

// One accepted attach sets off a chain: the identity enters the player record, that record is
// uploaded, and a Google login follows. The upload's body must already contain the identity, so
// storing has to come before uploading.
TEST_F(GameCoreAccountTest, AnAttachStoresTheIdentityUploadsTheRecordAndLogsInOnceWithoutTheCheck) {
    GameModel::internetState = 1;
    GameModel::myProfileID = "P1";
    GameModel::authenticated = true;
    GameCore::SignInWithGoogle(true);
    engine::MainThread::drain();
    backend().succeed(*backend().lastCall("attachGoogleOpenIdIdentity"), "{}");
    EXPECT_EQ(GameModel::gamePrefs->googleUID, "player@example.com");
    const auto upload = backend().lastCall("updateEntitySingleton");
    ASSERT_TRUE(upload);
    EXPECT_NE(backend().calls()[*upload].body.find("player@example.com"), std::string::npos);
    const auto login = backend().lastCall("authenticateGoogleOpenId");
    ASSERT_TRUE(login);
    EXPECT_TRUE(GameCore::attachingAccount);
    // The attach's own login leaves the cloud record alone...
    const std::string newer =
        reply("\"timestamp\":" + std::to_string(GameModel::timestamp() + 1000) + ",\"nickname\":\"Cloud\"");
    backend().succeed(*login, newer);
    EXPECT_EQ(signIns, 1);
    // The reply is stamped 1000 past the present and would win by the usual comparison, so the
    // empty nickname shows that this login skipped it.
    EXPECT_EQ(GameModel::gamePrefs->nickname, "");
    // ...and later logins of the run merge as any login does.
    EXPECT_FALSE(GameCore::attachingAccount);
    // Forced, because the login answered just above would otherwise make this one wait.
    GameCore::AuthenticateBackend(true);
    backend().succeed(*backend().lastCall("authenticateGoogleOpenId"), newer);
    EXPECT_EQ(GameModel::gamePrefs->nickname, "Cloud");
}

// Accepting the switch drops the stored profile id before logging in, so the device isn't tied to
// P1 when the identity's own profile P2 answers.
TEST_F(GameCoreAccountTest, AnAcceptedSwitchLogsInWithTheIdentityAndTakesItsRecord) {
    GameModel::internetState = 1;
    GameModel::googleUID = "player@example.com";
    GameModel::googleAT = "token";
    GameCore::authProfile = GameCore::kProfileGoogle;
    // At 900 against the reply's 5 the device's record would win an ordinary login; after a switch
    // the other account's record must be taken regardless.
    GameModel::gamePrefs->timestamp = 900;
    backend().setStoredIdentity("P1", "A1", "Anonymous");
    GameCore::switchAccepted();
    EXPECT_EQ(backend().storedProfileId(), "");
    backend().succeed(*backend().lastCall("authenticateGoogleOpenId"),
                      R"({"data":{"profileId":"P2","prefs":{"timestamp":5,"nickname":"Other"}}})");
    EXPECT_EQ(GameModel::myProfileID, "P2");
    EXPECT_EQ(GameModel::gamePrefs->nickname, "Other");
    EXPECT_EQ(signIns, 1);
}

TEST_F(GameCoreAccountTest, DeletingTheAccountStartsTheDeviceAfreshButKeepsOfflineChanges) {
    // Saves the record first, so that the check for the missing file further down tests a removal.
    GameModel::SavePrefs(false, true);
    GameModel::gamePrefs->nickname = "Gone";
    GameModel::gameScores->local.tgp = 57;
    GameModel::gameScores->diff.gps = 9;
    GameModel::gameScores->offline.gps = 4;
    backend().setStoredIdentity("P1", "A1", "Anonymous");
    int skins = 0;
    std::vector<int32_t> cloud;
    GameCore::GCUpdateSkin.subscribe([&] { ++skins; });
    GameCore::GCGotCloudUpdate.subscribe([&](const std::string&, int32_t d) { cloud.push_back(d); });
    GameModel::analyticsReady = true;

    GameModel::authenticated = true;
    GameModel::myProfileID = "P1";
    GameModel::myGold = 880;
    GameModel::internetState = 1;
    // A reply just now would normally hold a reconnect back, so the one expected below shows that
    // deletion doesn't wait.
    GameModel::lastAuthenticate = GameModel::timestamp();

    GameCore::deleteUserAccount();
    backend().succeed(*backend().lastCall("deleteUser"), "{}");
    // Signed out at once, showing the new records' balances, and logging in again at once.
    EXPECT_FALSE(GameModel::authenticated);
    EXPECT_EQ(GameModel::myProfileID, "");
    EXPECT_EQ(GameModel::myGold, 0);
    EXPECT_TRUE(backend().lastCall("reconnect").has_value());
    EXPECT_FALSE(fileExists(GameModel::kPrefsV2File));
    EXPECT_EQ(GameModel::gamePrefs->nickname, "");
    EXPECT_EQ(GameModel::gamePrefs->wni, GameModel::whatsNewIndex);
    EXPECT_EQ(GameModel::gameScores->local.tgp, 0);
    EXPECT_EQ(GameModel::gameScores->diff.gps, 0);
    // Of the three score parts, local and diff start again from zero while the offline part keeps
    // its 4.
    EXPECT_EQ(GameModel::gameScores->offline.gps, 4);
    EXPECT_EQ(skins, 1);
    EXPECT_EQ(cloud, std::vector<int32_t>{-99});
    ASSERT_EQ(analytics().eventsNamed("delete_account").size(), 1u);
    EXPECT_EQ(std::get<long long>(analytics().eventsNamed("delete_account")[0].params[0].value), 5);
}

// Reason 40304 on the score upload means more than a failed upload: the session is over. The
// update flag must be released, or it would go on reporting an upload that has already ended, and
// a reconnect must be under way.
TEST_F(GameCoreAccountTest, AnExpiredSessionDuringAScoreUploadSignsOutAndReconnects) {
    GameModel::internetState = 1;
    GameModel::authenticated = true;
    // Set by hand, because the test calls the sending step directly.
    GameModel::inCloudUpdate = true;
    GameCore::saveCloudGameScoresToBackend(Scores{});
    backend().fail(*backend().lastCall("runCloudScript"), {403, 40304, "expired"});
    EXPECT_FALSE(GameModel::inCloudUpdate);
    EXPECT_TRUE(backend().lastCall("reconnect").has_value());
    EXPECT_TRUE(GameModel::authenticating);
}

}  // namespace
