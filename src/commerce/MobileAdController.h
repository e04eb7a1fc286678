// The ad requests of the main scene: bottom banner, interstitial and rewarded ad over the ads service.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

class MobileAdController : public engine::Behaviour<MobileAdController> {
  public:
    const char* typeName() const override { return "MobileAdController"; }

    // Result of a banner load.
    using BannerLoadSuccess = engine::Event<bool>;
    static inline BannerLoadSuccess ADBannerLoadSuccess;

    // Each request does nothing offline, before the ads are initialised or without consent.
    virtual void RequestBanner();
    virtual void RequestInterstitial();
    virtual void RequestRewardAd();
    virtual bool RewardedAdIsLoaded() const;
    virtual void HideBannerAd();
    // Ads play silent while both music and effect sounds are off.
    virtual void setAppMute();

  private:
    static bool mayRequest();
};
