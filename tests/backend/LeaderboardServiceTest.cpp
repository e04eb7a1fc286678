// The service's ranked boards, names and mailbox on SQLite and on a private PostgreSQL, on an injected
// clock: resets at their exact instants, ties, the rows around the player, rank rewards paid and
// reported once, the name script's verdicts, referral acknowledgements and bad input.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/AsyncTestSupport.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "support/PostgresServer.h"

namespace {

using backend::GameService;
using Json = nlohmann::json;

int64_t utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

// The first of a month at 06:00 UTC: the daily and the monthly board both reset here.
const int64_t kMonthTurn = utc(2027, 2, 1, 6);
// A test tournament on board "LMT", three days from the 10th.
const int64_t kCupStart = utc(2027, 2, 10, 6);
const int64_t kCupEnd = utc(2027, 2, 13, 6);

struct Player {
    std::string profile, anonymousId, token;
    int64_t tokenAt = 0;
};

struct Answer {
    int status;
    Json body;
    Json data() const { return body.value("data", Json()); }
};

class BoardServiceTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why;
        address_ = testsupport::storageAddressFor(GetParam(), folder_.path(), why);
        if (address_.empty()) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
        std::string error;
        storage_ = backend::openStorage(address_, error);
        ASSERT_TRUE(storage_) << error;
        backend::GameServiceOptions options;
        options.now = [this] { return now_; };
        options.boards.tournaments = {{"LMT", kCupStart, kCupEnd}};
        backend::leaderboards::readBlocklist("ass\n*shit*\n", options.boards);
        service_ = std::make_unique<GameService>(*storage_, options);
    }

    Answer call(const std::string& token, const std::string& request, const Json& body) {
        const auto a = service_->handle(request, token, body.dump());
        return {a.status, Json::parse(a.body)};
    }
    Player join() {
        const Answer a = call("", "/authenticateAnonymous", Json::object());
        EXPECT_EQ(a.status, 200) << a.body;
        return {a.data()["profileId"], a.data()["anonymousId"], a.data()["loginToken"], now_};
    }
    // A login of a known player: the payload.
    Json relogin(Player& p) {
        const Answer a =
            call("", "/authenticateAnonymous", {{"anonymousId", p.anonymousId}, {"profileId", p.profile}});
        EXPECT_EQ(a.status, 200) << a.body;
        p.token = a.data()["loginToken"];
        p.tokenAt = now_;
        return a.data();
    }
    // Login tokens last a day; the clock here jumps weeks.
    void signedIn(Player& p) {
        if (now_ - p.tokenAt > 20 * 3600) relogin(p);
    }
    // A score upload carrying these board values.
    void post(Player& p, const Json& ldb, const Json& prefs = Json::object()) {
        signedIn(p);
        const Answer a = call(p.token, "/script/UpdateUser",
                              {{"prefs", prefs}, {"scores", {{"timestamp", ++uploads_}, {"ldb", ldb}}}});
        ASSERT_EQ(a.status, 200) << a.body;
    }
    Json board(Player& p, const std::string& id) {
        signedIn(p);
        const Answer a = call(p.token, id == "LMT" ? "/script/GetLeaderboardMM" : "/script/GetLeaderboard",
                              {{"leaderboard", id}, {"player", p.profile}});
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data()["response"];
    }
    static std::vector<std::string> ids(const Json& rows) {
        std::vector<std::string> out;
        for (const Json& r : rows) out.push_back(r["playerId"]);
        return out;
    }
    static std::vector<int> ranks(const Json& rows) {
        std::vector<int> out;
        for (const Json& r : rows) out.push_back(r["rank"]);
        return out;
    }
    int gold(Player& p) { return relogin(p)["currency"]["GP"]["balance"]; }
    int changeName(Player& p, const std::string& name) {
        const Answer a = call(p.token, "/script/ChangeName", {{"curName", ""}, {"newName", name}});
        EXPECT_EQ(a.status, 200) << a.body;
        return a.data()["response"]["error"];
    }

    testsupport::TempFolder folder_;
    std::string address_;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<GameService> service_;
    int64_t now_ = kMonthTurn - 86400;
    int uploads_ = 0;
};

