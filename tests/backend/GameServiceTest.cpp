// The game backend through the game's real HTTP client and the real service, on SQLite and on a private
// PostgreSQL: login and reconnect, the stored entity, score uploads applied, retried, floored and rolled
// back, gold withdrawals, deletion, the login token's gate and bad input.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/AsyncTestSupport.h"
#include "platform/Files.h"
#include "platform/net/HttpBackend.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "storage/CustCrypto.h"
#include "support/PostgresServer.h"

namespace {

using backend::GameService;
using Json = nlohmann::json;

// Sealing and opening use the same key in every device, so a later client can read the identity
// file an earlier one wrote.
constexpr const char* kTestKey = "0123456789abcdef";
// The service's clock starts here and moves only when a test changes now_, so token ages do not
// depend on real time.
constexpr int64_t kStart = 1'800'000'000;

// How one request ended: a body on success, an error otherwise, and answered still false if
// neither callback came.
struct Reply {
    bool answered = false;
    std::optional<std::string> body;
    engine::BackendError error;
    // A failed request gives a null Json, on which at() throws, so a test that forgets to check
    // the body still fails.
    Json data() const { return body ? Json::parse(*body).at("data") : Json(); }
    // Zero stands for success, which lets a test compare one number whether it expects a refusal
    // or not.
    int reason() const { return body ? 0 : error.reasonCode; }
};

// Each test runs once per storage. Requests go from a device's client over HTTP to the service,
// and gold() and rows() then look into the same storage directly, so a test can compare the answer
// with what was really written.
class BackendRoundTrip : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why;
        address_ = testsupport::storageAddressFor(GetParam(), folder_.path(), why);
        // An empty address means that storage cannot be used on this machine. TearDown still runs
        // after a skip, which is why it tests service_ first.
        if (address_.empty()) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
        startService();
        // The root holds for the whole process. Setting another folder before device() makes the
        // next client a different player, and setting this one again brings the first player back.
        engine::DataFolder::setRoot((folder_.path() / "device").string());
    }
    void TearDown() override {
        // Clients go before the service they talk to, and the main thread's queue is cleared last,
        // once neither is at work.
        clients_.clear();
        if (service_) service_->stop();
        engine::MainThread::clear();
    }

    // Tests may call this again for a restart. It opens the same address_ again, so a test that
    // wants an empty storage has to delete the rows itself.
    void startService(std::string minAppVersion = "") {
        // The service was given a reference to the storage, so it is stopped and destroyed before
        // the storage goes.
        if (service_) service_->stop();
        service_.reset();
        storage_.reset();
        std::string error;
        storage_ = backend::openStorage(address_, error);
        ASSERT_TRUE(storage_) << error;
        backend::GameServiceOptions options;
        // The service calls this from its own threads while a test may move the time, hence the
        // atomic.
        options.now = [this] { return now_.load(); };
        options.minAppVersion = std::move(minAppVersion);
        options.storePageURL = "https://store.example/vantoril";
        service_ = std::make_unique<GameService>(*storage_, options);
        // Port 0 lets the system choose a free port. It can differ after a restart, so clients
        // made earlier do not find the new service.
        ASSERT_EQ(service_->start(0), std::nullopt);
    }

    // A device: its data folder holds the client's identity file.
    engine::HttpBackend& device(const std::string& appVersion = "1.0.0") {
        // The address is read at this moment, so the service must already be running.
        engine::HttpBackend::Options o;
        o.baseUrl = service_->address();
        o.seal = [](const std::string& p) { return CustCrypto::EncryptString(kTestKey, p); };
        o.open = [](const std::string& s) { return CustCrypto::DecryptString(kTestKey, s); };
        o.appVersion = appVersion;
        o.countryCode = "GB";
        o.timeZoneOffset = 5.5;
        // The clients are held by pointer, so a reference returned earlier stays valid when the
        // vector grows.
        clients_.push_back(std::make_unique<engine::HttpBackend>(std::move(o)));
        return *clients_.back();
    }

    // Runs one request to its end. Send receives a success and a failure callback and starts the
    // request, and the wait then lets the callbacks run. Both share ownership of the Reply, so one
    // that arrives after the wait has given up still writes to live memory.
    template <class Send>
    Reply ask(Send send) {
        auto r = std::make_shared<Reply>();
        send([r](const std::string& body) { r->answered = true, r->body = body; },
             [r](const engine::BackendError& e) { r->answered = true, r->error = e; });
        // EXPECT, since ASSERT can only be used in a function returning void. After a timeout the
        // caller gets a Reply without a body.
        EXPECT_TRUE(testsupport::drainUntil([r] { return r->answered; }, 10));
        return *r;
    }
    Reply login(engine::HttpBackend& c) {
        return ask([&](auto ok, auto fail) { c.authenticateAnonymous(ok, fail); });
    }
    Reply reconnect(engine::HttpBackend& c) {
        return ask([&](auto ok, auto fail) { c.reconnect(ok, fail); });
    }
    Reply script(engine::HttpBackend& c, const std::string& name, const Json& body) {
        return ask([&](auto ok, auto fail) { c.runCloudScript(name, body.dump(), ok, fail); });
    }
    // Sends one score upload, where gps is gold gained and gpc gold spent since the last one. The
    // tgp argument also fills both timestamps, so two calls with equal arguments send the same
    // body, which the tests use as a retry, and a new tgp makes a new upload.
    Reply upload(engine::HttpBackend& c, int gps, int gpc, int tgp, const Json& ldb = Json::object()) {
        Json scores = {{"timestamp", tgp},
                       {"tgp", tgp},
                       {"twf", tgp * 3},
                       {"tmp", 0},
                       {"gps", gps},
                       {"gpc", gpc},
                       {"mts", 0},
                       {"mtc", 0},
                       {"cat", Json::object()},
                       {"ldb", ldb},
                       {"ldd", Json::object()},
                       {"ack", false}};
        return script(c, "UpdateUser",
                      {{"prefs", {{"timestamp", tgp}, {"nickname", "Ana"}}}, {"scores", scores}});
    }
    // Meant for a storage holding exactly one profile. With none or several it gives -1, which no
    // expected balance equals, so a stray profile fails the test too.
    int64_t gold() {
        int64_t g = -1;
        storage_->transaction([&](backend::SqlSession& s) {
            const auto rows = s.query("SELECT gold FROM profiles");
            g = rows.size() == 1 ? backend::columnInt(rows[0][0]) : -1;
        });
        return g;
    }
    // A table name cannot be a bound parameter, so it is joined into the text. Callers pass
    // literals only. COUNT gives one row even for an empty table, so the first cell exists.
    int64_t rows(const std::string& table) {
        int64_t n = 0;
        storage_->transaction([&](backend::SqlSession& s) {
            n = backend::columnInt(s.query("SELECT COUNT(*) FROM " + table)[0][0]);
        });
        return n;
    }

    testsupport::TempFolder folder_;
    std::string address_;
    std::atomic<int64_t> now_{kStart};
    // Members are destroyed in reverse order, so clients go first, then the service, then the
    // storage it refers to. Keep this order.
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<GameService> service_;
    std::vector<std::unique_ptr<engine::HttpBackend>> clients_;
};

