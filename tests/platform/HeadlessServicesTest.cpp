// The services registry and the headless services scripted end to end, answers arriving in later frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/headless/HeadlessServices.h"

namespace {

using namespace engine;

// Runs game-side service calls against scripted headless doubles, with MainThread::drain() playing
// the part of the next frame. A test sets up a double through Services::headless<T>(), makes the
// request through the matching Services accessor, and drains before it looks at the answer. Checks
// placed before a drain show that nothing was called back from inside the request itself. The
// registry and the main-thread queue are global, so the fixture resets both around the tests.
class HeadlessServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clear first, so that work queued earlier cannot run among this test's answers. The
        // reinstall matters as well: two tests below replace the ads or backend service, and
        // headless<HeadlessBackend>() throws while another backend is installed.
        MainThread::clear();
        Services::installHeadless();
    }
    // Callbacks capture the test's locals by reference, and those are gone by now. Whatever is
    // still queued has to be dropped, not run.
    void TearDown() override { MainThread::clear(); }
};

TEST_F(HeadlessServicesTest, ReachabilityResultReachesListenersInALaterFrame) {
    std::vector<bool> first, second;
    const int a = Services::reachability().addListener(
        [&](const ReachabilityResult& r) { first.push_back(r.connected); });
    // This listener removes the first one while a round is being delivered, so the listener list
    // changes during its own walk. The round must still reach both listeners.
    Services::reachability().addListener([&](const ReachabilityResult& r) {
        second.push_back(r.connected);
        Services::reachability().removeListener(a);  // a splash screen going away during the round
    });
    Services::headless<HeadlessReachability>().setConnected(false);

    Services::reachability().check();
    EXPECT_TRUE(first.empty()) << "not inside check()";
    MainThread::drain();
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{false});

    // The second round calls removeListener(a) again with an id that is already gone, so removal
    // has to accept that. The final {false, true} also shows one report per check() and none from
    // setConnected() itself.
    Services::headless<HeadlessReachability>().setConnected(true);
    Services::reachability().check();
    MainThread::drain();
    EXPECT_EQ(first.size(), 1u) << "a removed listener hears nothing more";
    EXPECT_EQ(second, (std::vector<bool>{false, true}));
}

TEST_F(HeadlessServicesTest, ScriptedBackendAnswersLoginLaterAndKeepsTheProfileItReturned) {
    auto& backend = Services::headless<HeadlessBackend>();
    // The script has three outcomes: a string succeeds with that body, a BackendError fails the
    // call, and nullopt leaves the call open until the test answers it by hand.
    backend.setAutoReply([](const HeadlessBackend::Call& call) -> std::optional<HeadlessBackend::Reply> {
        if (call.operation == "authenticateAnonymous")
            return std::string(R"({"status": 200, "data": {"profileId": "p-77", "anonymousId": "a-77"}})");
        if (call.operation == "runCloudScript" && call.script == "UpdateUser")
            return BackendError{403, 40304, R"({"reason_code": 40304})"};
        return std::nullopt;
    });

    std::string reply;
    std::optional<BackendError> failure;
    // Each of these calls passes null for the callbacks it does not expect. The third passes two
    // nulls, so succeed() further down has to complete a call that has nobody to tell.
    Services::backend().authenticateAnonymous([&](const std::string& r) { reply = r; }, nullptr);
    Services::backend().runCloudScript("UpdateUser", "{}", nullptr,
                                       [&](const BackendError& e) { failure = e; });
    Services::backend().runCloudScript("GetLeaderboard", "{}", nullptr, nullptr);
    EXPECT_TRUE(reply.empty());
    EXPECT_FALSE(failure);

    MainThread::drain();
    EXPECT_NE(reply.find("p-77"), std::string::npos);
    // The caller gets the whole reply, while the backend picks the profile id out of
    // data.profileId for itself. The type "Anonymous" is not in the reply; it follows from which
    // login call was made.
    EXPECT_EQ(Services::backend().storedProfileId(), "p-77");
    EXPECT_EQ(Services::backend().storedAuthenticationType(), "Anonymous");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reasonCode, 40304);

    // Calls the script does not answer wait for the test, answered as before.
    const auto pending = backend.lastCall("runCloudScript");
    // lastCall() gives an index into calls(), or nothing if the operation was never requested.
    // UpdateUser and GetLeaderboard are both runCloudScript calls, and the later one is found.
    ASSERT_TRUE(pending);
    EXPECT_EQ(backend.calls()[*pending].script, "GetLeaderboard");
    EXPECT_FALSE(backend.calls()[*pending].answered);
    EXPECT_TRUE(backend.succeed(*pending, "{}"));
    EXPECT_FALSE(backend.succeed(*pending, "{}")) << "one answer per call";

    Services::backend().forgetStoredIdentity();
    EXPECT_EQ(Services::backend().storedProfileId(), "");
}

