// The local-data key and the bookkeeping of immediate gold and mosaic-token spends.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

// Tests of spends, uploads and logins that share the balances set here, 100 gold and 5 tokens. A
// spend takes one of two paths, depending on GameModel::inCloudUpdate: it is booked in the scores
// record, or queued as a short code in the player record. The upload tests check that this flag is
// released again on failure.
class GameCoreTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::myGold = 100;
        GameModel::myMTokens = 5;
    }
    GameScores& s() { return *GameModel::gameScores; }
    // Reads the record back from disk, so a test can tell a saved change from one held only in
    // memory. An unreadable file is reported with its reason, and an empty record is returned so
    // that the test can go on.
    Prefs storedPrefs() {
        std::string why;
        auto p = recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
        EXPECT_TRUE(p) << why;
        return p.value_or(Prefs{});
    }
};

// The key is cut from the three texts as 5 + 6 + 5 = 16 characters. Changing a text within its
// slice, or shifting the characters before it, changes the key.
TEST_F(GameCoreTest, LocalDataKeyIsSixteenStableCharactersFromTheThreeStoredTexts) {
    const std::string k = GameCore::ek();
    EXPECT_EQ(k.size(), 16u);
    EXPECT_EQ(GameCore::ek(), k);
    EXPECT_EQ(k, GameModel::key().substr(17, 5) + CustCrypto::storedText().substr(40, 6) +
                     GameCore::key().substr(63, 5));

    // A save, a damaged load and a failed save never put the key in the log.
    engine::LogCapture log;
    GameModel::SavePrefs(false, true);
    writeFile(GameModel::kPrefsV2File, "damaged!");
    GameModel::LoadPrefs();
    // The hook's false makes the save fail just before the rename, which reaches the logging of a
    // failed save.
    engine::DataFolder::setBeforeRenameHook([](const std::string&) { return false; });
    GameModel::SavePrefs(false, true);
    // Without this check an empty log would let the loop below pass with nothing examined.
    ASSERT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(k), std::string::npos) << line.text;
}

// Signed in, the spend is booked in diff, otherwise in offline. The member pointer lets one loop
// check both. Either way 100 - 30 leaves 70 in myGold and in local, while the pending copy holds
// the 30 spent.
TEST_F(GameCoreTest, SpendOutsideAnUploadIsBookedInThePendingCopyAndSaved) {
    struct Case {
        bool signedIn;
        Scores GameScores::*pending;
    } cases[] = {{true, &GameScores::diff}, {false, &GameScores::offline}};
    for (const auto& c : cases) {
        s() = GameScores{};
        GameModel::myGold = 100;
        GameModel::authenticated = c.signedIn;
        // Moving the clock gives this spend a time of its own, so a stamp left from an earlier
        // moment cannot match.
        clock().advance(1);
        GameCore::consumeVirtualCurrencyImmediate(30, 201, 1);
        EXPECT_EQ(GameModel::myGold, 70);
        EXPECT_EQ((s().*c.pending).gpc, 30);
        EXPECT_EQ((s().*c.pending).timestamp, GameModel::timestamp());
        EXPECT_EQ(s().local.gps, 70);
        EXPECT_EQ(s().local.timestamp, GameModel::timestamp());
        std::string why;
        auto onDisk = recordjson::fromJsonText<GameScores>(opened(readFile(GameModel::kScoresV2File)), why);
        ASSERT_TRUE(onDisk);
        // The whole record is compared, so a save made before all the fields were booked would
        // fail here.
        EXPECT_EQ(*onDisk, s());
    }
    GameModel::authenticated = true;
    clock().advance(1);
    // The argument is the item, not an amount: one token is spent, 5 - 1 = 4.
    GameCore::consumeMosaicTokenImmediate(6);
    EXPECT_EQ(GameModel::myMTokens, 4);
    EXPECT_EQ(s().diff.mtc, 1);
    EXPECT_EQ(s().local.mts, 4);
    // With no upload running, nothing may also be queued for replay, or the same spend would count
    // twice.
    EXPECT_TRUE(GameModel::gamePrefs->vcS.empty());
}

