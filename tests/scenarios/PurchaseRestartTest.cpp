// A purchase through the local store and the real service, with the app stopped after the service
// credited it and before its reply was handled: the next start is offered the order again, hears
// "already processed", confirms it and counts the gold once; the unlock comes back with the next login.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commerce/IAPManager.h"
#include "platform/AsyncTestSupport.h"
#include "platform/desktop/LocalStore.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/net/HttpBackend.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "storage/CustCrypto.h"
#include "support/GameTestFixture.h"

namespace {

using Json = nlohmann::json;

class PurchaseRestartTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string error;
        storage_ = backend::openStorage("sqlite:" + service_dir_.path().string() + "/backend.db", error);
        ASSERT_TRUE(storage_) << error;
        service_ = std::make_unique<backend::GameService>(*storage_);
        ASSERT_EQ(service_->start(0), std::nullopt);
    }
    void TearDown() override {
        stopApp();
        service_->stop();
        GameTest::TearDown();
    }

    // One run of the game on the data folder: records, backend client, store, purchase manager.
    void startApp() {
        GameModel::ResetForTests();
        GameCore::ResetForTests();
        GameModel::internetState = 1;
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::LoadPrefs();
        GameModel::LoadScores();
        engine::HttpBackend::Options o;
        o.baseUrl = service_->address();
        o.seal = [](const std::string& p) { return CustCrypto::EncryptString(GameCore::ek(), p); };
        o.open = [](const std::string& s) { return CustCrypto::DecryptString(GameCore::ek(), s); };
        o.appVersion = "1.0.0";
        auto client = std::make_shared<engine::HttpBackend>(std::move(o));
        client_ = client.get();
        engine::Services::setBackend(client);
        store_ = std::make_shared<engine::LocalStore>(engine::LocalStore::kBuiltInSigningKey);
        engine::Services::set<engine::PurchasesService>(store_);
        driver_ = std::make_unique<engine::HeadlessDriver>(1.0 / 60);
        driver_->setWaitForBackground(true);
        driver_->engine().setScene(std::make_unique<engine::Scene>("Setup_Main"));
        engine::GameObject* listener = driver_->engine().activeScene().createRoot("StoreListener");
        iap_ = listener->addComponent<IAPManager>();
        driver_->advanceFrames(1);
        // Signed in before anything is bought, as the store pane requires.
        GameCore::ReconnectBackend();
        ASSERT_TRUE(testsupport::drainUntil([] { return !GameModel::authenticating; }, 10));
        ASSERT_TRUE(GameModel::authenticated);
        iap_->ConnectToStore();
        ASSERT_TRUE(testsupport::drainUntil([] { return GameModel::storeProductsFetched; }));
    }
    // The process ends: whatever was on its way to the main thread is never handled.
    void stopApp() {
        if (client_) client_->waitIdle();
        engine::MainThread::clear();
        driver_.reset();
        engine::Services::setBackend(nullptr);
        client_ = nullptr;
        store_.reset();
    }
    int64_t ledgerRows() {
        int64_t n = 0;
        storage_->transaction([&](backend::SqlSession& s) {
            n = backend::columnInt(s.query("SELECT COUNT(*) FROM purchases")[0][0]);
        });
        return n;
    }
    int64_t serviceGold() {
        int64_t g = -1;
        storage_->transaction([&](backend::SqlSession& s) {
            g = backend::columnInt(s.query("SELECT gold FROM profiles")[0][0]);
        });
        return g;
    }
    // Buys on the sheet, then stops the app once the service has credited the order.
    void buyAndStopBeforeTheReply(const std::string& product) {
        const int64_t before = ledgerRows();
        iap_->InitiatePurchase(product);
        ASSERT_TRUE(store_->sheetShown());
        store_->buy();
        engine::MainThread::drain();  // the pending order goes to verification
        client_->waitIdle();
        ASSERT_EQ(ledgerRows(), before + 1);
        stopApp();
    }

    testsupport::TempFolder service_dir_;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<backend::GameService> service_;
    engine::HttpBackend* client_ = nullptr;
    std::shared_ptr<engine::LocalStore> store_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    IAPManager* iap_ = nullptr;
};

