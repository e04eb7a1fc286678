// The advertising service: start, bottom banner, interstitial and rewarded ads, paid impressions, mute.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

enum class AdKind { Banner, Interstitial, Rewarded };

// What an impression earned, as the ad network reports it.
struct AdValue {
    std::string currencyCode;
    int64_t valueMicros = 0;
};

struct BannerHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> loadFailed;
    std::function<void(const AdValue&)> paid;
};

// Events of a full-screen ad after it loaded.
struct FullScreenHandlers {
    std::function<void()> closed;
    std::function<void(const std::string& error)> failedToShow;
    std::function<void(const AdValue&)> paid;
};

class AdsService {
  public:
    using Loaded = std::function<void(bool ok, const std::string& error)>;
    virtual ~AdsService() = default;

    virtual void initialize(std::function<void()> done) = 0;
    // Sets the default (empty) request configuration.
    virtual void setDefaultRequestConfiguration() = 0;

    // Replaces any banner by an adaptive banner anchored at the bottom, `width` pixels wide, and loads it.
    virtual void loadBanner(const std::string& unitId, int width, BannerHandlers handlers) = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;
    virtual bool hasBanner() const = 0;

    // Each load replaces the previous ad of its kind.
    virtual void loadInterstitial(const std::string& unitId, FullScreenHandlers handlers, Loaded done) = 0;
    virtual bool interstitialCanShow() const = 0;
    // False when there is nothing that can be shown.
    virtual bool showInterstitial() = 0;
    virtual void destroyInterstitial() = 0;

    virtual void loadRewarded(const std::string& unitId, FullScreenHandlers handlers, Loaded done) = 0;
    virtual bool rewardedCanShow() const = 0;
    // `onReward` runs once the player has earned the reward.
    virtual bool showRewarded(std::function<void()> onReward) = 0;
    virtual void destroyRewarded() = 0;

    // The sound of ads themselves, and the same for the mediation layer.
    virtual void setAppMuted(bool muted) = 0;
    virtual void setMediationMuted(bool muted) = 0;
};

}  // namespace engine