TEST_P(BackendRoundTrip, ALoginMakesAProfileThatTheNextRunReconnectsToWithANewToken) {
    auto& first = device();
    const Reply made = login(first);
    ASSERT_TRUE(made.body) << made.error.error;
    const Json d = made.data();
    const std::string profile = d.at("profileId");
    EXPECT_EQ(profile.size(), 36u);
    EXPECT_GE(d.at("anonymousId").get<std::string>().size(), 32u);
    EXPECT_EQ(d.at("newUser"), "true");
    EXPECT_EQ(d.at("currency").at("GP").at("balance"), 0);
    EXPECT_EQ(d.at("countryCode"), "GB");
    EXPECT_EQ(d.at("timeZoneOffset"), 5.5);
    EXPECT_EQ(d.at("rewards").at("rewardDetails").at("tournaments"), Json::array());
    EXPECT_EQ(d.at("mess"), Json::array());
    // The game never sees a token, and the identity file holds none in the clear.
    EXPECT_FALSE(d.contains("loginToken"));
    EXPECT_FALSE(d.contains("reconnectToken"));
    EXPECT_EQ(first.storedProfileId(), profile);
    EXPECT_EQ(first.storedAuthenticationType(), "Anonymous");
    const auto file = engine::DataFolder::read("/backend.dat");
    ASSERT_TRUE(file);
    // The profile id serves as a probe: if the file were stored unsealed, it would be found in the
    // text.
    EXPECT_EQ(file->find(profile), std::string::npos);

    // The next run of the game, on the same data folder.
    auto& second = device();
    // No request has been sent by this client yet, so the id can only come from the file the first
    // one left.
    EXPECT_EQ(second.storedProfileId(), profile);
    EXPECT_EQ(second.storedAnonymousId(), first.storedAnonymousId());
    const Reply back = reconnect(second);
    ASSERT_TRUE(back.body) << back.error.error;
    EXPECT_EQ(back.data().at("profileId"), profile);
    EXPECT_EQ(back.data().at("newUser"), "false");
    EXPECT_EQ(back.data().at("anonymousId"), first.storedAnonymousId());
    // A reconnect finds the profile and does not add another.
    EXPECT_EQ(rows("profiles"), 1);

    // The first run's reconnect token was used up by the second run.
    EXPECT_EQ(reconnect(first).reason(), GameService::kBadReconnect);
    // Logging in with the stored ids finds the same profile again.
    const Reply again = login(second);
    ASSERT_TRUE(again.body);
    EXPECT_EQ(again.data().at("profileId"), profile);
    // Logging in over and over keeps a few tokens of each kind, the newest of which works.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(login(second).body);
    // Without a cap there would be at least 12 rows here, one for each login in the loop.
    EXPECT_EQ(rows("login_tokens"), GameService::kTokensPerProfile);
    EXPECT_EQ(rows("reconnect_tokens"), GameService::kTokensPerProfile);
    EXPECT_TRUE(reconnect(second).body);
}