TEST_P(BoardServiceTest, BoardsResetAtTheirExactInstants) {
    const int64_t day = 86400;
    struct Case {
        const char* what;
        const char* board;
        int64_t postAt, readAt;
        bool shown;
        int64_t resetMs;  // -1: the reply has no reset time
    } cases[] = {
        {"daily, last second of the day", "DWF", kMonthTurn - 1, kMonthTurn - 1, true, 1000},
        {"daily, at the turn", "DWF", kMonthTurn - 1, kMonthTurn, false, day * 1000},
        {"daily, whole day after the turn", "DWF", kMonthTurn, kMonthTurn + day - 1, true, 1000},
        {"monthly, at the month's turn", "MWF", kMonthTurn - 1, kMonthTurn, false, 28 * day * 1000},
        {"monthly, within the month", "MWF", kMonthTurn + 3 * day, kMonthTurn + 27 * day, true, day * 1000},
        {"monthly, last second", "MWF", kMonthTurn, kMonthTurn + 28 * day - 1, true, 1000},
        {"standing board never resets", "TWF", kMonthTurn - 1, kMonthTurn + 40 * day, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now_ = c.postAt;
        Player p = join();
        post(p, {{c.board, 5}});
        now_ = c.readAt;
        const Json r = board(p, c.board);
        const auto shown = ids(r["lbTop"]["leaderboard"]);
        EXPECT_EQ(std::find(shown.begin(), shown.end(), p.profile) != shown.end(), c.shown);
        if (c.resetMs < 0)
            EXPECT_FALSE(r["lbTop"].contains("timeBeforeReset"));
        else
            EXPECT_EQ(r["lbTop"]["timeBeforeReset"], c.resetMs);
    }
}

TEST_P(BoardServiceTest, TiesGoToTheEarlierPostAndTournamentsRankLowestFirst) {
    Player a = join(), b = join(), c = join();
    post(b, {{"TWF", 50}});
    now_ += 10;
    post(a, {{"TWF", 50}});
    post(c, {{"TWF", 70}});
    now_ += 10;
    post(b, {{"TWF", 50}});  // the same total again keeps its first post
    EXPECT_EQ(ids(board(a, "TWF")["lbTop"]["leaderboard"]),
              (std::vector<std::string>{c.profile, b.profile, a.profile}));

    // Daily gains add up; the later of two equal sums ranks lower.
    post(a, {{"DWF", 3}});
    now_ += 1;
    post(b, {{"DWF", 1}});
    now_ += 1;
    post(b, {{"DWF", 2}});
    EXPECT_EQ(ids(board(a, "DWF")["lbTop"]["leaderboard"]), (std::vector<std::string>{a.profile, b.profile}));

    // The tournament takes posts only while it runs, and its whole value each time.
    now_ = kCupStart - 1;
    post(c, {{"LMT", 7}});
    now_ = kCupStart;
    post(a, {{"LMT", 10'300'042}});
    post(b, {{"LMT", 10'100'000}});
    post(c, {{"LMT", 9'999'999}});  // completed
    post(b, {{"LMT", 10'050'000}});
    now_ = kCupEnd;
    post(a, {{"LMT", 5}});  // after the end: not taken
    const Json cup = board(a, "LMT")["lbTop"];
    EXPECT_EQ(ids(cup["leaderboard"]), (std::vector<std::string>{c.profile, b.profile, a.profile}));
    EXPECT_EQ(cup["leaderboard"][1]["score"], 10'050'000);
    EXPECT_EQ(cup["leaderboard"][2]["score"], 10'300'042);
    EXPECT_EQ(cup["timeBeforeReset"], 0);
}

TEST_P(BoardServiceTest, TopHoldsAHundredAndLocalRowsStopAtTheEnds) {
    std::vector<Player> players;
    for (int i = 0; i < 105; ++i) {
        players.push_back(join());
        // Spread over millions, with a few equal values, so ranks are summed across many tally buckets.
        // Each tie is posted a second apart, so the earlier player stays ahead.
        post(players.back(), {{"TWF", (105 - i) * 40'000 - (i % 7 == 3 ? 40'000 : 0)}});
        ++now_;
    }
    struct Case {
        int rank;
        int firstLocal, lastLocal;
    } cases[] = {{1, 1, 6}, {2, 1, 7}, {50, 45, 55}, {103, 98, 105}, {105, 100, 105}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        const Json r = board(players[static_cast<size_t>(c.rank - 1)], "TWF");
        const auto top = ranks(r["lbTop"]["leaderboard"]);
        ASSERT_EQ(top.size(), 100u);
        EXPECT_EQ(top.front(), 1);
        EXPECT_EQ(top.back(), 100);
        std::vector<int> expected;
        for (int k = c.firstLocal; k <= c.lastLocal; ++k) expected.push_back(k);
        EXPECT_EQ(ranks(r["lbLocal"]["leaderboard"]), expected);
        for (const Json& row : r["lbLocal"]["leaderboard"])
            EXPECT_EQ(row["playerId"], players[static_cast<size_t>(row["rank"].get<int>() - 1)].profile);
    }
    // A player without a row on the board gets no local rows.
    Player fresh = join();
    EXPECT_FALSE(board(fresh, "TWF").contains("lbLocal"));
}