TEST_F(PurchaseRestartTest, AnOrderCreditedBeforeAStopIsConfirmedAtTheNextStartAndCountedOnce) {
    startApp();
    buyAndStopBeforeTheReply(IAPManager::kProductGold1);
    ASSERT_TRUE(engine::DataFolder::exists(engine::LocalStore::kOrdersFile));

    startApp();  // the store offers the unconfirmed order as pending once the products are in
    ASSERT_TRUE(testsupport::drainUntil([&] { return store_->unconfirmedOrders().empty(); }, 10));
    EXPECT_EQ(GameModel::myGold, 150);
    EXPECT_EQ(ledgerRows(), 1);
    stopApp();

    startApp();  // nothing is offered again
    driver_->advanceFrames(5);
    EXPECT_TRUE(store_->unconfirmedOrders().empty());
    EXPECT_EQ(serviceGold(), 150);
}

// A bundle's items are the game's to grant: a stop between the service's credit and its reply must not
// lose them, and whichever reply grants them, they come once.
TEST_F(PurchaseRestartTest, ABundlesItemsCreditedBeforeAStopAreGrantedOnceAtTheNextStart) {
    const IAPManager::CatalogEntry* bundle = IAPManager::catalogEntry(IAPManager::kProductBundle1);
    ASSERT_TRUE(bundle && !bundle->items.empty());
    struct Case {
        const char* what;
        bool stopBeforeReply;
    } cases[] = {{"stopped before the reply", true}, {"the reply handled", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DataFolder::remove(GameModel::kPrefsV2File);
        engine::DataFolder::remove(GameModel::kScoresV2File);
        startApp();
        const std::vector<int16_t> before = GameModel::gamePrefs->nItems;
        if (c.stopBeforeReply) {
            buyAndStopBeforeTheReply(IAPManager::kProductBundle1);
            startApp();
        } else {
            iap_->InitiatePurchase(IAPManager::kProductBundle1);
            ASSERT_TRUE(store_->sheetShown());
            store_->buy();
        }
        ASSERT_TRUE(testsupport::drainUntil([&] { return store_->unconfirmedOrders().empty(); }, 10));
        std::vector<int16_t> expected = before;
        for (const auto& [item, quant] : bundle->items) expected[static_cast<size_t>(item)] += quant;
        EXPECT_EQ(GameModel::gamePrefs->nItems, expected);
        stopApp();

        startApp();  // nothing is owed any more
        driver_->advanceFrames(5);
        EXPECT_EQ(GameModel::gamePrefs->nItems, expected);
        stopApp();
    }
}

TEST_F(PurchaseRestartTest, AnUnlockCreditedBeforeAStopComesBackWithTheNextLogin) {
    startApp();
    buyAndStopBeforeTheReply(IAPManager::kProductUnlock);
    startApp();
    // The record's own flag is set again by the events loop from this.
    EXPECT_TRUE(GameModel::gulCheck) << "the login payload's record carries the unlock";
    ASSERT_TRUE(
        testsupport::drainUntil([] { return GameModel::lastAuthenticate != 0 && !GameModel::inPurchase; }));
}

TEST_F(PurchaseRestartTest, TheSheetsCancelIsTheCancellationAndBuysNothing) {
    startApp();
    std::vector<std::string> failed;
    IAPManager::SLPurchaseFailed.subscribe([&](const std::string& r) { failed.push_back(r); });
    iap_->InitiatePurchase(IAPManager::kProductGold1);
    ASSERT_TRUE(store_->sheetShown());
    store_->cancel();
    engine::MainThread::drain();
    EXPECT_FALSE(store_->sheetShown());
    EXPECT_EQ(failed, std::vector<std::string>{"Purchase Failed - UserCancelled"});
    EXPECT_TRUE(store_->unconfirmedOrders().empty());
    EXPECT_EQ(ledgerRows(), 0);
    IAPManager::SLPurchaseFailed.clear();
}

}  // namespace
