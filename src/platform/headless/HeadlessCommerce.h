// Headless stand-ins for the purchase service, the ad service and attribution.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Ads.h"
#include "platform/services/Attribution.h"
#include "platform/services/Purchases.h"

namespace engine {

// A pretend store: it sells the products a test puts on its shelf and ends purchases as scripted.
// Every report reaches the game on the main thread in a later frame.
class HeadlessPurchases : public PurchasesService {
  public:
    using Service = PurchasesService;
    // How the next purchase ends; a pending order carries a receipt of the platform store's form.
    struct Outcome {
        enum class Kind { Pending, Failed, Deferred };
        Kind kind = Kind::Pending;
        std::string failureReason = "UserCancelled";
    };

    void setHandlers(PurchaseHandlers handlers) override { handlers_ = std::move(handlers); }
    void connect(Done done) override;
    void fetchProducts(const std::vector<ProductDefinition>& catalog) override;
    std::vector<Product> fetchedProducts() const override { return fetched_; }
    void fetchExistingPurchases() override;
    void purchase(const std::string& productId) override;
    void confirm(const Order& order) override;
    void restore(Done done) override;

    // The shelf: product id → localised price text. Fetches return the catalog entries found here.
    void setStorePrice(const std::string& productId, const std::string& price);
    void setConnectError(std::string error) { connectError_ = std::move(error); }
    void setFetchError(std::string reason) { fetchError_ = std::move(reason); }
    void setRestoreError(std::string error) { restoreError_ = std::move(error); }
    void queueOutcome(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }
    // Reports every unconfirmed order as pending again, as the store does at a later start.
    void offerPendingAgain();

    int connectCount() const { return connectCount_; }
    const std::vector<std::string>& purchasesStarted() const { return started_; }
    const std::vector<Order>& unconfirmedOrders() const { return unconfirmed_; }
    const std::vector<Order>& confirmedOrders() const { return confirmed_; }
    int restoreCount() const { return restoreCount_; }

    // The receipt text the platform store gives for a purchase: {"Payload": {"json": {...}},
    // "TransactionID"}.
    static std::string platformReceipt(const std::string& productId, const std::string& orderId,
                                       const std::string& token);
    // What a store answers, in a later frame: the existing orders (unconfirmed first), or each of
    // `orders` reported as pending.
    static void reportExisting(const PurchaseHandlers& handlers, const std::vector<Order>& unconfirmed,
                               const std::vector<Order>& confirmed);
    static void reportPending(const PurchaseHandlers& handlers, const std::vector<Order>& orders);

  private:
    PurchaseHandlers handlers_;
    std::vector<std::pair<std::string, std::string>> shelf_;
    std::vector<Product> fetched_;
    std::string connectError_, fetchError_, restoreError_;
    std::deque<Outcome> outcomes_;
    std::vector<std::string> started_;
    std::vector<Order> unconfirmed_, confirmed_;
    int connectCount_ = 0;
    int restoreCount_ = 0;
    int orderCounter_ = 0;
};

// Pretend ads: loads succeed one frame later unless a failure is queued; a test closes, rewards and
// pays for what is on screen.
class HeadlessAds : public AdsService {
  public:
    using Service = AdsService;
    struct Load {
        AdKind kind;
        std::string unitId;
    };

    void initialize(std::function<void()> done) override;
    void setDefaultRequestConfiguration() override { ++configurationResets_; }
    void loadBanner(const std::string& unitId, int width, BannerHandlers handlers) override;
    void showBanner() override {
        if (state_->banner.exists) state_->banner.shown = true;
    }
    void hideBanner() override { state_->banner.shown = false; }
    void destroyBanner() override { state_->banner = {}; }
    bool hasBanner() const override { return state_->banner.exists; }
    void loadInterstitial(const std::string& unitId, FullScreenHandlers handlers, Loaded done) override;
    bool interstitialCanShow() const override { return state_->interstitial.loaded && !refuseToShow_; }
    bool showInterstitial() override;
    void destroyInterstitial() override { state_->interstitial = {}; }
    void loadRewarded(const std::string& unitId, FullScreenHandlers handlers, Loaded done) override;
    bool rewardedCanShow() const override { return state_->rewarded.loaded && !refuseToShow_; }
    bool showRewarded(std::function<void()> onReward) override;
    void destroyRewarded() override { state_->rewarded = {}; }
    void setAppMuted(bool muted) override { appMuted_ = muted; }
    void setMediationMuted(bool muted) override { mediationMuted_ = muted; }