TEST_F(HeadlessServicesTest, APendingPurchaseCarriesAPlatformReceiptAndStaysUntilConfirmed) {
    auto& store = Services::headless<HeadlessPurchases>();
    // Only gold1 gets a price, which is what makes it something the store sells. The unlock
    // product is requested below without one and is missing from the result.
    store.setStorePrice("com.kestrelvale.vantoril.gold1", "$0.99");
    std::vector<Product> fetched;
    std::vector<Order> pending, confirmed;
    PurchaseHandlers handlers;
    handlers.productsFetched = [&](const std::vector<Product>& p) { fetched = p; };
    handlers.pending = [&](const Order& o) { pending.push_back(o); };
    handlers.confirmed = [&](const Order& o) { confirmed.push_back(o); };
    // Results come through these handlers and not through the fetch or purchase call, so they are
    // set before the first request.
    Services::purchases().setHandlers(handlers);

    Services::purchases().fetchProducts(
        {{"com.kestrelvale.vantoril.gold1", true}, {"com.kestrelvale.vantoril.unlock", false}});
    MainThread::drain();
    ASSERT_EQ(fetched.size(), 1u) << "the store returns only what it sells";
    EXPECT_EQ(fetched[0].localizedPrice, "$0.99");

    Services::purchases().purchase("com.kestrelvale.vantoril.gold1");
    MainThread::drain();
    ASSERT_EQ(pending.size(), 1u);
    // The receipt is JSON packed in strings: the outer object holds Payload as text, that text is
    // an object holding "json" as text, and only this last text is the purchase. Hence three
    // parses, one for each layer.
    const auto receipt = nlohmann::json::parse(pending[0].receipt);
    const auto purchase = nlohmann::json::parse(
        nlohmann::json::parse(receipt["Payload"].get<std::string>())["json"].get<std::string>());
    EXPECT_EQ(purchase["productId"], "com.kestrelvale.vantoril.gold1");
    EXPECT_EQ(purchase["orderId"], pending[0].id);
    EXPECT_FALSE(purchase["purchaseToken"].get<std::string>().empty());

    // Only one purchase was made, so the second entry in pending is the same order delivered
    // again. Code that grants goods on pending must expect such repeats.
    store.offerPendingAgain();
    MainThread::drain();
    EXPECT_EQ(pending.size(), 2u) << "an unconfirmed order comes back";
    // Confirming the copy from the first delivery settles the order, even though it was delivered
    // twice: one confirmation arrives and nothing stays unconfirmed.
    Services::purchases().confirm(pending[0]);
    MainThread::drain();
    EXPECT_EQ(confirmed.size(), 1u);
    EXPECT_TRUE(store.unconfirmedOrders().empty());
}

