// Receipt verification in the game service, on SQLite and on a private PostgreSQL: a token credits its
// product exactly once (sent twice, or by 100 requests at once), forged or mismatched tokens credit
// nothing, and the ledger tells every later login that the ad removal is owned.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/AsyncTestSupport.h"
#include "platform/desktop/LocalStore.h"
#include "service/GameService.h"
#include "service/ReceiptToken.h"
#include "service/Storage.h"
#include "support/PostgresServer.h"

namespace {

using backend::GameService;
using Json = nlohmann::json;
namespace receipts = backend::receipts;

// The tests below expect 150 GP from gold1, 10 MT from mostok3 and the gul flag from unlock. gold6
// is never bought here; it only stands in a receipt whose token was signed for gold1.
const std::string kGold1 = "com.kestrelvale.vantoril.gold1";
const std::string kGold6 = "com.kestrelvale.vantoril.gold6";
const std::string kUnlock = "com.kestrelvale.vantoril.unlock";
const std::string kMostok3 = "com.kestrelvale.vantoril.mostok3";
// Another store's key: 32 zero bytes.
const std::string kOtherKey = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// value() throws when signToken gives an empty result, as it does for a key that is not base64, so
// a bad key ends the test instead of sending an empty token.
std::string token(const std::string& product, const std::string& order,
                  const std::string& key = engine::LocalStore::kBuiltInSigningKey) {
    return receipts::signToken(key, {product, order}).value();
}

// Product and order stand in plain text beside the token that was signed over them, so a test can
// make the two disagree.
Json verifyBody(const std::string& product, const std::string& order, const std::string& tok) {
    return {
        {"storeId", "googlePlay"},
        {"receipt", {{"productId", product}, {"orderId", order}, {"token", tok}, {"developerPayload", ""}}}};
}

class PurchaseVerification : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why;
        address_ = testsupport::storageAddressFor(GetParam(), folder_.path(), why);
        // An empty address means this backend cannot run here. The skip leaves SetUp at once and
        // the test body does not run, so no test meets a null service_.
        if (address_.empty()) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
        std::string error;
        storage_ = backend::openStorage(address_, error);
        ASSERT_TRUE(storage_) << error;
        service_ = std::make_unique<GameService>(*storage_);
    }

    GameService::Answer ask(const std::string& path, const std::string& login, const Json& body) {
        return service_->handle(path, login, body.dump());
    }
    // A new profile's login token.
    std::string newPlayer() {
        const auto a = ask("/authenticateAnonymous", "", Json::object());
        EXPECT_EQ(a.status, 200) << a.body;
        const Json d = Json::parse(a.body)["data"];
        // Both ids are overwritten by each call, so loginAgain() and gold() speak of the newest
        // player only. A test with two players keeps just the login tokens apart.
        anonymousId_ = d["anonymousId"];
        profileId_ = d["profileId"];
        return d["loginToken"];
    }
    Json loginAgain() {
        const auto a =
            ask("/authenticateAnonymous", "", {{"anonymousId", anonymousId_}, {"profileId", profileId_}});
        EXPECT_EQ(a.status, 200) << a.body;
        return Json::parse(a.body)["data"];
    }
    GameService::Answer verify(const std::string& login, const std::string& product, const std::string& order,
                               const std::string& tok) {
        return ask("/verifyPurchase", login, verifyBody(product, order, tok));
    }
    // Runs any query whose first column of its first row is a number. The query must give at least
    // one row: COUNT(*) always does, but gold() needs a profile that still exists.
    int64_t count(const std::string& sql) {
        int64_t n = 0;
        storage_->transaction([&](backend::SqlSession& s) { n = backend::columnInt(s.query(sql)[0][0]); });
        return n;
    }
    int64_t gold() { return count("SELECT gold FROM profiles WHERE profile_id = '" + profileId_ + "'"); }

    // Members are destroyed in reverse order: the service goes first, then the storage it was
    // built on, and last the folder passed on for the storage address. Keep this order when adding
    // members.
    testsupport::TempFolder folder_;
    std::string address_;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<GameService> service_;
    std::string anonymousId_, profileId_;
};

