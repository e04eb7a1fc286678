// The attribution and deep-link service: user id, start, deep links, purchase/milestone/revenue reports,
// short links.
#pragma once

#include <functional>
#include <string>

#include "platform/services/HttpClient.h"

namespace engine {

// A link the player opened the game through: its kind ("referral", "promo", ...) and passthrough value.
struct DeepLink {
    std::string kind;
    std::string passthrough;
};

struct AttributionPurchase {
    std::string productId;
    std::string orderId;
    std::string receipt;
};

class AttributionService {
  public:
    virtual ~AttributionService() = default;

    virtual void setCustomUserId(const std::string& id) = 0;
    virtual void start() = 0;
    // Links are handed over on the main thread; a link that arrived before a handler waits for one.
    virtual void setDeepLinkHandler(std::function<void(const DeepLink&)> handler) = 0;

    virtual void reportPurchase(const AttributionPurchase& purchase) = 0;
    virtual void reportMilestone(const std::string& name) = 0;
    virtual void reportAdRevenue(const std::string& network, const std::string& currencyCode,
                                 float value) = 0;

    // Asks the service's link-shortening endpoint for a short form of `longLink`; the reply's JSON body
    // carries it under "short_link". `done` runs on the main thread in a later frame.
    virtual void shortenLink(const std::string& longLink, HttpClient::Done done) = 0;
};

}  // namespace engine