TEST_P(BackendRoundTrip, LoginsWithIdsTheServiceDoesNotHoldAndReconnectsWithoutATokenAreRefused) {
    auto& fresh = device();
    const Reply r = reconnect(fresh);
    EXPECT_EQ(r.error.status, 403);
    EXPECT_EQ(r.reason(), GameService::kBadReconnect);
    // The error carries the reply's raw JSON as its text, and the reason code parsed from it must
    // agree.
    EXPECT_EQ(Json::parse(r.error.error).at("reason_code"), GameService::kBadReconnect);
    EXPECT_EQ(rows("profiles"), 0);

    ASSERT_TRUE(login(fresh).body);
    // Another service's database holds no such profile: its ids are unknown there.
    clients_.clear();
    startService();
    // The storage is the same one as before, so the profile is removed by hand, while the device's
    // folder keeps its ids.
    storage_->transaction([](backend::SqlSession& s) { s.execute("DELETE FROM profiles"); });
    auto& stale = device();
    EXPECT_EQ(login(stale).reason(), GameService::kUnknownIds);
    // Unknown ids are refused, and no new profile is quietly made in their place.
    EXPECT_EQ(rows("profiles"), 0);
}

TEST_P(BackendRoundTrip, AnOldAppIsToldToUpdateWithTheStorePage) {
    startService("1.10");
    // "1.9.9" is older than "1.10" because 9 is less than 10, although as text it would sort after
    // it. An app that sends no version counts as too old.
    for (const auto& [version, refused] : std::vector<std::pair<std::string, bool>>{
             {"1.9.9", true}, {"", true}, {"1.10", false}, {"2.0", false}}) {
        auto& c = device(version);
        const Reply r = login(c);
        // A login that is let in has reason 0.
        EXPECT_EQ(r.reason(), refused ? GameService::kUpdateRequired : 0) << version;
        if (refused) {
            EXPECT_EQ(Json::parse(r.error.error).at("upgradeAppId"), "https://store.example/vantoril");
        }
    }
    // The refused devices made nothing; the two let in share the data folder, so the second reused the
    // first one's profile.
    EXPECT_EQ(rows("profiles"), 1);
}

