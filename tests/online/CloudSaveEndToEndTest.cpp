// Cloud save end to end: the game's login, merge and uploads through the real client against the real
// service, while the service is stopped and while the device is offline, and after both come back.
#include <gtest/gtest.h>

#include "platform/AsyncTestSupport.h"
#include "platform/net/HttpBackend.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "support/GameTestFixture.h"

namespace {

class CloudSaveEndToEndTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        database_ = "sqlite:" + (dir_ / "service.db").string();
        startService();
        engine::HttpBackend::Options o;
        o.resolveBaseUrl = [this] { return address_; };
        o.seal = [](const std::string& p) { return CustCrypto::EncryptString(GameCore::ek(), p); };
        o.open = [](const std::string& s) { return CustCrypto::DecryptString(GameCore::ek(), s); };
        o.appVersion = "1.0.0";
        o.timeoutSeconds = 2;
        engine::Services::setBackend(std::make_shared<engine::HttpBackend>(std::move(o)));
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::internetState = 1;
    }
    void TearDown() override {
        engine::Services::setBackend(nullptr);
        stopService();
        engine::MainThread::clear();
        GameTest::TearDown();
    }
    void startService() {
        std::string error;
        storage_ = backend::openStorage(database_, error);
        ASSERT_TRUE(storage_) << error;
        service_ = std::make_unique<backend::GameService>(*storage_, backend::GameServiceOptions{});
        // The same port again, so the device finds the service where it was.
        ASSERT_EQ(service_->start(port_), std::nullopt);
        port_ = service_->port();
        address_ = service_->address();
    }
    void stopService() {
        if (service_) service_->stop();
        service_.reset();
        storage_.reset();
    }
    static void waitFor(const std::function<bool()>& done) { ASSERT_TRUE(testsupport::drainUntil(done, 10)); }
    void loginAgain() {
        clock().advance(5);
        GameModel::lastAuthenticate = 0;
        GameCore::ReconnectBackend();
        waitFor([] { return !GameModel::authenticating; });
        waitFor([] { return !GameModel::inCloudUpdate; });
    }
    void upload() {
        clock().advance(5);
        GameModel::updateCloudGameScores(false);
        waitFor([] { return !GameModel::inCloudUpdate; });
    }
    int64_t serviceGold() {
        stopService();  // the service holds its file alone while it runs
        std::string error;
        auto storage = backend::openStorage(database_, error);
        int64_t gold = -1;
        storage->transaction([&](backend::SqlSession& s) {
            const auto rows = s.query("SELECT gold FROM profiles");
            if (rows.size() == 1) gold = backend::columnInt(rows[0][0]);
        });
        storage.reset();
        startService();
        return gold;
    }
    std::string database_, address_;
    int port_ = 0;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<backend::GameService> service_;
};

TEST_F(CloudSaveEndToEndTest, ChangesMadeWithTheServiceDownAndTheDeviceOfflineReachItOnceWhenBothAreBack) {
    GameCore::AuthenticateBackend(true);
    waitFor([] { return !GameModel::authenticating; });
    ASSERT_TRUE(GameModel::authenticated);
    GameModel::awardVC(true, 100, 1, true);
    upload();
    EXPECT_EQ(serviceGold(), 100);

    // The service stops: the upload fails and the changes wait.
    stopService();
    GameModel::awardVC(true, 50, 1, true);
    GameCore::consumeVirtualCurrencyImmediate(30, 201, 1);
    upload();
    EXPECT_EQ(GameModel::myGold, 120);
    EXPECT_EQ(GameModel::gameScores->diff.gps, 50);

    // The device goes offline: signed out, moves booked as offline ones.
    GameModel::internetState = 0;
    GameCore::ReconnectBackend();
    EXPECT_FALSE(GameModel::authenticated);
    EXPECT_EQ(GameModel::myGold, 120) << "the device's balance stands";
    GameModel::awardVC(true, 20, 1, true);
    GameCore::consumeVirtualCurrencyImmediate(10, 202, 1);
    EXPECT_EQ(GameModel::myGold, 130);

    // Both back: the next login uploads what waited, once.
    startService();
    GameModel::internetState = 1;
    loginAgain();
    ASSERT_TRUE(GameModel::authenticated);
    EXPECT_EQ(GameModel::myGold, 130);
    upload();
    loginAgain();
    EXPECT_EQ(serviceGold(), 130) << "nothing counted twice";
    EXPECT_EQ(GameModel::myGold, 130);
    EXPECT_FALSE(GameModel::gameScores->diffsHasChanges());
    EXPECT_FALSE(GameModel::gameScores->offlineHasChanges());
}

}  // namespace