TEST_P(PurchaseVerification, AReceiptSentTwiceCreditsOnceAndIsThenAlreadyProcessed) {
    const std::string login = newPlayer();
    const std::string tok = token(kGold1, "GPA.1");
    // Both passes send the same token and both get status 200 with a balance of 150. Only
    // processed and errorMessage tell the credit from the repeat, so a client that retries still
    // learns its true balance.
    struct Case {
        bool processed;
        const char* error;
    } expected[] = {{true, ""}, {false, "Item already processed"}};
    for (const auto& e : expected) {
        const auto a = verify(login, kGold1, "GPA.1", tok);
        ASSERT_EQ(a.status, 200) << a.body;
        const Json d = Json::parse(a.body)["data"];
        EXPECT_EQ(d["currency"]["GP"]["balance"], 150);
        const Json entry = d["transactionSummary"]["transactionDetails"][0];
        EXPECT_EQ(entry["productId"], kGold1);
        EXPECT_EQ(entry["processed"], e.processed);
        EXPECT_EQ(entry["errorMessage"], e.error);
    }
    EXPECT_EQ(gold(), 150);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 1);

    // Token packs go to the token balance.
    const auto t = verify(login, kMostok3, "GPA.2", token(kMostok3, "GPA.2"));
    ASSERT_EQ(t.status, 200) << t.body;
    // The second purchase adds 10 to MT and leaves GP at the 150 from before, so each product
    // touches its own balance only.
    EXPECT_EQ(Json::parse(t.body)["data"]["currency"]["MT"]["balance"], 10);
    EXPECT_EQ(Json::parse(t.body)["data"]["currency"]["GP"]["balance"], 150);
}

TEST_P(PurchaseVerification, OneReceiptFromAHundredThreadsAtOnceCreditsOnce) {
    const std::string login = newPlayer();
    const std::string tok = token(kGold1, "GPA.77");
    std::atomic<int> processed{0}, already{0}, failed{0};
    // The threads spin on this flag until all 100 exist, so the requests overlap instead of
    // running one by one as threads are created.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 100; ++i)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            const auto a = verify(login, kGold1, "GPA.77", tok);
            // Counted rather than asserted, and returned before the parse below, since an error
            // answer need not have the transaction fields.
            if (a.status != 200) return void(++failed);
            const bool p =
                Json::parse(a.body)["data"]["transactionSummary"]["transactionDetails"][0]["processed"];
            ++(p ? processed : already);
        });
    go = true;
    // The counters and the ledger are read only after every thread has ended. One credit and 99
    // repeats account for all 100 requests.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(already, 99);
    EXPECT_EQ(gold(), 150);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 1);
}

// The token with one character in the middle of its signature changed: a character there carries six
// whole bits of the signature, so the signature surely differs (the last ones may be padding bits).
std::string changedSignature(std::string tok) {
    // The signature starts one past the dot, so this is its tenth character: with the dot at index
    // 60, index 70 is changed. The token needs a dot and at least ten characters after it.
    const size_t at = tok.find('.') + 10;
    tok[at] = tok[at] == 'A' ? 'B' : 'A';
    return tok;
}

TEST_P(PurchaseVerification, ForgedMismatchedOrMalformedReceiptsCreditNothing) {
    const std::string login = newPlayer();
    // Valid for gold1 and GPA.5 but never redeemed in this test, so the ledger must still be empty
    // at the end.
    const std::string good = token(kGold1, "GPA.5");
    struct Case {
        const char* what;
        Json body;
        // Every case gets status 400, so the reason tells them apart: 100 where the token does not
        // bear out a sellable product and order, 40002 where the store or the shape of the receipt
        // is wrong. The gold9 token is properly signed, so there the product alone is refused.
        int reason;
    } cases[] = {
        {"signed with another key", verifyBody(kGold1, "GPA.5", token(kGold1, "GPA.5", kOtherKey)), 100},
        {"a gold1 token sent for gold6", verifyBody(kGold6, "GPA.5", good), 100},
        {"another order's token", verifyBody(kGold1, "GPA.6", good), 100},
        {"a product the store does not sell",
         verifyBody("com.kestrelvale.vantoril.gold9", "GPA.9",
                    token("com.kestrelvale.vantoril.gold9", "GPA.9")),
         100},
        {"bad base64", verifyBody(kGold1, "GPA.5", "%%%." + good.substr(good.find('.') + 1)), 100},
        {"no signature part", verifyBody(kGold1, "GPA.5", good.substr(0, good.find('.'))), 100},
        {"a changed signature", verifyBody(kGold1, "GPA.5", changedSignature(good)), 100},
        {"another store",
         {{"storeId", "appleAppStore"}, {"receipt", verifyBody(kGold1, "GPA.5", good)["receipt"]}},
         40002},
        {"a receipt that is text", {{"storeId", "googlePlay"}, {"receipt", "not a receipt"}}, 40002},
        {"no token",
         {{"storeId", "googlePlay"}, {"receipt", {{"productId", kGold1}, {"orderId", "GPA.5"}}}},
         40002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = ask("/verifyPurchase", login, c.body);
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(Json::parse(a.body)["reason_code"], c.reason);
    }
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 0);
    // The receipt is good here, so the missing login is the only cause left for the refusal.
    EXPECT_EQ(Json::parse(ask("/verifyPurchase", "", verifyBody(kGold1, "GPA.5", good)).body)["reason_code"],
              40304);
    // Goes past ask(), which dumps a Json value and so could never send malformed text.
    EXPECT_EQ(service_->handle("/verifyPurchase", login, "{not json").status, 400);
    EXPECT_EQ(gold(), 0);
}