TEST_P(BackendRoundTrip, TheStoredRecordIsTheOwnersWhateverAccessListIsSent) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    // The sent access list asks for 2 for others, and the answer shows 0: the service sets its own
    // list. The write with version -1 comes back as version 1.
    const Reply put = ask([&](auto ok, auto fail) {
        c.updateEntitySingleton("settings", R"({"nickname":"Ana","timestamp":7})", R"({"other":2})", -1, ok,
                                fail);
    });
    ASSERT_TRUE(put.body) << put.error.error;
    EXPECT_EQ(put.data().at("version"), 1);
    EXPECT_EQ(put.data().at("acl").at("other"), 0);
    // Version 0 no longer matches the stored 1, so this write is refused and the nickname stays
    // Ana.
    const Reply stale = ask([&](auto ok, auto fail) {
        c.updateEntitySingleton("settings", R"({"nickname":"Bo"})", "", 0, ok, fail);
    });
    EXPECT_EQ(stale.reason(), GameService::kVersionConflict);
    const Reply got = ask([&](auto ok, auto fail) { c.getEntitySingleton("settings", ok, fail); });
    ASSERT_TRUE(got.body);
    EXPECT_EQ(got.data().at("data").at("nickname"), "Ana");

    // Another player's token reads its own entity, never this one.
    engine::DataFolder::setRoot((folder_.path() / "other").string());
    auto& other = device();
    ASSERT_TRUE(login(other).body);
    const Reply foreign = ask([&](auto ok, auto fail) { other.getEntitySingleton("settings", ok, fail); });
    ASSERT_TRUE(foreign.body);
    // The second player asks for the same entity type and gets null, since the record is looked up
    // under the profile of the token.
    EXPECT_TRUE(foreign.data().at("data").is_null());
    // The login payload carries the stored record.
    engine::DataFolder::setRoot((folder_.path() / "device").string());
    EXPECT_EQ(reconnect(device()).data().at("prefs").at("nickname"), "Ana");
}

TEST_P(BackendRoundTrip, UploadsAddTheirCurrencyOnceFlooredAtZeroAndTheLoginHandsNothingBackTwice) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    // 50 gained less 10 spent leaves 40. The board named X is sent to show that a board the
    // service does not know is left out.
    const Reply first = upload(c, 50, 10, 2, {{"TWF", 6}, {"MWF", 4}, {"X", 1}});
    ASSERT_TRUE(first.body) << first.error.error;
    EXPECT_EQ(first.data().at("response").at("currency").at("GP").at("balance"), 40);
    // In a script's response, setf marks an upload that was not applied.
    EXPECT_FALSE(first.data().at("response").contains("setf"));
    // The same body again, as after a lost reply: the same answer, nothing applied twice.
    const Reply retry = upload(c, 50, 10, 2, {{"TWF", 6}, {"MWF", 4}, {"X", 1}});
    ASSERT_TRUE(retry.body);
    // Comparing the whole text shows that the retry gets the earlier answer. Applied twice, the
    // balance would be 80.
    EXPECT_EQ(*retry.body, *first.body);
    EXPECT_EQ(gold(), 40);

    // TWF goes from 6 to 9 and MWF from 4 to 4 + 2 = 6, so the two ways of storing a board give
    // different results.
    ASSERT_TRUE(upload(c, 0, 0, 3, {{"TWF", 9}, {"MWF", 2}}).body);
    int64_t twf = 0, mwf = 0;
    storage_->transaction([&](backend::SqlSession& s) {
        // Any board other than TWF is read as MWF, which holds only while these two are the boards
        // stored. The query below checks that X is not there.
        for (const auto& row : s.query("SELECT board, value FROM board_values"))
            (*row[0] == "TWF" ? twf : mwf) = backend::columnInt(row[1]);
        EXPECT_EQ(s.query("SELECT board FROM board_values WHERE board = $1", {std::string("X")}).size(), 0u);
    });
    EXPECT_EQ(twf, 9);  // a total: the newest wins
    EXPECT_EQ(mwf, 6);  // increments add up

    // Spending more than is held leaves the balance at 0, not below.
    ASSERT_TRUE(upload(c, 0, 100, 4).body);
    EXPECT_EQ(gold(), 0);

    const Json payload = reconnect(device()).data();
    EXPECT_EQ(payload.at("currency").at("GP").at("balance"), 0);
    const Json& scores = payload.at("scores");
    EXPECT_EQ(scores.at("tgp"), 4);
    // The totals come back, but the counts since the last upload come back as zero. If the client
    // received the old values, it would send them again and they would be added twice.
    for (const char* k : {"gps", "gpc", "mts", "mtc"}) EXPECT_EQ(scores.at(k), 0) << k;
    EXPECT_EQ(scores.at("ldb"), Json::object());
    EXPECT_EQ(scores.at("ack"), true);
    // The last upload carried 4 as its timestamp, so its prefs were stored along with its scores.
    EXPECT_EQ(payload.at("prefs").at("timestamp"), 4);
}