// The balances fall at once, but the scores record has to stay as it is while an upload runs. The
// spend is kept as a code in vcS, saved with the player record, and reported as an event.
TEST_F(GameCoreTest, SpendDuringAnUploadIsCachedForReplayAndReported) {
    GameModel::inCloudUpdate = true;
    GameModel::authenticated = true;
    engine::LogCapture log;
    GameCore::consumeVirtualCurrencyImmediate(30, 201, 1);
    GameCore::consumeVirtualCurrencyImmediate(125000, 2, 14);
    GameCore::consumeMosaicTokenImmediate(6);
    // The balance goes below zero here, to -124930: the spend is carried out without comparing it
    // with what is left.
    EXPECT_EQ(GameModel::myGold, 100 - 30 - 125000);
    EXPECT_EQ(GameModel::myMTokens, 4);
    EXPECT_EQ(s(), GameScores{});  // nothing booked while the upload runs
    // A code is the currency, three digits of type, three of item and at least five of amount. So
    // 30 gold of type 201 for item 1 gives GP 201 001 00030. An amount of 125000 takes six digits,
    // and because the amount comes last, the fields before it keep their places.
    EXPECT_EQ(GameModel::gamePrefs->vcS,
              (std::vector<std::string>{"GP20100100030", "GP002014125000", "MT00100600001"}));
    EXPECT_EQ(storedPrefs().vcS, GameModel::gamePrefs->vcS);
    EXPECT_TRUE(log.contains("Currency consumed during Cloud Update... ADU-201-1"));
    // Analytics is not ready yet, so the events wait in this queue. Their numbers are written
    // without padding, except for the fixed 001 of a token spend.
    EXPECT_EQ(GameModel::analyticsCache, (gamemodel::FailureQueue{{"fail_consumecur", "ADU-201-1"},
                                                                  {"fail_consumecur", "ADU-2-14"},
                                                                  {"fail_consumemtok", "ADU-001-6"}}));

    GameModel::analyticsReady = true;
    GameModel::myProfileID = "P7";
    GameCore::consumeVirtualCurrencyImmediate(5, 203, 3);
    const auto sent = analytics().eventsNamed("fail_consumecur");
    // Only the new spend is sent. The two gold events queued earlier are not sent along with it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text("condition"), "ADU-203-3");
    EXPECT_EQ(sent[0].text("player_id"), "P7");
}

// The upload flag has to be released even when nothing could be sent, because while it stays set,
// spends are queued instead of booked. Both ways of failing to encode the record are tried: no
// record at all, and a record with broken text.
TEST_F(GameCoreTest, UploadWithoutAPlayerRecordSendsNothingAndEndsTheUpload) {
    GameModel::gamePrefs.reset();
    GameModel::inCloudUpdate = true;
    engine::LogCapture log;
    GameCore::saveCloudGameScoresToBackend(Scores{});
    EXPECT_TRUE(backend().calls().empty());
    EXPECT_FALSE(GameModel::inCloudUpdate);
    EXPECT_TRUE(log.containsError("Error encoding Prefs to JSON "));

    GameModel::gamePrefs = std::make_shared<Prefs>();
    // JSON text has to be valid UTF-8, and a lone lead byte is not, so encoding this record fails.
    GameModel::gamePrefs->nickname = "\xC3";  // cut in the middle of a character
    GameModel::inCloudUpdate = true;
    GameCore::saveCloudGameScoresToBackend(Scores{});
    EXPECT_TRUE(backend().calls().empty());
    EXPECT_FALSE(GameModel::inCloudUpdate);
}

}  // namespace

namespace {

// The first run has no reconnect token: the service's refusal is followed by a forced login that makes the
// profile. Codes the login outcome handles get no second request.
TEST_F(GameCoreTest, AReconnectTheServiceRefusesIsFollowedByAForcedLoginUnlessItsCodeIsHandled) {
    // Codes 40301 and 0 lead on to the anonymous login, while 40206 and 40322 end the attempt
    // after the refusal.
    struct Case {
        int reason;
        bool logsIn;
    } cases[] = {{40301, true}, {0, true}, {40206, false}, {40322, false}};
    for (const auto& c : cases) {
        auto& backend = engine::Services::headless<engine::HeadlessBackend>();
        backend.clear();
        // The case before may have changed these globals, so each case starts again from the same
        // login state.
        GameModel::internetState = 1;
        GameModel::lastAuthenticate = 0;
        GameModel::authIssue = false;
        GameModel::updateRequired = false;
        GameCore::ReconnectBackend();
        const auto reconnect = backend.lastCall("reconnect");
        ASSERT_TRUE(reconnect) << c.reason;
        // The reason is given both as a number and inside the reply text, so the two agree
        // whichever is read.
        backend.fail(*reconnect, {403, c.reason, "{\"reason_code\":" + std::to_string(c.reason) + "}"});
        EXPECT_EQ(backend.lastCall("authenticateAnonymous").has_value(), c.logsIn) << c.reason;
        EXPECT_EQ(GameModel::authenticating, c.logsIn) << c.reason;
        // A handled code sends no login request, so there is nothing to answer.
        if (!c.logsIn) continue;
        backend.succeed(
            *backend.lastCall("authenticateAnonymous"),
            R"({"data":{"profileId":"0f6d2f1e-6a39-4c1b-9d7e-2b8f3f0c9a11","anonymousId":"a1"}})");
        EXPECT_TRUE(GameModel::authenticated) << c.reason;
        // The profile id is taken from the login reply, after which it serves as the player's id.
        EXPECT_EQ(GameModel::myProfileID, "0f6d2f1e-6a39-4c1b-9d7e-2b8f3f0c9a11") << c.reason;
    }
}

}  // namespace

