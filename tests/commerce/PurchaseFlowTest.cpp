// The game's side of a real-money purchase: the store link and prices, pending orders checked and sent
// for verification, the verification replies granting, saving and confirming, and every bad receipt
// left pending with a message instead of a crash or a credit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commerce/IAPManager.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessCommerce.h"
#include "support/GameTestFixture.h"

namespace {

using Json = nlohmann::json;
using engine::HeadlessPurchases;

// Builds an order with a single cart item and the fixed id "GPA.1", the id that confirmations
// later carry. The receipt is taken as it is, so a test can pass a broken one.
engine::Order orderFor(const std::string& product, const std::string& receipt) {
    engine::Order o;
    o.id = "GPA.1";
    o.cart.push_back({product, "gp." + product, 1});
    o.receipt = receipt;
    return o;
}

// An order whose receipt agrees with it on product and order id; "tok-1" is the purchase token
// expected again in the verification request.
engine::Order goodOrder(const std::string& product) {
    return orderFor(product, HeadlessPurchases::platformReceipt(product, "GPA.1", "tok-1"));
}

// A verification reply with both balances. The defaults, 500 gold and 7 tokens, are the values the
// tests look for afterwards. Null entries leave the whole transactionSummary out, which is a
// different case from an empty array of entries.
Json reply(const Json& entries, int gold = 500, int tokens = 7) {
    Json d;
    d["currency"]["GP"]["balance"] = gold;
    d["currency"]["MT"]["balance"] = tokens;
    if (!entries.is_null()) d["transactionSummary"]["transactionDetails"] = entries;
    return {{"data", d}};
}

// One transaction line of a reply; the error text matters when `processed` is false.
Json entry(const std::string& product, bool processed, const std::string& error = "") {
    return {{"productId", product}, {"processed", processed}, {"errorMessage", error}};
}

// Records what a purchase sets off: confirmed order ids, consumable codes, unlocks and failure
// messages. Failures arrive through two events but share one list, so a test that expects one
// message also notices if both events are raised.
class PurchaseFlowTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::internetState = 1;
        GameModel::analyticsReady = true;
        // Cleared here and again in TearDown because the handler below captures `this`.
        IAPManager::SLPurchaseFailed.clear();
        GameCore::GCConsumeIAPResult.subscribe([this](const engine::Order& o) { confirmed.push_back(o.id); });
        GameCore::GCConsumablePurchased.subscribe([this](int32_t c) { consumables.push_back(c); });
        GameCore::GCUnlockPurchased.subscribe([this] { ++unlocks; });
        GameCore::GCPurchaseFailed.subscribe([this](const std::string& r) { failures.push_back(r); });
        IAPManager::SLPurchaseFailed.subscribe([this](const std::string& r) { failures.push_back(r); });
    }
    void TearDown() override {
        IAPManager::SLPurchaseFailed.clear();
        // Drops work still queued for the main thread, which could otherwise run in a later test
        // against state that is gone.
        engine::MainThread::clear();
        GameTest::TearDown();
    }
    Prefs& prefs() { return *GameModel::gamePrefs; }
    // Verifies `order` and answers its request with `answer`.
    void verifyAndAnswer(const engine::Order& order, const Json& answer) {
        IAPManager::ValidatePurchase(order);
        // Finds the most recent verification request and gives its index among the recorded calls,
        // or nothing if none was sent. The answer is handled inside succeed(), so callers can
        // check results right after this helper.
        const auto call = backend().lastCall("verifyPurchase");
        ASSERT_TRUE(call);
        backend().succeed(*call, answer.dump());
    }
    // Reads the preferences back from the file, not from memory, to show what would survive a
    // restart. Text that does not parse gives default Prefs, so a failed save shows up as a wrong
    // stock.
    Prefs storedPrefs() {
        std::string why;
        auto p = recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
        return p.value_or(Prefs{});
    }

    std::vector<std::string> confirmed, failures;
    std::vector<int32_t> consumables;
    int unlocks = 0;
};