TEST_P(BackendRoundTrip, AnUploadTheStorageCannotApplyIsRolledBackAndAnsweredSetf) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    ASSERT_TRUE(upload(c, 30, 0, 1).body);
    // The failure comes at the commit, after the upload's statements have run, so the gold stays
    // at 30 only if the whole transaction is undone.
    storage_->beforeCommitHook = [] { throw backend::StorageError("disk full"); };
    const Reply failed = upload(c, 20, 0, 2);
    // Taken off before anything else, because gold() below runs a transaction of its own.
    storage_->beforeCommitHook = nullptr;
    ASSERT_TRUE(failed.body) << failed.error.error;
    // The request itself succeeds and the failure is told inside the response, so there is a body
    // to read.
    EXPECT_TRUE(failed.data().at("response").contains("setf"));
    EXPECT_EQ(gold(), 30);
    EXPECT_EQ(reconnect(device()).data().at("scores").at("tgp"), 1);
    // Sent again, it is applied: the failed attempt is not taken for the last one applied.
    const Reply resent = upload(c, 20, 0, 2);
    ASSERT_TRUE(resent.body);
    EXPECT_FALSE(resent.data().at("response").contains("setf"));
    EXPECT_EQ(gold(), 50);
}

TEST_P(BackendRoundTrip, GoldIsWithdrawnOnlyWhenTheBalanceAllowsIt) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    ASSERT_TRUE(upload(c, 30, 0, 1).body);
    // One more than the 30 held is the smallest amount that must be refused.
    EXPECT_EQ(script(c, "ConsumeVC", {{"withdraw", 31}}).reason(), GameService::kNotEnoughBalance);
    EXPECT_EQ(gold(), 30);
    const Reply ok = script(c, "ConsumeVC", {{"withdraw", 20}});
    ASSERT_TRUE(ok.body);
    EXPECT_EQ(ok.data().at("response").at("currency").at("GP").at("balance"), 10);
    // Zero, a negative amount, a number sent as text and a missing field. Subtracting -5 would add
    // gold, so the sign must be checked as well as the balance.
    for (const Json& bad :
         {Json{{"withdraw", 0}}, Json{{"withdraw", -5}}, Json{{"withdraw", "5"}}, Json::object()})
        EXPECT_EQ(script(c, "ConsumeVC", bad).reason(), GameService::kBadField) << bad.dump();
    EXPECT_EQ(gold(), 10);
}

TEST_P(BackendRoundTrip, AMissingExpiredOrForeignLoginTokenChangesNothing) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    ASSERT_TRUE(upload(c, 30, 0, 1).body);

    // No login in this run: no token to send.
    auto& signedOut = device();
    EXPECT_EQ(upload(signedOut, 500, 0, 9).reason(), GameService::kNoLogin);
    EXPECT_EQ(script(signedOut, "ConsumeVC", {{"withdraw", 5}}).reason(), GameService::kNoLogin);

    // A token this service never issued (another service's).
    httplib::Client raw(service_->address());
    const auto forged = raw.Post("/script/ConsumeVC", {{"Authorization", "Bearer not-a-token-of-ours"}},
                                 R"({"withdraw":5})", "application/json");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_EQ(Json::parse(forged->body).at("reason_code"), GameService::kNoLogin);

    // Used within a day it stays valid; a day and a second after its last use it has expired.
    now_ += GameService::kLoginTokenSeconds - 10;
    ASSERT_TRUE(script(c, "ConsumeVC", {{"withdraw", 1}}).body);
    now_ += GameService::kLoginTokenSeconds - 10;
    ASSERT_TRUE(script(c, "ConsumeVC", {{"withdraw", 1}}).body);
    // One second more than the lifetime since the last use.
    now_ += GameService::kLoginTokenSeconds + 1;
    EXPECT_EQ(script(c, "ConsumeVC", {{"withdraw", 5}}).reason(), GameService::kNoLogin);
    EXPECT_EQ(upload(c, 500, 0, 9).reason(), GameService::kNoLogin);
    // 30 less the two withdrawals of 1. The refused withdrawal of 5 and upload of 500 left no
    // trace.
    EXPECT_EQ(gold(), 28);
    // The reconnect token still works after the login token has expired, and tgp is still 1, not
    // the refused 9.
    EXPECT_EQ(reconnect(c).data().at("scores").at("tgp"), 1);
}