TEST_F(HeadlessServicesTest, AReplacedBannerNeverReportsAndARewardIsEarnedOnlyOnScreen) {
    auto& ads = Services::headless<HeadlessAds>();
    int oldLoaded = 0, newLoaded = 0, rewards = 0, closes = 0;
    // Both loads are requested before any drain, so the second replaces the first while its answer
    // is still outstanding. Only the newer callback may count: 0 for the old one, 1 for the new.
    Services::ads().loadBanner("banner-unit", 1080, {[&] { ++oldLoaded; }, nullptr, nullptr});
    Services::ads().loadBanner("banner-unit", 1080, {[&] { ++newLoaded; }, nullptr, nullptr});
    MainThread::drain();
    EXPECT_EQ(oldLoaded, 0);
    EXPECT_EQ(newLoaded, 1);

    bool loaded = false;
    Services::ads().loadRewarded("rewarded-unit", {[&] { ++closes; }, nullptr, nullptr},
                                 [&](bool ok, const std::string&) { loaded = ok; });
    EXPECT_FALSE(ads.earnReward()) << "nothing on screen yet";
    MainThread::drain();
    ASSERT_TRUE(loaded);
    // The reward callback is handed over with the show call, not with the load. From here on the
    // ad is used up, although it is still on screen and can still earn and close.
    ASSERT_TRUE(Services::ads().showRewarded([&] { ++rewards; }));
    EXPECT_FALSE(Services::ads().rewardedCanShow()) << "an ad shows once";
    EXPECT_TRUE(ads.earnReward());
    EXPECT_TRUE(ads.close(AdKind::Rewarded));
    MainThread::drain();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(HeadlessServicesTest, ADeepLinkOpenedBeforeAnyHandlerWaitsForOne) {
    auto& attribution = Services::headless<HeadlessAttribution>();
    attribution.openLink({"referral", "inviter-profile"});
    // This drain runs while no handler is set. The link must survive it and not be used up by a
    // frame in which nobody listens.
    MainThread::drain();
    std::vector<DeepLink> links;
    Services::attribution().setDeepLinkHandler([&](const DeepLink& l) { links.push_back(l); });
    // Setting the handler does not call it on the spot; the waiting link is delivered with the
    // next drain.
    EXPECT_TRUE(links.empty());
    MainThread::drain();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].kind, "referral");
    EXPECT_EQ(links[0].passthrough, "inviter-profile");
}

TEST_F(HeadlessServicesTest, ANotificationOnAnUnregisteredChannelIsRefused) {
    LogCapture log;
    // An id of 0 means refused. The same request succeeds after registerChannel(), so the channel
    // is the only thing that made the difference, and the error names it.
    EXPECT_EQ(Services::notifications().schedule({"DailyPuzzle", "t", "x", 1}), 0);
    EXPECT_TRUE(log.containsError("DailyPuzzle"));
    Services::notifications().registerChannel({"DailyPuzzle", "Daily Puzzle", "Complete Daily Puzzle"});
    EXPECT_NE(Services::notifications().schedule({"DailyPuzzle", "t", "x", 1}), 0);
    Services::notifications().cancelAll();
    EXPECT_TRUE(Services::headless<HeadlessNotifications>().scheduled().empty());
}

TEST_F(HeadlessServicesTest, AServiceNeverInstalledFallsBackToItsHeadlessOneWithAnError) {
    // Empties the ads slot that SetUp filled, so the next Services::ads() call finds nothing
    // installed and has to supply the headless service itself.
    Services::set<AdsService>(nullptr);
    LogCapture log;
    Services::ads().setAppMuted(true);
    EXPECT_TRUE(log.containsError("ads"));
    // The fallback stays installed: the object returned here is the one that took setAppMuted(),
    // not a fresh one made for each access.
    EXPECT_TRUE(Services::headless<HeadlessAds>().appMuted());
}

// A client that only knows cloud scripts, as older stand-ins do.
class ScriptOnlyBackend : public BackendService {
  public:
    // The only request overridden here. Every other one runs the default in BackendService, which
    // is what the next test is after.
    void runCloudScript(const std::string&, const std::string&, Success, Failure) override {}
};

TEST_F(HeadlessServicesTest, ARequestAClientCannotMakeFailsInALaterFrameInsteadOfHanging) {
    Services::setBackend(std::make_shared<ScriptOnlyBackend>());
    // headless<T>() checks the type of what is installed and throws when the test's double has
    // been replaced by something else.
    EXPECT_THROW(Services::headless<HeadlessBackend>(), std::logic_error);
    LogCapture log;
    std::optional<BackendError> failure;
    // The default deleteUser() logs its name and queues a failure with status 501. A caller
    // waiting for an answer therefore always gets one, and not from inside its own call.
    Services::backend().deleteUser(nullptr, [&](const BackendError& e) { failure = e; });
    EXPECT_FALSE(failure);
    MainThread::drain();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status, 501);
    EXPECT_TRUE(log.containsError("deleteUser"));
}

}  // namespace