TEST_P(PurchaseVerification, TheLoginCarriesTheAdRemovalWheneverTheLedgerHoldsIt) {
    const std::string login = newPlayer();
    EXPECT_FALSE(loginAgain().contains("prefs")) << "nothing stored, nothing bought";
    ASSERT_EQ(verify(login, kGold1, "GPA.1", token(kGold1, "GPA.1")).status, 200);
    EXPECT_FALSE(loginAgain().contains("prefs")) << "a consumable is no ad removal";

    ASSERT_EQ(verify(login, kUnlock, "GPA.2", token(kUnlock, "GPA.2")).status, 200);
    // Compared as a whole: with no stored record, the login builds prefs holding nothing but the
    // flag.
    EXPECT_EQ(loginAgain()["prefs"], Json({{"gul", true}}));
    // A stored record that lost the flag (an upload from before the purchase) gets it back.
    ASSERT_EQ(ask("/updateEntitySingleton", login,
                  {{"entityType", "settings"}, {"data", {{"timestamp", 5}, {"gul", false}}}, {"version", -1}})
                  .status,
              200);
    const Json prefs = loginAgain()["prefs"];
    // The ledger overrides the stored false, while the timestamp of 5 survives: the flag is merged
    // into the record and does not replace it.
    EXPECT_EQ(prefs["gul"], true);
    EXPECT_EQ(prefs["timestamp"], 5);
}

TEST_P(PurchaseVerification, ADeletedAccountsReceiptsStaySpent) {
    const std::string first = newPlayer();
    const std::string tok = token(kGold1, "GPA.3");
    ASSERT_EQ(verify(first, kGold1, "GPA.3", tok).status, 200);
    ASSERT_EQ(ask("/deleteUser", first, Json::object()).status, 200);
    const std::string second = newPlayer();
    const auto a = verify(second, kGold1, "GPA.3", tok);
    ASSERT_EQ(a.status, 200);
    // The purchase outlives the account that made it, so a new profile gets the repeat answer.
    // gold() now reads the second player, who must have nothing.
    EXPECT_EQ(Json::parse(a.body)["data"]["transactionSummary"]["transactionDetails"][0]["processed"], false);
    EXPECT_EQ(gold(), 0);
}

// Each test above runs once per backend, and the lambda puts the backend's name in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Storage, PurchaseVerification, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(ReceiptTokens, TheShippedKeysAreOnePairAndTokensReadBackOnlyUnderIt) {
    std::ifstream in(std::string(VANTORIL_SOURCE_ASSETS) + "/Settings/settings.json");
    const Json settings = Json::parse(in);
    // The keys in the settings file must match each other and the constants built into the code,
    // so changing a key means changing both places together.
    EXPECT_EQ(receipts::publicKeyOf(settings["storeSigningKey"]), settings["storeReceiptKey"]);
    EXPECT_EQ(settings["storeSigningKey"], engine::LocalStore::kBuiltInSigningKey);
    EXPECT_EQ(settings["storeReceiptKey"], receipts::kLocalStorePublicKey);

    const std::string t = token(kGold1, "GPA.1");
    const auto claims = receipts::checkToken(receipts::kLocalStorePublicKey, t);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->productId, kGold1);
    EXPECT_EQ(claims->orderId, "GPA.1");
    // Signing the same claims again gives a different text, so a test that resends a receipt must
    // keep the token and not call token() twice.
    EXPECT_NE(t, token(kGold1, "GPA.1")) << "every token is its own";
    EXPECT_FALSE(receipts::checkToken(receipts::publicKeyOf(kOtherKey), t));
    // Unusable keys give an empty result on both the signing and the checking side.
    EXPECT_FALSE(receipts::signToken("not base64!", {kGold1, "GPA.1"}));
    EXPECT_FALSE(receipts::checkToken("short", t));
}

}  // namespace