TEST_P(BoardServiceTest, RankRewardsArePaidOnceAndReportedOnce) {
    now_ = kMonthTurn + 3600;
    Player first = join(), second = join(), thirty_first = join();
    post(first, {{"DWF", 300}});
    post(second, {{"DWF", 200}});
    std::vector<Player> rest;  // ranks 3 to 30
    for (int i = 0; i < 28; ++i) {
        rest.push_back(join());
        post(rest.back(), {{"DWF", 100 - i}});
    }
    post(thirty_first, {{"DWF", 1}});
    now_ = kMonthTurn + 86400 - 1;
    EXPECT_EQ(gold(first), 0) << "the day has not ended";

    now_ = kMonthTurn + 86400;
    const Json payload = relogin(first);
    EXPECT_EQ(payload["currency"]["GP"]["balance"], 800);
    const Json& reported = payload["rewards"]["rewardDetails"]["tournaments"];
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]["tRank"], 1);
    EXPECT_EQ(reported[0]["score"], 300);
    EXPECT_EQ(reported[0]["leaderboardId"], "DWF");
    EXPECT_EQ(reported[0]["rewards"]["currency"]["GP"], 800);
    // Reported once, paid once, however many requests follow.
    board(first, "DWF");
    const Json again = relogin(first);
    EXPECT_TRUE(again["rewards"]["rewardDetails"]["tournaments"].empty());
    EXPECT_EQ(again["currency"]["GP"]["balance"], 800);
    EXPECT_EQ(gold(second), 700);
    EXPECT_EQ(gold(rest.back()), 100) << "rank 30";
    EXPECT_EQ(gold(thirty_first), 0) << "rank 31";

    // A tournament pays its column at its end.
    now_ = kCupStart;
    post(first, {{"LMT", 10'200'000}});
    post(second, {{"LMT", 9'000'123}});
    now_ = kCupEnd;
    EXPECT_EQ(gold(second), 700 + 2500);
    EXPECT_EQ(gold(first), 800 + 2000);
}

TEST_P(BoardServiceTest, TheNameScriptsVerdicts) {
    Player owner = join(), other = join();
    ASSERT_EQ(changeName(owner, "Ann"), 0);
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"ANN", 1},
        {"", 400},
        {"me", 400},
        {"mE", 400},
        {"Sixteen_chars_ok", 0},
        {"Seventeen_chars_x", 400},
        {"Tab\tname", 400},
        {"Zo\xc3\xab", 400},
        {"Big Ass", 400},
        {"BIGSHITS", 400},
        {"Classic", 0},
        {"Me Too", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changeName(other, c.name), c.error);
    }
    EXPECT_EQ(changeName(owner, "aNN"), 0) << "a player may change the case of their own name";
    // A refused name leaves the stored one on the boards.
    ASSERT_EQ(changeName(other, "Bea"), 0);
    EXPECT_EQ(changeName(other, "me"), 400);
    post(other, {{"TWF", 5}});
    EXPECT_EQ(board(other, "TWF")["lbTop"]["leaderboard"][0]["name"], "Bea");
    // The picture is an avatar id.
    EXPECT_EQ(call(other.token, "/updateUserPictureUrl", {{"playerPictureUrl", "4007"}}).status, 200);
    EXPECT_EQ(board(other, "TWF")["lbTop"]["leaderboard"][0]["pictureUrl"], "4007");
    EXPECT_EQ(call(other.token, "/updateUserPictureUrl", {{"playerPictureUrl", "40x7"}}).status, 400);
}

