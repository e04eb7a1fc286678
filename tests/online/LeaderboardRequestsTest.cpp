// The name, leaderboard and message requests as the backend client sees them, and the reading of
// leaderboard replies into cached pages, good and bad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "online/Leaderboard.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

using Json = nlohmann::json;

// Requests are checked by the call they leave in the headless backend, and replies by answering
// that call or by handing text straight to the parser. The subscriptions collect what the game's
// panes would be told: the ids of stored pages and the texts of name replies.
class LeaderboardRequestsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::internetState = 1;
        GameModel::authenticated = true;
        GameCore::GCGotLeaderboardList.subscribe([this](const std::string& id) { pages.push_back(id); });
        GameCore::GCChangeNameResult.subscribe([this](const std::string& r) { nameReplies.push_back(r); });
    }
    // The reference points into the backend's own list of calls, so the tests finish with it
    // before they send the next request.
    const engine::HeadlessBackend::Call& last(const std::string& operation) {
        const auto at = backend().lastCall(operation);
        EXPECT_TRUE(at.has_value()) << operation;
        return backend().calls()[at.value_or(0)];
    }
    // The text in more lands after the row list but still inside lbTop, so an extra field has to
    // begin with a comma. Beginning it with a closing brace ends lbTop and opens an object beside
    // it, which is then closed by the braces at the end.
    static std::string page(const std::string& id, const std::string& top, const std::string& more = "") {
        return R"({"data":{"response":{"lbTop":{"leaderboardId":")" + id + R"(","leaderboard":[)" + top +
               "]" + more + "}}}}";
    }
    // Passing rest replaces all the fields except the rank, which is how the tests leave fields
    // out or spoil them.
    static std::string row(int rank, const std::string& rest = R"("playerId":"P","name":"N","score":5)") {
        return R"({"rank":)" + std::to_string(rank) + "," + rest + "}";
    }
    std::vector<std::string> pages, nameReplies;
};

