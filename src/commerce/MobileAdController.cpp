// Banner, interstitial and rewarded-ad requests; the results land in the game model's ad flags.
#include "commerce/MobileAdController.h"

#include "model/GameModel.h"
#include "platform/Services.h"

namespace {
// Requests ads from the ads service and records the outcome. Interstitial and rewarded results
// become GameModel flags that other code polls, while a banner result is raised through
// ADBannerLoadSuccess. Loads are asynchronous, so the request methods return before their outcome
// is known.
constexpr const char* kBannerUnit = "banner";
constexpr const char* kInterstitialUnit = "interstitial";
constexpr const char* kRewardedUnit = "rewarded";
constexpr int kBannerWidth = 320;
}  // namespace

// Gate for banners and interstitials; RequestRewardAd tests the network and adsInit itself and
// does not consult canShowAds.
bool MobileAdController::mayRequest() {
    return GameModel::hasNetworkConnection() && GameModel::adsInit && GameModel::canShowAds;
}

void MobileAdController::RequestBanner() {
    if (!mayRequest()) return;
    auto& ads = engine::Services::ads();
    // The old banner goes first, so a repeated request replaces it instead of adding a second one.
    ads.destroyBanner();
    engine::BannerHandlers h;
    h.loaded = [] { ADBannerLoadSuccess.raise(true); };
    h.loadFailed = [](const std::string&) { ADBannerLoadSuccess.raise(false); };
    ads.loadBanner(kBannerUnit, kBannerWidth, std::move(h));
}

void MobileAdController::RequestInterstitial() {
    if (!mayRequest()) return;
    engine::FullScreenHandlers h;
    h.closed = [] { GameModel::interstitialAdClosed = true; };
    engine::Services::ads().loadInterstitial(kInterstitialUnit, std::move(h),
                                             [](bool ok, const std::string&) {
                                                 // A failed load lets the events loop pace a new request.
                                                 if (!ok) GameModel::interstitialAdLoaded = false;
                                             });
}

void MobileAdController::RequestRewardAd() {
    auto& ads = engine::Services::ads();
    ads.destroyRewarded();
    if (!GameModel::hasNetworkConnection() || !GameModel::adsInit) {
        // With no load started, no callback will come to reset these flags, so they are cleared
        // here; otherwise rewardAdLoading could stay set.
        GameModel::rewardAdLoading = false;
        GameModel::rewardAdLoaded = false;
        return;
    }
    engine::FullScreenHandlers h;
    h.failedToShow = [](const std::string&) { GameModel::rewardAdFailed = true; };
    ads.loadRewarded(kRewardedUnit, std::move(h), [](bool ok, const std::string&) {
        GameModel::rewardAdLoading = false;
        // Loading ends on success and failure alike; only rewardAdLoaded tells the two apart.
        GameModel::rewardAdLoaded = ok;
    });
}

bool MobileAdController::RewardedAdIsLoaded() const {
    return engine::Services::ads().rewardedCanShow();
}

void MobileAdController::HideBannerAd() {
    auto& ads = engine::Services::ads();
    if (ads.hasBanner()) ads.hideBanner();
}

void MobileAdController::setAppMute() {
    const Prefs* p = GameModel::gamePrefs.get();
    // Both settings must be 0: music off with effects on leaves ads audible, and so do missing
    // prefs.
    const bool muted = p && p->musOn == 0 && p->sfxOn == 0;
    auto& ads = engine::Services::ads();
    ads.setAppMuted(muted);
    ads.setMediationMuted(muted);
}