TEST_P(BackendRoundTrip, ADeletedUserLeavesNoRowAndItsTokenNoLongerWorks) {
    auto& c = device();
    ASSERT_TRUE(login(c).body);
    ASSERT_TRUE(upload(c, 30, 0, 1, {{"TWF", 3}}).body);
    // Another player keeps everything.
    engine::DataFolder::setRoot((folder_.path() / "other").string());
    // The second player is there to show that the deletion is limited to the profile of the token.
    auto& other = device();
    ASSERT_TRUE(login(other).body);
    ASSERT_TRUE(upload(other, 5, 0, 1).body);

    const Reply gone = ask([&](auto ok, auto fail) { c.deleteUser(ok, fail); });
    ASSERT_TRUE(gone.body) << gone.error.error;
    // After the deletion the login token, the reconnect token and the stored ids are each refused,
    // with their own reason.
    EXPECT_EQ(upload(c, 1, 0, 2).reason(), GameService::kNoLogin);
    EXPECT_EQ(reconnect(c).reason(), GameService::kBadReconnect);
    EXPECT_EQ(login(c).reason(), GameService::kUnknownIds);
    // The one row left in each table is the other player's, who logged in once and uploaded once.
    for (const char* table : {"profiles", "entities", "score_records", "login_tokens", "reconnect_tokens"})
        EXPECT_EQ(rows(table), 1) << table;
    // Only the deleted player sent board values, so none may remain.
    EXPECT_EQ(rows("board_values"), 0);
    EXPECT_EQ(gold(), 5);
    // While the old ids are stored, each login sends them and is refused as unknown. Once they are
    // forgotten, the login sends none and a new profile is made.
    c.forgetStoredIdentity();
    EXPECT_EQ(c.storedProfileId(), "");
    EXPECT_EQ(login(c).data().at("newUser"), "true");
}