    // The next load of that kind fails with this error.
    void queueLoadFailure(AdKind kind, std::string error);
    // Loaded ads claim they cannot be shown.
    void setRefuseToShow(bool refuse) { refuseToShow_ = refuse; }
    // The full-screen ad on screen closes, fails to show, earns its reward or reports a paid impression.
    bool close(AdKind kind);
    bool failToShow(AdKind kind, const std::string& error);
    bool earnReward();
    bool pay(AdKind kind, const AdValue& value);

    bool initialized() const { return state_->initialized; }
    const std::vector<Load>& loads() const { return loads_; }
    bool bannerShown() const { return state_->banner.shown; }
    int bannerWidth() const { return state_->banner.width; }
    bool onScreen(AdKind kind) const;
    bool appMuted() const { return appMuted_; }
    bool mediationMuted() const { return mediationMuted_; }
    int configurationResets() const { return configurationResets_; }

  private:
    struct Banner {
        bool exists = false, loaded = false, shown = false;
        int width = 0;
        int generation = 0;
        BannerHandlers handlers;
    };
    struct FullScreen {
        bool loaded = false, onScreen = false;
        int generation = 0;
        FullScreenHandlers handlers;
        std::function<void()> onReward;
    };
    struct State {
        bool initialized = false;
        Banner banner;
        FullScreen interstitial, rewarded;
        int generations = 0;
    };
    FullScreen* fullScreen(AdKind kind);
    void loadFullScreen(AdKind kind, const std::string& unitId, FullScreenHandlers handlers, Loaded done);
    std::optional<std::string> takeFailure(AdKind kind);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::pair<AdKind, std::string>> failures_;
    std::vector<Load> loads_;
    bool refuseToShow_ = false;
    bool appMuted_ = false, mediationMuted_ = false;
    int configurationResets_ = 0;
};

// Records what the game tells the attribution service and delivers deep links a test opens.
class HeadlessAttribution : public AttributionService {
  public:
    using Service = AttributionService;
    struct Revenue {
        std::string network, currencyCode;
        float value = 0;
    };

    void setCustomUserId(const std::string& id) override { customUserIds_.push_back(id); }
    void start() override { ++starts_; }
    void setDeepLinkHandler(std::function<void(const DeepLink&)> handler) override;
    void reportPurchase(const AttributionPurchase& purchase) override { purchases_.push_back(purchase); }
    void reportMilestone(const std::string& name) override { milestones_.push_back(name); }
    void reportAdRevenue(const std::string& network, const std::string& currencyCode, float value) override {
        revenue_.push_back({network, currencyCode, value});
    }
    void shortenLink(const std::string& longLink, HttpClient::Done done) override;

    // The player opens the game through a link; it waits for a handler when none is registered.
    void openLink(DeepLink link);
    // The shortening endpoint's next answers (default: 200 with a "short_link" built from a counter).
    void queueShortenReply(HttpResponse reply) { shortenReplies_.push_back(std::move(reply)); }

    const std::vector<std::string>& customUserIds() const { return customUserIds_; }
    std::string customUserId() const { return customUserIds_.empty() ? "" : customUserIds_.back(); }
    int starts() const { return starts_; }
    const std::vector<AttributionPurchase>& purchases() const { return purchases_; }
    const std::vector<std::string>& milestones() const { return milestones_; }
    const std::vector<Revenue>& revenue() const { return revenue_; }
    const std::vector<std::string>& shortenedLinks() const { return shortened_; }

  private:
    std::shared_ptr<std::function<void(const DeepLink&)>> handler_ =
        std::make_shared<std::function<void(const DeepLink&)>>();
    std::vector<DeepLink> waiting_;
    std::vector<std::string> customUserIds_;
    int starts_ = 0;
    std::vector<AttributionPurchase> purchases_;
    std::vector<std::string> milestones_;
    std::vector<Revenue> revenue_;
    std::vector<std::string> shortened_;
    std::deque<HttpResponse> shortenReplies_;
};

}  // namespace engine
