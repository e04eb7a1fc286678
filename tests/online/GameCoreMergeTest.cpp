// The login payload merge, from payload fixtures: the acknowledgement check, the cloud player record,
// notes, the clue locale, the magic-wand gift and payloads that break the expected form.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"
#include "support/GameTestFixture.h"

namespace {

using Json = nlohmann::json;

// The whole file is read into memory before parsing. A file that cannot be opened leaves the text
// empty, and parsing empty text throws, so a wrong fixture name stops the test instead of merging
// an empty payload.
Json fixture(const std::string& name) {
    std::ifstream in(std::string(VANTORIL_TEST_FIXTURES) + "/login/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Tests here build a payload from a fixture, pass it through merge() and then read the result from
// three places: the GameModel globals, the calls recorded by the backend and the recorded
// analytics events. The globals outlive a single merge, so a loop over cases has to put back
// whatever its checks depend on.
class GameCoreMergeTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::internetState = 1;
        GameModel::authenticated = true;
        // With analytics ready, events reach the recorder that eventNames() reads. The profile id
        // set next also ends up in event texts, such as "f-P1-999-998" below.
        GameModel::analyticsReady = true;
        GameModel::myProfileID = "P1";
        // Only the number sent with the update is kept, because the tests tell refreshes apart by
        // it.
        GameCore::GCGotCloudUpdate.subscribe(
            [this](const std::string&, int32_t d) { refreshes.push_back(d); });
    }
    // The payload is turned back into text first, so each merge also goes through the parsing that
    // a real reply gets.
    static void merge(const Json& payload) { GameCore::DigestAuthData(payload.dump()); }
    // The count runs from the last backend().clear(), so a loop must clear the backend before each
    // case.
    size_t uploads() { return backend().callsOf("runCloudScript").size(); }
    std::vector<std::string> eventNames() {
        std::vector<std::string> names;
        for (const auto& e : analytics().events()) names.push_back(e.name);
        return names;
    }
    GameScores& s() { return *GameModel::gameScores; }
    Prefs& p() { return *GameModel::gamePrefs; }
    std::vector<int32_t> refreshes;
};

// With an acknowledged upload, a newer cloud time (1000 against 999) drops the waiting changes.
// Equal times keep them, unless the balance would fall below zero: 500 - 800 = -300. Without an
// acknowledgement, equal times mean the upload did arrive and its changes are already in the cloud
// balance, so they are dropped. A cloud time of 998 against 999 means it did not arrive, so they
// are kept.
TEST_F(GameCoreMergeTest, TheAcknowledgementCheckKeepsOrDropsTheWaitingChanges) {
    struct Case {
        const char* what;
        bool ack;
        uint32_t cts, lts;
        int32_t waitingGpc;  // gold spent while waiting; the payload's balance is 500
        bool dropped;
        std::vector<std::string> events;
    } cases[] = {
        {"acknowledged, cloud newer", true, 1000, 999, 30, true, {"nack_ooo"}},
        {"acknowledged, cloud older", true, 999, 999, 30, false, {}},
        {"acknowledged, would go negative", true, 999, 999, 800, true, {"neg_cur"}},
        {"lost reply that arrived", false, 999, 999, 30, true, {"nack_handled"}},
        {"lost reply that did not arrive", false, 998, 999, 30, false, {"nack_nh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty record keeps the previous case's cloud copy and waiting changes
        // out of this one.
        s() = GameScores{};
        s().cloud.ack = c.ack;
        s().cloud.timestamp = c.lts;
        s().diff.gpc = c.waitingGpc;
        // Two waiting games beside the gold: they must not be added to the cloud copy, which is
        // expected to hold exactly 12 below.
        s().diff.tgp = 2;
        // Nothing here answers an upload that a case starts, so the running flag is cleared by
        // hand before the next case.
        GameModel::inCloudUpdate = false;
        analytics().clear();
        backend().clear();
        refreshes.clear();
        Json payload = fixture("scores.json");
        // The fixture's time is overwritten so that only the comparison with c.lts varies, while
        // the balance stays at 500.
        payload["data"]["scores"]["timestamp"] = c.cts;
        merge(payload);
        EXPECT_EQ(eventNames(), c.events);
        // Dropped changes leave nothing to send: the display is refreshed instead. Kept ones go up again.
        EXPECT_EQ(uploads(), c.dropped ? 0u : 1u);
        EXPECT_EQ(refreshes, c.dropped ? std::vector<int32_t>{-99} : std::vector<int32_t>{});
        // Kept changes are taken off the cloud balance, 500 - 30 = 470. Dropped ones leave it at
        // 500, also for the spend of 800.
        EXPECT_EQ(GameModel::myGold, c.dropped ? 500 : 500 - c.waitingGpc);
        EXPECT_EQ(s().local.gps, GameModel::myGold);
        // The cloud copy is the payload's whichever way the check went.
        EXPECT_EQ(s().cloud.tgp, 12);
        EXPECT_TRUE(s().local.ldb.empty());
    }
    // The events are cleared at the start of each case, so this reads what the last one sent. The
    // case that sends nack_nh has to stay at the end of the table. Its text holds the profile id,
    // then the device's time and the cloud's time.
    const auto sent = analytics().eventsNamed("nack_nh");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text("condition"), "f-P1-999-998");
}

// The cloud record carries time 200 and must be strictly newer to be taken, so a device time of
// 199 lets it in while 200 and 201 do not. The cached moves in vcC and vcS stay the device's in
// all cases, although the cloud record brings its own lists.
TEST_F(GameCoreMergeTest, TheCloudPlayerRecordIsTakenOnlyWhenNewerAndKeepsTheDevicesCachedMoves) {
    struct Case {
        const char* what;
        uint32_t localTime;
        bool taken;
    } cases[] = {{"equal times", 200, false}, {"cloud newer", 199, true}, {"device newer", 201, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A merge can overwrite the record, so each case gets a new one.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        p().nickname = "Device";
        p().timestamp = c.localTime;
        p().vcC = {"+GP00100020"};
        p().vcS = {"-GP20100100030"};
        engine::LogCapture log;
        Json payload = fixture("minimal.json");
        payload["data"]["prefs"] = {{"timestamp", 200},
                                    {"nickname", "Cloud"},
                                    {"vcS", Json::array({"GP20100100999"})},
                                    {"vcC", Json::array()},
                                    {"gul", true}};
        merge(payload);
        EXPECT_EQ(p().nickname, c.taken ? "Cloud" : "Device");
        EXPECT_EQ(p().vcC, std::vector<std::string>{"+GP00100020"});
        EXPECT_EQ(p().vcS, std::vector<std::string>{"-GP20100100030"});
        // The gul entry is read even when the rest of the record is turned down, as the first case
        // shows.
        EXPECT_TRUE(GameModel::gulCheck);
        // Equal times log this line too, since they also leave the device record in place.
        EXPECT_EQ(log.contains("Local Prefs newer than Cloud Prefs - Not Updating"), !c.taken);
        // A record that is taken must also reach the disk, not only the memory.
        if (c.taken) {
            EXPECT_EQ(savedPrefs().nickname, "Cloud");
        }
    }
}

// The payload holds something for each step that must not run: rewards, scores, a nickname and a
// country. An unchanged value at the end therefore shows that the step was left out, not that it
// had nothing to do.
TEST_F(GameCoreMergeTest, ACloudRecordOfANewerAppAsksForTheUpdateAndAppliesNothingButTheBalances) {
    s().cloud.ack = true;
    s().cloud.timestamp = 999;
    s().diff.gpc = 30;
    // An undecided locale would be settled by the country code below, so -1 surviving the merge
    // proves that no guess was made.
    p().cLoc = -1;
    p().phst.resize(1);
    Json payload = fixture("rewards.json");
    payload["data"]["scores"] = fixture("scores.json")["data"]["scores"];
    payload["data"]["prefs"] = {{"timestamp", 5000}, {"prV", 4}, {"nickname", "Newer"}};
    payload["data"]["countryCode"] = "GB";
    merge(payload);
    EXPECT_TRUE(GameModel::updateRequired);
    EXPECT_EQ(GameModel::updateURL, GameCore::storePageURL());
    // The full balance of 500, not 470: the check dropped the waiting 30 before the merge stopped.
    EXPECT_EQ(GameModel::myGold, 500);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"nack_ooo"}) << "the acknowledgement check still runs";
    EXPECT_EQ(p().nickname, "");
    EXPECT_EQ(s().cloud.tgp, 0);
    EXPECT_TRUE(p().gNotes.empty());
    EXPECT_EQ(p().cLoc, -1);
    EXPECT_EQ(p().phst.size(), 1u);
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(refreshes.empty());
}

// A locale of -1 means undecided, and only then is a guess made: the US case starts at 3 and stays
// there. Country and zone can work together, as FR gives 2 with zone 1 but 5 with zone -3.5. CA
// gives 1 with no zone at all. A zone sent as text counts as no zone and ends at locale 0.
TEST_F(GameCoreMergeTest, TheClueLocaleIsGuessedOnceFromTheCountryThenTheTimeZone) {
    struct Case {
        Json country, zone;
        int32_t before, after;
    } cases[] = {
        {"FR", 1, -1, 2},       {"FR", -3.5, -1, 5},        {"FR", nullptr, -1, 0}, {"NZ", -5, -1, 5},
        {"CA", nullptr, -1, 1}, {nullptr, -10, -1, 0},      {nullptr, 3, -1, 2},    {nullptr, 11, -1, 4},
        {nullptr, 3.5, -1, 5},  {nullptr, "+01:00", -1, 0}, {"US", 4, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country.dump() + " " + c.zone.dump());
        p().cLoc = c.before;
        Json payload = fixture("minimal.json");
        // A null country leaves the key out, while a null zone is sent as an explicit null. A
        // payload with neither key is therefore tried separately after the loop.
        if (!c.country.is_null()) payload["data"]["countryCode"] = c.country;
        payload["data"]["timeZoneOffset"] = c.zone;
        merge(payload);
        EXPECT_EQ(p().cLoc, c.after);
    }
    // Neither key: still a choice, the first locale.
    p().cLoc = -1;
    merge(fixture("minimal.json"));
    EXPECT_EQ(p().cLoc, 0);
}

// The sender in rCred has been credited before, so that message gives no note and is deleted. The
// new sender's message becomes a note that keeps its message id, m2, and stays in the mailbox.
TEST_F(GameCoreMergeTest, TournamentRewardsAndReferralsBecomeNotesAndACreditedReferralLeavesTheMailbox) {
    p().rCred = {"P-credited"};
    engine::LogCapture log;
    merge(fixture("rewards.json"));
    EXPECT_EQ(p().gNotes, (std::vector<std::string>{"02000012340300500DWF", "01P-new^m2"}));
    // The notes are saved during the merge, so they would survive the app closing right after
    // login.
    EXPECT_EQ(savedPrefs().gNotes, p().gNotes);
    const auto deletes = backend().callsOf("deleteMessages");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(backend().calls()[deletes[0]].args, std::vector<std::string>{"m1"});
    // Entries that lack a field are skipped, each with a line.
    EXPECT_TRUE(log.containsError("a tournament reward without score, rank, board or gold skipped"));
    EXPECT_TRUE(log.containsError("a message without id, text or sender skipped"));
}

// Slot 7 holds the wands, and the gift depends on the use count as well as the stock. With none in
// stock and none used the player gets one, but with 2 used the stock stays at 0. A record with
// only four slots is first widened to eight and then gets its wand.
TEST_F(GameCoreMergeTest, APlayerWhoNeverUsedAWandGetsOneAtLogin) {
    struct Case {
        std::vector<int16_t> stock;
        int32_t used;
        int16_t wandsAfter;
    } cases[] = {{{1, 1, 1, 1, 0, 0, 0, 0}, 0, 1}, {{1, 1, 1, 1, 0, 0, 0, 0}, 2, 0}, {{1, 1, 1, 1}, 0, 1}};
    for (const auto& c : cases) {
        p().nItems = c.stock;
        p().uItems = std::vector<int32_t>(c.stock.size(), 0);
        // The four-slot case has no index 7 to write.
        if (c.stock.size() == 8) p().uItems[7] = c.used;
        merge(fixture("minimal.json"));
        ASSERT_EQ(p().nItems.size(), 8u);
        EXPECT_EQ(p().nItems[7], c.wandsAfter);
    }
}

// The cases run one after another without a reset, so a value lost to one payload would also show
// up in the cases after it.
TEST_F(GameCoreMergeTest, APayloadOfAnotherFormIsReadAsFarAsItGoesAndLosesNothingSaved) {
    s().local.gps = 120;
    s().local.tgp = 8;
    s().cloud.tgp = 8;
    GameModel::myGold = 120;
    GameModel::myMTokens = 2;
    p().nickname = "Kept";
    // Left undecided so that the fallback to the first locale can be seen at the end.
    p().cLoc = -1;
    // Both records are written before the first merge, which gives the later reads from disk known
    // contents to compare with.
    GameModel::SavePrefs(false, true);
    GameModel::SaveScoresNow();
    struct Case {
        const char* what;
        Json payload;
    } cases[] = {
        {"wrong types everywhere", fixture("bad-values.json")},
        {"no currency", Json::parse(R"({"data":{"profileId":"P1"}})")},
        {"null currency entries", Json::parse(R"({"data":{"currency":{"GP":null,"MT":null}}})")},
        {"no data", Json::parse(R"({"status":200})")},
        {"not an object", Json::array({1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        merge(c.payload);
        EXPECT_EQ(GameModel::myGold, 120);
        EXPECT_EQ(GameModel::myMTokens, 2);
        EXPECT_EQ(p().nickname, "Kept");
        EXPECT_EQ(s().cloud.tgp, 8);
        EXPECT_EQ(savedPrefs().nickname, "Kept");
        EXPECT_EQ(savedScores().local.gps, 120);
        EXPECT_TRUE(p().gNotes.empty());
    }
    // Not JSON at all.
    GameCore::DigestAuthData("<html>502</html>");
    EXPECT_EQ(GameModel::myGold, 120);
    // The bad values' time-zone text gave no guess; the fallback locale stands.
    EXPECT_EQ(p().cLoc, 0);
}

}  // namespace