TEST_F(PurchaseFlowTest, TheRequestCarriesThePurchasesIdsAndToken) {
    IAPManager::ValidatePurchase(goodOrder(IAPManager::kProductGold1));
    const auto call = backend().lastCall("verifyPurchase");
    ASSERT_TRUE(call);
    EXPECT_EQ(backend().calls()[*call].script, "googlePlay");
    // Compared as text, so the order of the keys and the empty developerPayload are part of what
    // is checked.
    EXPECT_EQ(
        backend().calls()[*call].body,
        R"({"productId":"com.kestrelvale.vantoril.gold1","orderId":"GPA.1","token":"tok-1","developerPayload":""})");
}

TEST_F(PurchaseFlowTest, BadReceiptsAreLeftPendingWithAMessageAndNeverSent) {
    const std::string gold1 = IAPManager::kProductGold1;
    // A receipt has three layers: JSON whose Payload is a string of JSON, whose "json" field is
    // again a string of JSON. This helper wraps the inner two, so that each case can break one
    // layer and leave those around it intact.
    const auto payload = [](const Json& p) { return Json{{"Payload", p.dump()}}.dump(); };
    const std::string noValid =
        "Purchase completed but no valid receipt issued. Please contact support at support@kestrelvale.com "
        "to "
        "resolve this issue.";
    struct Case {
        const char* what;
        engine::Order order;
        std::string message;
        // True for the receipts that fail as SignatureInvalid. A receipt without a Payload and an
        // empty cart are reported to the player without this log line.
        bool invalidLogged;
    } cases[] = {
        {"receipt not JSON", orderFor(gold1, "{{{"), "Purchase Failed - SignatureInvalid", true},
        {"no Payload", orderFor(gold1, R"({"Store":"GooglePlay"})"), noValid, false},
        {"Payload not JSON", orderFor(gold1, Json{{"Payload", "not json"}}.dump()),
         "Purchase Failed - SignatureInvalid", true},
        {"json not JSON", orderFor(gold1, payload({{"json", "{"}})), "Purchase Failed - SignatureInvalid",
         true},
        {"no purchase token",
         orderFor(gold1, payload({{"json", Json{{"productId", gold1}, {"orderId", "GPA.1"}}.dump()}})),
         "Purchase Failed - SignatureInvalid", true},
        {"empty cart", orderFor("", HeadlessPurchases::platformReceipt(gold1, "GPA.1", "t")),
         "Purchase Failed - ProductUnavailable", false},
    };
    // orderFor puts an item into every cart, so the last case has to be emptied afterwards. The
    // index is its position in the table; a case inserted before it means changing the number.
    cases[5].order.cart.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        engine::LogCapture log;
        IAPManager::ValidatePurchase(c.order);
        // No request may have gone out since the test began, so this covers the earlier cases as
        // well.
        EXPECT_FALSE(backend().lastCall("verifyPurchase"));
        // Comparing the whole list requires exactly one message for each receipt.
        EXPECT_EQ(failures, std::vector<std::string>{c.message});
        EXPECT_EQ(log.containsError("Invalid receipt, not unlocking content. "), c.invalidLogged);
    }
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(GameModel::myGold, 0);
}