// Two players claiming one name at the same instant: the one whose claim lands second is told the
// name is taken, as if they had come one after the other. The first claim waits before its commit
// while the second looks the name up, so both find it free.
TEST_P(BoardServiceTest, TwoClaimsOfOneNameAtOnceGiveOneOwnerAndOneTakenAnswer) {
    Player first = join(), second = join();
    std::atomic<bool> holding{false}, held{false};
    storage_->beforeCommitHook = [&] {
        if (held.exchange(true)) return;
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    int firstAnswer = -1;
    std::thread claim([&] { firstAnswer = changeName(first, "Ann"); });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Answer a = call(second.token, "/script/ChangeName", {{"curName", ""}, {"newName", "ANN"}});
    claim.join();
    storage_->beforeCommitHook = nullptr;
    EXPECT_EQ(firstAnswer, 0);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.data()["response"]["error"], 1) << a.body;
    // The name stays the first player's; the second may still take another.
    EXPECT_EQ(changeName(second, "Bea"), 0);
    post(first, {{"TWF", 5}});
    EXPECT_EQ(board(first, "TWF")["lbTop"]["leaderboard"][0]["name"], "Ann");
}

TEST_P(BoardServiceTest, OnlyTheInviterGetsOneAcknowledgement) {
    Player inviter = join(), invited = join(), stranger = join();
    post(invited, {{"TWF", 1}}, {{"rby", inviter.profile}});
    const Json rack = {{"toProfileIds", {inviter.profile}}, {"contentJson", {{"text", "RACK"}}}};
    EXPECT_EQ(call(stranger.token, "/sendSimpleMessage", rack).status, 403);
    EXPECT_EQ(call(invited.token, "/sendSimpleMessage", rack).status, 200);
    EXPECT_EQ(call(invited.token, "/sendSimpleMessage", rack).status, 200) << "a retry is answered";
    const Json mess = relogin(inviter)["mess"];
    ASSERT_EQ(mess.size(), 1u) << "delivered once";
    EXPECT_EQ(mess[0]["message"]["content"]["text"], "RACK");
    EXPECT_EQ(mess[0]["message"]["from"]["id"], invited.profile);
    // Stays in the payload until deleted, and only its recipient deletes it.
    const Json del = {{"msgbox", "inbox"}, {"msgIds", {mess[0]["msgId"]}}};
    EXPECT_EQ(call(stranger.token, "/deleteMessages", del).data()["deleted"], 0);
    EXPECT_EQ(relogin(inviter)["mess"].size(), 1u);
    EXPECT_EQ(call(inviter.token, "/deleteMessages", del).data()["deleted"], 1);
    EXPECT_TRUE(relogin(inviter)["mess"].empty());
}

TEST_P(BoardServiceTest, BadRequestsAreRefusedWithNothingDone) {
    Player p = join();
    struct Case {
        const char* what;
        const char* request;
        Json body;
    } cases[] = {
        {"no board", "/script/GetLeaderboard", Json::object()},
        {"board not a text", "/script/GetLeaderboard", {{"leaderboard", 5}}},
        {"unknown board", "/script/GetLeaderboard", {{"leaderboard", "XYZ"}}},
        {"no new name", "/script/ChangeName", {{"curName", "A"}}},
        {"name not a text", "/script/ChangeName", {{"newName", 12}}},
        {"recipients not a list",
         "/sendSimpleMessage",
         {{"toProfileIds", "x"}, {"contentJson", Json::object()}}},
        {"unknown recipient",
         "/sendSimpleMessage",
         {{"toProfileIds", {"nobody"}}, {"contentJson", Json::object()}}},
        {"file name with a path", "/uploadFile", {{"cloudPath", "/"}, {"fileName", "a/b"}, {"bytes", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = call(p.token, c.request, c.body);
        EXPECT_EQ(a.status, 400) << a.body;
        EXPECT_EQ(a.body["reason_code"], GameService::kBadField);
    }
    EXPECT_EQ(call("", "/script/GetLeaderboard", {{"leaderboard", "TWF"}}).body["reason_code"],
              GameService::kNoLogin);
}

INSTANTIATE_TEST_SUITE_P(Storage, BoardServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