// LMT is the only board in the table that goes to GetLeaderboardMM. The bodies are parsed before
// comparison, so the order of keys and the spacing do not matter, but a quote that was not escaped
// would break the parse.
TEST_F(LeaderboardRequestsTest, RequestsGoToTheirScriptsWithProperJson) {
    struct Case {
        const char* board;
        const char* script;
    } cases[] = {{"LMT", "GetLeaderboardMM"},
                 {"MWF", "GetLeaderboard"},
                 {"DWF", "GetLeaderboard"},
                 {"TWF", "GetLeaderboard"},
                 {"T17", "GetLeaderboard"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        GameCore::getLeaderboardComp(c.board, "P\"1");
        const auto& call = last("runCloudScript");
        EXPECT_EQ(call.script, c.script);
        EXPECT_EQ(Json::parse(call.body), (Json{{"leaderboard", c.board}, {"player", "P\"1"}}));
    }
    // A nickname holding JSON syntax travels as text.
    GameModel::gamePrefs->nickname = "Old\\\"";
    // Pasted unescaped into the body, this name would close its string and add a key x. The
    // comparison below allows only curName and newName.
    GameCore::setUserName("A\", \"x\": \"y");
    const auto& rename = last("runCloudScript");
    EXPECT_EQ(rename.script, "ChangeName");
    EXPECT_EQ(Json::parse(rename.body), (Json{{"curName", "Old\\\""}, {"newName", "A\", \"x\": \"y"}}));

    GameCore::sendReferralAck("INV");
    const auto& ack = last("sendSimpleMessage");
    EXPECT_EQ(Json::parse(ack.body), (Json{{"text", "RACK"}}));
    GameCore::getMessagesList();
    // Only unread messages of the inbox are asked for.
    EXPECT_EQ(Json::parse(last("getMessagesPage").body)["searchCriteria"],
              (Json{{"msgbox", "inbox"}, {"read", false}}));
    GameModel::wordFreq = {{"12", 3}};
    GameCore::uploadWordFreqFile();
    EXPECT_EQ(Json::parse(last("uploadFileFromMemory").body), (Json{{"12", 3}}));
}

// A lost login signs the player out for the leaderboard, the referral acknowledgement and the two
// message requests. Avatar and name changes keep the login even with code 40304, the one that ends
// it for the leaderboard.
TEST_F(LeaderboardRequestsTest, RepliesSetTheirStateAndFailuresLoseTheLoginOnlyWhereTheyShould) {
    // Success stamps the last backend reply.
    GameCore::setUserName("Ann");
    backend().succeed(backend().callsOf("runCloudScript").back(), R"({"data":{"response":{"error":0}}})");
    EXPECT_EQ(nameReplies, (std::vector<std::string>{R"({"data":{"response":{"error":0}}})"}));
    EXPECT_EQ(GameModel::lastAuthenticate, GameModel::timestamp());
    GameCore::setUserName("Bob");
    backend().fail(backend().callsOf("runCloudScript").back(), {403, 40304, "{}"});
    EXPECT_EQ(nameReplies.back(), "") << "a failed change reaches the profile pane as an empty reply";

    GameModel::gamePrefs->rby = "INV";
    GameCore::sendReferralAck("INV");
    EXPECT_TRUE(GameModel::inRefACK);
    backend().succeed(*backend().lastCall("sendSimpleMessage"), R"({"data":{}})");
    EXPECT_FALSE(GameModel::inRefACK);
    // The star put before the sender marks the acknowledgement as delivered, and the record is
    // saved with it.
    EXPECT_EQ(GameModel::gamePrefs->rby, "*INV");
    EXPECT_TRUE(engine::DataFolder::exists(GameModel::kPrefsV2File));

    struct Case {
        const char* what;
        std::function<void()> send;
        const char* operation;
        int reason;
        bool signedOut;
    } cases[] = {
        {"leaderboard, lost login", [] { GameCore::getLeaderboardComp("DWF", "P"); }, "runCloudScript", 40304,
         true},
        {"leaderboard, other failure", [] { GameCore::getLeaderboardComp("DWF", "P"); }, "runCloudScript",
         500, false},
        {"acknowledgement", [] { GameCore::sendReferralAck("INV"); }, "sendSimpleMessage", 40303, true},
        {"message deletion", [] { GameCore::deleteMessageID("m1"); }, "deleteMessages", 40306, true},
        {"message page", [] { GameCore::getMessagesList(); }, "getMessagesPage", 40305, true},
        {"avatar", [] { GameCore::setUserAvatar("4003"); }, "updateUserPictureUrl", 40304, false},
        {"name", [] { GameCore::setUserName("X"); }, "runCloudScript", 40304, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have signed the player out, which would hide whether this one does.
        GameModel::authenticated = true;
        GameModel::inRefACK = false;
        c.send();
        backend().fail(*backend().lastCall(c.operation), {403, c.reason, "{}"});
        EXPECT_EQ(GameModel::authenticated, !c.signedOut);
        EXPECT_FALSE(GameModel::inRefACK);
    }
}

// The first row covers missing values: a null picture becomes 0001, an empty name becomes
// Nameless, and null data gives 0 points and level -1. The level comes as text, so "31" reads as
// 31 and "x" falls back to -1.
TEST_F(LeaderboardRequestsTest, APageIsReadRowByRow) {
    const std::string reply = page(
        "TWF",
        row(1, R"("playerId":"A","pictureUrl":null,"name":"","score":900,"data":null)") + "," +
            row(2,
                R"("playerId":"B","pictureUrl":"4012","name":"Bea","score":800,"data":{"rps":7,"cfg":"31"})"),
        R"(},"lbLocal":{"leaderboard":[)" + row(2, R"("playerId":"X","name":"X","score":1)") + "," +
            row(57, R"("playerId":"C","pictureUrl":"4001","name":"Cy","score":12,"data":{"cfg":"x"})") + "]");
    ASSERT_TRUE(GameCore::parseLeaderboardComp(reply));
    EXPECT_EQ(pages, (std::vector<std::string>{"TWF"}));
    const Leaderboard& p = GameModel::leaderboards.at("TWF");
    EXPECT_EQ(p.timestamp, GameModel::timestamp());
    // Two rows from the top list and one from the local list. Entries are keyed by rank, so the
    // local row of rank 57 can stand next to ranks 1 and 2 with the gap left open.
    ASSERT_EQ(p.entries.size(), 3u);
    const LeaderboardEntry& a = p.entries.at(1);
    EXPECT_EQ(a.avatar, "0001");
    EXPECT_EQ(a.name, "Nameless");
    EXPECT_EQ(a.addRPs, 0);
    EXPECT_EQ(a.addLevel, -1);
    EXPECT_EQ(p.entries.at(2).playerID, "B") << "a local row of a rank the top list holds is ignored";
    EXPECT_EQ(p.entries.at(2).addRPs, 7);
    EXPECT_EQ(p.entries.at(2).addLevel, 31);
    EXPECT_EQ(p.entries.at(57).name, "Cy");
    EXPECT_EQ(p.entries.at(57).addLevel, -1);

    // A newer page replaces the older whole; marking it dirty asks for a fetch.
    ASSERT_TRUE(GameCore::parseLeaderboardComp(page("TWF", row(3))));
    EXPECT_EQ(GameModel::leaderboards.at("TWF").entries.size(), 1u);
    GameModel::markLeaderboardDirty("TWF");
    GameModel::markLeaderboardDirty("MWF");
    EXPECT_TRUE(GameModel::leaderboards.at("TWF").dirty);
    // Marking a board that has no page must not create an empty one.
    EXPECT_FALSE(GameModel::leaderboards.count("MWF"));
}

// The replies give milliseconds until the reset, while the record keeps a moment in file time,
// which counts units of 100 nanoseconds. So 3600000 ms is 3600 s, or 3600 * 10,000,000 units after
// now.
TEST_F(LeaderboardRequestsTest, ResetTimesComeFromTheDailyAndMonthlyPages) {
    const int64_t nowFileTime = GameCore::fileTimeOfUtc(kNow);
    // The stamp decides whether the device or the cloud record wins at login. Saving a reset time
    // must leave it at 77, or the device would look newer without any change by the player.
    GameModel::gamePrefs->timestamp = 77;
    ASSERT_TRUE(GameCore::parseLeaderboardComp(page("MWF", "", R"(,"timeBeforeReset":3600000)")));
    EXPECT_EQ(GameModel::gamePrefs->lbResetDate, nowFileTime + 3600LL * 10'000'000);
    EXPECT_EQ(GameModel::lbTimeRemain, 3'600'000);
    std::string why;
    const auto saved = recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
    ASSERT_TRUE(saved) << why;
    EXPECT_EQ(saved->lbResetDate, nowFileTime + 3600LL * 10'000'000);
    EXPECT_EQ(saved->timestamp, 77u) << "saved without a new stamp";

    ASSERT_TRUE(GameCore::parseLeaderboardComp(page("DWF", "", R"(,"timeBeforeReset":-5000)")));
    EXPECT_EQ(GameModel::gamePrefs->lbDayResetDate, nowFileTime - 5LL * 10'000'000)
        << "a past reset shows as past";
    ASSERT_TRUE(GameCore::parseLeaderboardComp(page("TWF", "", R"(,"timeBeforeReset":3600000)")));
    EXPECT_EQ(GameModel::lbTimeRemain, 3'600'000) << "other boards' reset times are not kept";
}

// A reply that is unreadable, names no board or repeats a rank is dropped whole, and no page is
// stored. A bad row costs only that row, and a bad reset time costs only the time. In those cases
// the page is still stored, possibly with no rows.
TEST_F(LeaderboardRequestsTest, BadRepliesAreDroppedOrSkippedWithoutACrash) {
    struct Case {
        const char* what;
        std::string reply;
        bool stored;
        size_t rows;
    } cases[] = {
        {"not JSON", "{oops", false, 0},
        {"no lbTop", R"({"data":{"response":{"lbLocal":{"leaderboard":[]}}}})", false, 0},
        {"lbTop without id", R"({"data":{"response":{"lbTop":{"leaderboard":[]}}}})", false, 0},
        {"repeated rank drops the page", page("DWF", row(1) + "," + row(2) + "," + row(1)), false, 0},
        {"fractional score skipped",
         page("DWF", row(1) + "," + row(2, R"("playerId":"P","name":"N","score":2.5)")), true, 1},
        {"rank as text skipped", page("DWF", row(1) + R"(,{"rank":"2","playerId":"P","score":3})"), true, 1},
        {"score beyond 32 bits skipped", page("DWF", row(1, R"("playerId":"P","score":99999999999)")), true,
         0},
        {"row not an object skipped", page("DWF", row(1) + R"(,7,null)"), true, 1},
        {"leaderboard not a list",
         R"({"data":{"response":{"lbTop":{"leaderboardId":"DWF","leaderboard":3}}}})", true, 0},
        {"huge reset time skipped", page("DWF", row(1), R"(,"timeBeforeReset":9223372036854775807)"), true,
         1},
        {"reset time as text skipped", page("DWF", row(1), R"(,"timeBeforeReset":"soon")"), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameModel::leaderboards.clear();
        // The 5 is a marker. None of the cases holds a usable reset time, so it must still be
        // there at the end.
        GameModel::gamePrefs->lbDayResetDate = 5;
        pages.clear();
        engine::LogCapture log;
        EXPECT_EQ(GameCore::parseLeaderboardComp(c.reply), c.stored);
        EXPECT_EQ(GameModel::leaderboards.count("DWF"), c.stored ? 1u : 0u);
        // Subscribers hear of a page exactly when it is stored, even if it has no rows.
        EXPECT_EQ(pages.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(GameModel::leaderboards.at("DWF").entries.size(), c.rows);
        }
        EXPECT_EQ(GameModel::gamePrefs->lbDayResetDate, 5);
    }
}

// These replies carry no rank, so it comes from sorting by score, highest first: C with 90, B with
// 40, then A, whose null score counts as 0. The page is stored under the board's id with an S
// added, which keeps it apart from the ordinary TWF page.
TEST_F(LeaderboardRequestsTest, SocialPagesAreRankedByScore) {
    ASSERT_TRUE(GameCore::parseSocialLeaderboard(
        R"({"data":{"leaderboardId":"TWF","leaderboard":[{"playerId":"A","playerName":"Al","score":null},)"
        R"({"playerId":"B","playerName":"","score":40},{"playerId":"C","playerName":"Cy","score":90}]}})"));
    const Leaderboard& p = GameModel::leaderboards.at("TWFS");
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries.at(1).playerID, "C");
    EXPECT_EQ(p.entries.at(2).name, "Nameless");
    EXPECT_EQ(p.entries.at(3).score, 0);
    EXPECT_EQ(pages, (std::vector<std::string>{"TWFS"}));
}

}  // namespace