TEST_F(PurchaseFlowTest, TestStoreReceiptsGrantNothingAndLoseOrReleaseByTheDraw) {
    const auto fake = orderFor(IAPManager::kProductGold1, R"({"Payload":"ThisIsFakeReceiptData"})");
    int lost = 0, released = 0;
    // The result is drawn at random, so one try proves little. Over forty tries each has to end in
    // one of the two ways, and both ways have to occur.
    for (int i = 0; i < 40; ++i) {
        failures.clear();
        // Set again for every try, because a released purchase has put it back to 0.
        GameModel::inPurchase = 1;
        IAPManager::ValidatePurchase(fake);
        if (failures == std::vector<std::string>{"Fake puchase random failure"}) ++lost;
        // Released means that no message was raised and the purchase is no longer marked as
        // running.
        if (failures.empty() && GameModel::inPurchase == 0) ++released;
    }
    EXPECT_EQ(lost + released, 40);
    EXPECT_GT(lost, 0);
    EXPECT_GT(released, 0);
    EXPECT_FALSE(backend().lastCall("verifyPurchase"));
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(PurchaseFlowTest, ReplyEntriesGrantConfirmAndSaveByTheProductTable) {
    const std::string gold1 = IAPManager::kProductGold1, bundle4 = IAPManager::kProductBundle4,
                      unlock = IAPManager::kProductUnlock;
    // The table runs each kind of reply entry through the same handling; each row lists all
    // effects, so one that should not happen is checked as well.
    struct Case {
        const char* what;
        std::string product;
        // Whether the unlock is held beforehand. If it is, another one is still confirmed but
        // raises no unlock event, and analytics records it as a consumable.
        bool gulBefore;
        Json entries;
        // One for each entry of the ordered product that was processed, so two entries give 2.
        // "Item already processed" also confirms a consumable, though it grants nothing here, but
        // not the unlock; other errors and other products confirm nothing.
        int confirmations;
        std::vector<int32_t> consumables;
        int unlocks;
        // Default preferences start with one each of items 0 to 3. Bundle 4 adds 12 of item 4 and
        // 8 of item 5, so its two entries in one reply give 24 and 16.
        std::vector<int16_t> items;  // stock of items 0..6 after
        const char* event;           // analytics event sent, "" none
        // Any entry leads to a save, even one that is refused or names another product; without
        // entries nothing is written.
        bool saved;
    } cases[] = {
        {"a gold pack",
         gold1,
         false,
         Json::array({entry(gold1, true)}),
         1,
         {1},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "purchase_consumable",
         true},
        {"bundle 4's items",
         bundle4,
         false,
         Json::array({entry(bundle4, true)}),
         1,
         {11},
         0,
         {1, 1, 1, 1, 12, 8, 0},
         "purchase_consumable",
         true},
        {"the unlock",
         unlock,
         false,
         Json::array({entry(unlock, true)}),
         1,
         {},
         1,
         {1, 1, 1, 1, 0, 0, 0},
         "purchase_unlock",
         true},
        {"the unlock twice",
         unlock,
         true,
         Json::array({entry(unlock, true)}),
         1,
         {},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "purchase_consumable",
         true},
        {"a consumable already processed",
         gold1,
         false,
         Json::array({entry(gold1, false, "Item already processed")}),
         1,
         {},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "",
         true},
        {"the unlock already processed",
         unlock,
         false,
         Json::array({entry(unlock, false, "Item already processed")}),
         0,
         {},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "",
         true},
        {"not processed for another reason",
         gold1,
         false,
         Json::array({entry(gold1, false, "Store error")}),
         0,
         {},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "",
         true},
        {"another product's entry",
         gold1,
         false,
         Json::array({entry(bundle4, true)}),
         0,
         {},
         0,
         {1, 1, 1, 1, 0, 0, 0},
         "",
         true},
        {"two entries for the product",
         bundle4,
         false,
         Json::array({entry(bundle4, true), entry(bundle4, true)}),
         2,
         {11, 11},
         0,
         {1, 1, 1, 1, 24, 16, 0},
         "purchase_consumable",
         true},
        {"no transaction summary", gold1, false, Json(), 0, {}, 0, {1, 1, 1, 1, 0, 0, 0}, "", false},
        {"no transaction entries", gold1, false, Json::array(), 0, {}, 0, {1, 1, 1, 1, 0, 0, 0}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stock, unlock flag and all recorded events go back to their start, since the expected
        // values are totals and not differences.
        prefs() = Prefs{};
        prefs().gul = c.gulBefore;
        confirmed.clear();
        consumables.clear();
        unlocks = 0;
        analytics().clear();
        // Removed so that the file's existence afterwards shows a save made by this case.
        engine::DataFolder::remove(GameModel::kPrefsV2File);
        GameModel::inPurchase = 1;
        verifyAndAnswer(goodOrder(c.product), reply(c.entries));
        EXPECT_EQ(static_cast<int>(confirmed.size()), c.confirmations);
        EXPECT_EQ(consumables, c.consumables);
        EXPECT_EQ(unlocks, c.unlocks);
        // Held afterwards if it was held before or has just been granted; no reply takes it away.
        EXPECT_EQ(prefs().gul, c.gulBefore || c.unlocks == 1);
        EXPECT_EQ(std::vector<int16_t>(prefs().nItems.begin(), prefs().nItems.begin() + 7), c.items);
        const bool sentAny = !analytics().eventsNamed("purchase_consumable").empty() ||
                             !analytics().eventsNamed("purchase_unlock").empty();
        // The first character of an empty string is 0, so this reads as "an event is expected".
        EXPECT_EQ(sentAny, *c.event != 0);
        if (*c.event) {
            // One event per confirmation, hence two for the reply with two entries.
            EXPECT_EQ(analytics().eventsNamed(c.event).size(), size_t(c.confirmations));
        }
        EXPECT_EQ(engine::DataFolder::exists(GameModel::kPrefsV2File), c.saved);
        // These last checks hold for every row: the balances are taken over, the purchase ends and
        // its time is noted even if the reply grants nothing.
        EXPECT_EQ(GameModel::myGold, 500);
        EXPECT_EQ(GameModel::myMTokens, 7);
        EXPECT_EQ(GameModel::inPurchase, 0);
        EXPECT_EQ(prefs().lpt, GameModel::timestamp());
    }
}

TEST_F(PurchaseFlowTest, GrantsAreOnDiskBeforeTheOrderIsConfirmed) {
    Prefs atConfirmation;
    // Reads the file at the very moment of confirmation. Once an order is confirmed the store does
    // not offer it again, so a grant saved only afterwards would be lost if the game stopped in
    // between.
    GameCore::GCConsumeIAPResult.subscribe([&](const engine::Order&) { atConfirmation = storedPrefs(); });
    verifyAndAnswer(goodOrder(IAPManager::kProductBundle4),
                    reply(Json::array({entry(IAPManager::kProductBundle4, true)})));
    EXPECT_EQ(atConfirmation.nItems[4], 12);
    EXPECT_EQ(atConfirmation.nItems[5], 8);

    // Cleared so that the unlock is a new grant, which then has to be in the file when its own
    // confirmation arrives.
    prefs().gul = false;
    verifyAndAnswer(goodOrder(IAPManager::kProductUnlock),
                    reply(Json::array({entry(IAPManager::kProductUnlock, true)})));
    EXPECT_TRUE(atConfirmation.gul);
}

TEST_F(PurchaseFlowTest, TheShownBalanceIsTheBackendsWithTheWaitingChangesOnTop) {
    // Changes the backend has not counted yet are held in two places, `offline` and `diff`, and
    // both must be applied. Gold is 150 + 40 - 10 = 180, tokens are 2 + 3 - 1 = 4.
    auto& s = *GameModel::gameScores;
    s.offline.gps = 40;
    s.diff.gpc = 10;
    s.diff.mts = 3;
    s.offline.mtc = 1;
    verifyAndAnswer(goodOrder(IAPManager::kProductGold1),
                    reply(Json::array({entry(IAPManager::kProductGold1, true)}), 150, 2));
    EXPECT_EQ(GameModel::myGold, 180);
    // The local score record has to carry the same sum as the balance on display.
    EXPECT_EQ(s.local.gps, 180);
    EXPECT_EQ(GameModel::myMTokens, 4);
    EXPECT_EQ(s.local.mts, 4);
}

TEST_F(PurchaseFlowTest, AFailedVerificationConfirmsOnlyOnReason100) {
    // Reason 100 is a final refusal: the order is confirmed to be rid of it, without a message.
    // With the other codes it stays pending for another try, the player gets a message and
    // inPurchase is left at 1.
    struct Case {
        int reason;
        int confirmations;
        int32_t inPurchaseAfter;
        bool message;
    } cases[] = {{100, 1, 0, false}, {40002, 0, 1, true}, {50001, 0, 1, true}, {0, 0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        confirmed.clear();
        failures.clear();
        GameModel::inPurchase = 1;
        IAPManager::ValidatePurchase(goodOrder(IAPManager::kProductGold1));
        // The last field is the raw error text, which is appended to the player's message after a
        // line break.
        backend().fail(*backend().lastCall("verifyPurchase"), {400, c.reason, "{\"message\":\"refused\"}"});
        EXPECT_EQ(static_cast<int>(confirmed.size()), c.confirmations);
        EXPECT_EQ(GameModel::inPurchase, c.inPurchaseAfter);
        ASSERT_EQ(failures.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(
                failures[0],
                "Problem processing purchase receipt. Will try again next launch. If issue persists, contact "
                "support@kestrelvale.com\n{\"message\":\"refused\"}");
        }
        // Even the confirmed order brings no gold, because a refused receipt credits nothing.
        EXPECT_EQ(GameModel::myGold, 0);
    }
}

// A bundle's items are owed from the moment its receipt first goes out until the backend's answer
// settles it: a refusal owes nothing, a failure keeps them owed for the next try, "already processed"
// for an order still owed grants them as its first reply would have, and an order offered again after
// its items were granted (its confirmation lost) gets nothing more.
TEST_F(PurchaseFlowTest, OwedBundleItemsFollowTheBackendsAnswers) {
    // Item and quantity are read from the catalogue, so the test keeps working when the bundle's
    // contents change. Only its first item is followed.
    const IAPManager::CatalogEntry* bundle = IAPManager::catalogEntry(IAPManager::kProductBundle1);
    // Stops here if the bundle has no items, since front() on an empty list is undefined.
    ASSERT_TRUE(bundle && !bundle->items.empty());
    const auto [item, quant] = bundle->items.front();
    const auto already =
        reply(Json::array({entry(IAPManager::kProductBundle1, false, "Item already processed")}));
    const auto processed = reply(Json::array({entry(IAPManager::kProductBundle1, true)}));
    struct Case {
        const char* what;
        std::vector<int> failures;  // reason codes answered first, each to one try
        bool processedFirst;        // then the reply "processed" was handled
        // For the failed order, 50001 leaves the items owed, the first "already processed" grants
        // them and the second adds nothing, so the gain is one quantity and not two.
        int granted;                // of the first item, over the stock before
    } cases[] = {
        {"refused", {100}, false, 0},
        {"failed, then already processed", {50001}, false, quant},
        {"already processed at once", {}, false, quant},
        {"processed, then offered again", {}, true, quant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same order id, so what an earlier case recorded about its grants has
        // to be removed, or it would decide this one.
        engine::DataFolder::remove("purchase-grants.json");
        // The preferences are not reset between cases and the stock keeps growing, so each case
        // measures from where it starts.
        const int16_t before = prefs().nItems[static_cast<size_t>(item)];
        for (int reason : c.failures) {
            // Every try hands in the same order again, as happens when the store offers a pending
            // order at the next start.
            IAPManager::ValidatePurchase(goodOrder(IAPManager::kProductBundle1));
            backend().fail(*backend().lastCall("verifyPurchase"), {400, reason, "{}"});
        }
        // Here the items are granted by the first reply, so both repeats below must leave the
        // stock alone.
        if (c.processedFirst) verifyAndAnswer(goodOrder(IAPManager::kProductBundle1), processed);
        // The answer at the next start (a refused order is never offered again), and once more.
        if (c.failures != std::vector<int>{100})
            for (int i = 0; i < 2; ++i) verifyAndAnswer(goodOrder(IAPManager::kProductBundle1), already);
        EXPECT_EQ(prefs().nItems[static_cast<size_t>(item)], before + c.granted);
        // The file must agree with memory; a grant held only in memory would be gone after a
        // restart.
        EXPECT_EQ(storedPrefs().nItems[static_cast<size_t>(item)], before + c.granted);
    }
}

// The purchase manager over the headless store: prices, purchase start, failures and deferrals.
TEST_F(PurchaseFlowTest, TheManagerFetchesPricesAndLetsThePaneGoWhenNoVerificationFollows) {
    // Only products with a price here are returned by the store. Gold pack 2 is left out on
    // purpose: its price stays empty and buying it fails as unavailable.
    auto& store = engine::Services::headless<HeadlessPurchases>();
    store.setStorePrice(IAPManager::kProductGold1, "$0.99");
    store.setStorePrice(IAPManager::kProductBundle1, "$4.99");
    store.setStorePrice(IAPManager::kProductMT4, "$3.99");
    store.setStorePrice(IAPManager::kProductUnlock, "$2.99");
    engine::GameObject listener("StoreListener");
    auto* iap = listener.addComponent<IAPManager>();
    // The object is not part of a running scene, so its start-up steps are called by hand before
    // it connects.
    iap->awake();
    iap->start();
    iap->onEnable();
    iap->ConnectToStore();
    // Drained in two rounds, so that work queued while the first is handled gets run as well.
    engine::MainThread::drain();
    engine::MainThread::drain();
    EXPECT_TRUE(GameModel::storeProductsFetched);
    EXPECT_FALSE(GameModel::storeFetchingProducts);
    EXPECT_TRUE(GameModel::storeIsOnline);
    EXPECT_EQ(GameModel::goldPrices[0], "$0.99");
    EXPECT_EQ(GameModel::bundlePrices[0], "$4.99");
    // The lists count from 0, so the fourth token pack is at index 3.
    EXPECT_EQ(GameModel::mtPrices[3], "$3.99");
    EXPECT_EQ(GameModel::unlockPrice, "$2.99");
    EXPECT_EQ(GameModel::goldPrices[1], "") << "a product the store did not return";

    struct Case {
        const char* what;
        std::string product;
        // What the store will answer to the next purchase. It is empty for the product the store
        // does not know, as a queued outcome might otherwise be left over for the next case.
        std::optional<HeadlessPurchases::Outcome> outcome;
        std::vector<std::string> failures;
        // After a failure the manager only reports and leaves inPurchase at 1. A deferred purchase
        // raises no message, so the manager itself has to set it to 0.
        int32_t inPurchaseAfter;
    } cases[] = {
        {"not returned by the store",
         IAPManager::kProductGold2,
         std::nullopt,
         {"Purchase Failed - ProductUnavailable"},
         1},
        {"cancelled",
         IAPManager::kProductGold1,
         HeadlessPurchases::Outcome{HeadlessPurchases::Outcome::Kind::Failed, "UserCancelled"},
         {"Purchase Failed - UserCancelled"},
         1},
        {"declined",
         IAPManager::kProductGold1,
         HeadlessPurchases::Outcome{HeadlessPurchases::Outcome::Kind::Failed, "PaymentDeclined"},
         {"Purchase Failed - PaymentDeclined"},
         1},
        {"deferred",
         IAPManager::kProductGold1,
         HeadlessPurchases::Outcome{HeadlessPurchases::Outcome::Kind::Deferred, ""},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        GameModel::inPurchase = 1;
        if (c.outcome) store.queueOutcome(*c.outcome);
        iap->InitiatePurchase(c.product);
        engine::MainThread::drain();
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(GameModel::inPurchase, c.inPurchaseAfter);
    }
    // None of the four endings may lead to a verification request.
    EXPECT_FALSE(backend().lastCall("verifyPurchase"));

    // A pending order goes to verification; once accepted the store is told.
    iap->InitiatePurchase(IAPManager::kProductGold1);
    engine::MainThread::drain();
    const auto call = backend().lastCall("verifyPurchase");
    ASSERT_TRUE(call);
    // The order stays with the store as unconfirmed until the backend has accepted it, so it can
    // be offered again if the game stops now.
    ASSERT_EQ(store.unconfirmedOrders().size(), 1u);
    backend().succeed(*call, reply(Json::array({entry(IAPManager::kProductGold1, true)})).dump());
    // The accepted reply alone moves the order from the unconfirmed to the confirmed list, with no
    // further drain.
    EXPECT_TRUE(store.unconfirmedOrders().empty());
    EXPECT_EQ(store.confirmedOrders().size(), 1u);
}

}  // namespace