namespace {

// The amount is padded to five digits, so 150 becomes 00150, and 123456 is kept whole, not cut.
// For a token only the item varies: item 3 gives MT 001 003 00001.
TEST_F(GameCoreTest, ASpendDuringAnUploadIsQueuedInItsFixedForm) {
    GameModel::inCloudUpdate = true;
    struct Case {
        bool gold;
        int32_t amount, type, item;
        const char* code;
    } cases[] = {
        {true, 150, 201, 1, "GP20100100150"},
        {true, 123456, 2, 14, "GP002014123456"},
        {false, 1, 0, 3, "MT00100300001"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the list must hold exactly the one new code.
        GameModel::gamePrefs->vcS.clear();
        if (c.gold)
            GameCore::consumeVirtualCurrencyImmediate(c.amount, c.type, c.item);
        else
            GameCore::consumeMosaicTokenImmediate(c.item);
        EXPECT_EQ(GameModel::gamePrefs->vcS, std::vector<std::string>{c.code});
    }
    // The event queue is not emptied between cases, so its last entry belongs to the final case,
    // the token spend.
    EXPECT_EQ(GameModel::analyticsCache.back(),
              (std::pair<std::string, std::string>{"fail_consumemtok", "ADU-001-3"}));
}

// Code 40305 means that the login is lost, not merely that the upload failed. The upload flag is
// released, the player is signed out, a reconnect starts and subscribers get the error text as it
// came.
TEST_F(GameCoreTest, AScoreUploadThatLostTheLoginSignsOutReconnectsAndReplansNotifications) {
    GameModel::internetState = 1;
    GameModel::authenticated = true;
    // Gives the upload something to send.
    GameModel::gameScores->diff.gps = 10;
    std::vector<std::string> failed;
    GameCore::GCStoredScoresFail.subscribe([&](const std::string& e) { failed.push_back(e); });
    GameModel::updateCloudGameScores(false);
    ASSERT_TRUE(GameModel::inCloudUpdate);
    const auto upload = backend().lastCall("runCloudScript");
    ASSERT_TRUE(upload);
    EXPECT_EQ(backend().calls()[*upload].script, "UpdateUser");
    backend().fail(*upload, {403, 40305, R"({"reason_code":40305})"});
    EXPECT_FALSE(GameModel::inCloudUpdate);
    EXPECT_FALSE(GameModel::authenticated);
    EXPECT_TRUE(backend().lastCall("reconnect"));
    EXPECT_EQ(failed, std::vector<std::string>{R"({"reason_code":40305})"});
    EXPECT_EQ(
        engine::Services::headless<engine::HeadlessNotifications>().scheduledOn("PleaseComeBack").size(), 1u);
    // The changes wait for the next upload.
    EXPECT_EQ(GameModel::gameScores->diff.gps, 10);
}

// One record upload is followed through three outcomes: answered while offline, answered while
// online, and refused because the login is lost. The running flag has to be released after each,
// or the next call would be turned away like the second one here.
TEST_F(GameCoreTest, ThePlayerRecordUploadRunsOneAtATimeWithoutAnAccessList) {
    GameModel::internetState = 1;
    GameModel::authenticated = true;
    GameModel::prefsChanged = true;
    GameCore::savePrefsToBackend();
    GameCore::savePrefsToBackend();
    const auto sent = backend().callsOf("updateEntitySingleton");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(backend().calls()[sent[0]].script, "settings");
    EXPECT_EQ(backend().calls()[sent[0]].args, (std::vector<std::string>{"", "-1"}));
    EXPECT_TRUE(GameModel::prefsChanged) << "the refused second call changes nothing";
    // Answered while the device went offline: done, but no proof the backend is reachable now.
    GameModel::internetState = 0;
    // A recognisable value that is not the current time, so an unwanted stamp would show.
    GameModel::lastAuthenticate = 5;
    backend().succeed(sent[0], R"({"data":{}})");
    EXPECT_FALSE(GameModel::inCloudPrefsUpdate);
    EXPECT_FALSE(GameModel::prefsChanged);
    EXPECT_EQ(GameModel::lastAuthenticate, 5u);

    GameModel::internetState = 1;
    GameCore::savePrefsToBackend();
    backend().succeed(*backend().lastCall("updateEntitySingleton"), R"({"data":{}})");
    // Online, the same answer does count as contact with the backend and stamps the current time.
    EXPECT_EQ(GameModel::lastAuthenticate, GameModel::timestamp());

    GameModel::lastAuthenticate = 0;
    GameCore::savePrefsToBackend();
    backend().fail(*backend().lastCall("updateEntitySingleton"), {403, 40303, R"({"reason_code":40303})"});
    EXPECT_FALSE(GameModel::inCloudPrefsUpdate);
    EXPECT_FALSE(GameModel::authenticated);
    EXPECT_TRUE(backend().lastCall("reconnect"));
}

}  // namespace
