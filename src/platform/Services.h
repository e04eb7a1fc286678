// The registry of outside services, filled by the program at start and by tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/services/Ads.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/Attribution.h"
#include "platform/services/Backend.h"
#include "platform/services/Consent.h"
#include "platform/services/CrashReport.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/HttpClient.h"
#include "platform/services/Lightning.h"
#include "platform/services/Notifications.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/Purchases.h"
#include "platform/services/Reachability.h"
#include "platform/services/Review.h"
#include "platform/services/Social.h"
#include "platform/services/UrlOpener.h"

namespace engine {

class Services {
  public:
    static AnalyticsService& analytics() { return get<AnalyticsService>(); }
    static void setAnalytics(std::shared_ptr<AnalyticsService> s) { set(std::move(s)); }
    static BackendService& backend() { return get<BackendService>(); }
    static void setBackend(std::shared_ptr<BackendService> s) { set(std::move(s)); }
    static PurchasesService& purchases() { return get<PurchasesService>(); }
    static AdsService& ads() { return get<AdsService>(); }
    static ConsentService& consent() { return get<ConsentService>(); }
    static AttributionService& attribution() { return get<AttributionService>(); }
    static GoogleSignInService& googleSignIn() { return get<GoogleSignInService>(); }
    static AppleSignInService& appleSignIn() { return get<AppleSignInService>(); }
    static SocialService& social() { return get<SocialService>(); }
    static ReachabilityService& reachability() { return get<ReachabilityService>(); }
    static ReviewService& review() { return get<ReviewService>(); }
    static NotificationService& notifications() { return get<NotificationService>(); }
    static LightningService& lightning() { return get<LightningService>(); }
    static CrashReportService& crashReport() { return get<CrashReportService>(); }
    static UrlOpener& urlOpener() { return get<UrlOpener>(); }
    static HttpClient& http() { return get<HttpClient>(); }
    static void setHttp(std::shared_ptr<HttpClient> s) { set(std::move(s)); }
    static OnlineServices& onlineServices() { return get<OnlineServices>(); }

    // Puts the headless implementation of every service in place.
    static void installHeadless();
    // What a desktop run uses: the headless services, but real web requests.
    static void installDesktop();

    // Any service by its interface. One that the program never installed is replaced by its headless
    // stand-in (with an error in the log) rather than failing the caller.
    template <class Service>
    static Service& get() {
        auto& s = slot<Service>();
        if (!s) installMissing();
        if (!s) throw std::logic_error("Not an outside service of the registry");
        return *s;
    }
    template <class Service>
    static void set(std::shared_ptr<Service> s) {
        slot<Service>() = std::move(s);
    }

    // The installed headless stand-in of a service, for tests: Services::headless<HeadlessAds>().
    template <class Headless>
    static Headless& headless() {
        auto* h = dynamic_cast<Headless*>(&get<typename Headless::Service>());
        if (!h) throw std::logic_error("The installed service is not the headless stand-in asked for");
        return *h;
    }

  private:
    template <class Service>
    static std::shared_ptr<Service>& slot() {
        static std::shared_ptr<Service> s;
        return s;
    }
    static void installMissing();
    // Puts each service's headless stand-in in place: in every slot, or only in the empty ones.
    static void installStandIns(bool onlyMissing);
};

}  // namespace engine