TEST_P(BackendRoundTrip, BadInputIsRefusedWithAReasonAndWritesNothing) {
    // Straight HTTP, as any program could send it; the login token taken from the raw login reply.
    httplib::Client raw(service_->address());
    const auto made = raw.Post("/authenticateAnonymous", "{}", "application/json");
    ASSERT_TRUE(made);
    // Every case below carries this valid login, so none of the refusals can come from a missing
    // token.
    const httplib::Headers auth = {
        {"Authorization",
         "Bearer " + Json::parse(made->body).at("data").at("loginToken").get<std::string>()}};
    const Json prefs = {{"timestamp", 1}};
    const Json good = {{"tgp", 1}, {"gps", 30}};
    // One good upload first, so there is gold and a record that a wrongly applied case would
    // change.
    ASSERT_EQ(raw.Post("/script/UpdateUser", auth, Json{{"prefs", prefs}, {"scores", good}}.dump(),
                       "application/json")
                  ->status,
              200);
    struct Case {
        const char* what;
        std::string path, body;
        int status, reason;
    };
    // Several cases put a valid gps beside a wrong field, so gold still at 30 at the end shows
    // that no upload was applied in part. The counter 4294967296 is 2 to the power 32, which cut
    // to 32 bits would become a harmless-looking 0. The padded body is 1126400 bytes, above the
    // limit of 1048576, and the nested brackets must give an ordinary refusal however deep they
    // go.
    const std::vector<Case> cases = {
        {"malformed JSON", "/script/UpdateUser", R"({"prefs": {)", 400, GameService::kMalformed},
        {"not an object", "/script/UpdateUser", "[1,2]", 400, GameService::kMalformed},
        {"empty body", "/script/UpdateUser", "", 400, GameService::kMalformed},
        {"missing scores", "/script/UpdateUser", Json{{"prefs", prefs}}.dump(), 400, GameService::kBadField},
        {"prefs not an object", "/script/UpdateUser", Json{{"prefs", 3}, {"scores", good}}.dump(), 400,
         GameService::kBadField},
        {"negative counter", "/script/UpdateUser",
         Json{{"prefs", prefs}, {"scores", {{"tgp", 2}, {"gpc", -50}}}}.dump(), 400, GameService::kBadField},
        {"counter of the wrong type", "/script/UpdateUser",
         Json{{"prefs", prefs}, {"scores", {{"gps", "100"}}}}.dump(), 400, GameService::kBadField},
        {"counter past int32", "/script/UpdateUser",
         Json{{"prefs", prefs}, {"scores", {{"gps", 4294967296LL}}}}.dump(), 400, GameService::kBadField},
        {"leaderboard value of the wrong type", "/script/UpdateUser",
         Json{{"prefs", prefs}, {"scores", {{"gps", 5}, {"ldb", {{"TWF", "x"}}}}}}.dump(), 400,
         GameService::kBadField},
        {"negative leaderboard value", "/script/UpdateUser",
         Json{{"prefs", prefs}, {"scores", {{"gps", 5}, {"ldb", {{"MWF", -3}}}}}}.dump(), 400,
         GameService::kBadField},
        {"nested a hundred thousand deep", "/script/UpdateUser",
         R"({"prefs":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + R"(},"scores":{}})", 400,
         GameService::kMalformed},
        {"unknown request", "/script/GiveMeGold", "{}", 404, GameService::kUnknownRequest},
        {"unknown path", "/admin", "{}", 404, GameService::kUnknownRequest},
        {"entity type with a quote", "/updateEntitySingleton",
         Json{{"entityType", "settings'--"}, {"data", prefs}, {"version", -1}}.dump(), 400,
         GameService::kBadField},
        {"entity version of the wrong type", "/updateEntitySingleton",
         Json{{"entityType", "settings"}, {"data", prefs}, {"version", "-1"}}.dump(), 400,
         GameService::kBadField},
        {"locale of the wrong type", "/authenticateAnonymous", R"({"countryCode": 44})", 400,
         GameService::kBadField},
        {"body over 1 MiB", "/script/UpdateUser",
         Json{{"prefs", {{"pad", std::string(1100 * 1024, 'a')}}}, {"scores", good}}.dump(), 413,
         GameService::kTooLarge},
    };
    for (const auto& k : cases) {
        const auto res = raw.Post(k.path, auth, k.body, "application/json");
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, k.status) << k.what;
        // Parsed without exceptions, so a reply that is not JSON fails the next check with the
        // case's name instead of ending the loop by a throw.
        const Json body = Json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << k.what << ": " << res->body;
        // A missing field reads as 0, which no case expects, so it counts as a mismatch.
        EXPECT_EQ(body.value("reason_code", 0), k.reason) << k.what;
        EXPECT_EQ(body.value("status", 0), k.status) << k.what;
        EXPECT_FALSE(body.value("message", "").empty()) << k.what;
    }
    // The path exists for POST only. A GET to it must still be answered with JSON and a reason.
    const auto get = raw.Get("/script/UpdateUser");
    ASSERT_TRUE(get);
    EXPECT_EQ(Json::parse(get->body).value("reason_code", 0), GameService::kUnknownRequest);
    // Nothing above was applied: the one good upload's gold and record stand, no profile was added.
    EXPECT_EQ(gold(), 30);
    EXPECT_EQ(rows("profiles"), 1);
    const auto back =
        raw.Post("/getEntitySingleton", auth, R"({"entityType":"settings"})", "application/json");
    // The record equals the prefs of the good upload in full, so none of the refused ones replaced
    // or extended it.
    EXPECT_EQ(Json::parse(back->body).at("data").at("data"), prefs);
}

// The parameter is used as the suffix of the test name too, so a new value may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Storage, BackendRoundTrip, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(GameServiceVersions, ComparedPartByPartAsNumbers) {
    struct Case {
        const char *a, *b;
        int order;
    };
    // Missing parts count as 0, so "1.2" equals "1.2.0" and the empty version is below "0.1".
    // Parts compare as numbers, so 2 is below 10, and a part that is not a number counts as 0,
    // which makes "1.x" equal to "1.0".
    for (const Case& c : std::vector<Case>{{"1.10", "1.9", 1},
                                           {"1.2", "1.2.0", 0},
                                           {"1.2.1", "1.2", 1},
                                           {"", "0.1", -1},
                                           {"2", "10", -1},
                                           {"1.x", "1.0", 0}})
        EXPECT_EQ(GameService::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
