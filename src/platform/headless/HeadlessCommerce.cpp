// Headless stand-ins for the purchase service, the ad service and attribution.
#include "platform/headless/HeadlessCommerce.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/MainThread.h"

namespace engine {

// ---- purchases ----

void HeadlessPurchases::connect(Done done) {
    // Counts each call, including one that will report an error.
    ++connectCount_;
    // The error text is copied when the call is made, so a later setConnectError() doesn't change
    // an answer already on its way. An empty text means success.
    MainThread::post([done = std::move(done), error = connectError_] {
        if (done) done(error.empty(), error);
    });
}

// A known product id has its price replaced in place, which keeps ids unique on the shelf and
// gives fetchProducts() at most one match per catalog entry. Products already fetched are copies
// and keep their old price until the next successful fetch.
void HeadlessPurchases::setStorePrice(const std::string& productId, const std::string& price) {
    for (auto& [id, p] : shelf_)
        if (id == productId) {
            p = price;
            return;
        }
    shelf_.emplace_back(productId, price);
}

void HeadlessPurchases::fetchProducts(const std::vector<ProductDefinition>& catalog) {
    if (!fetchError_.empty()) {
        // The handler is captured now, not looked up when the post runs, so a setHandlers() call
        // in between doesn't redirect this report. The other purchase reports work the same way.
        MainThread::post([done = handlers_.productsFetchFailed, reason = fetchError_] {
            if (done) done(reason);
        });
        // fetched_ stays as it was, so products from an earlier successful fetch can still be
        // bought.
        return;
    }
    std::vector<Product> products;
    // The result follows catalog order, and a catalog entry that is not on the shelf is left out
    // without an error.
    for (const auto& def : catalog)
        for (const auto& [id, price] : shelf_)
            if (id == def.id) products.push_back({def, "gp." + id, price, id});
    // Stored at once, before the report goes out, so purchase() already finds these products in
    // the same frame.
    fetched_ = products;
    MainThread::post([done = handlers_.productsFetched, products] {
        if (done) done(products);
    });
}

void HeadlessPurchases::reportExisting(const PurchaseHandlers& handlers,
                                       const std::vector<Order>& unconfirmed,
                                       const std::vector<Order>& confirmed) {
    // Works on a copy, so a confirm() made before the post runs doesn't change the list being
    // reported.
    std::vector<Order> orders = unconfirmed;
    orders.insert(orders.end(), confirmed.begin(), confirmed.end());
    MainThread::post([done = handlers.existingPurchasesFetched, orders] {
        if (done) done(orders);
    });
}

void HeadlessPurchases::reportPending(const PurchaseHandlers& handlers, const std::vector<Order>& orders) {
    // Each order gets its own post, so an empty list reports nothing, whereas reportExisting()
    // still answers with an empty list.
    for (const auto& order : orders)
        MainThread::post([done = handlers.pending, order] {
            if (done) done(order);
        });
}

void HeadlessPurchases::fetchExistingPurchases() {
    reportExisting(handlers_, unconfirmed_, confirmed_);
}

std::string HeadlessPurchases::platformReceipt(const std::string& productId, const std::string& orderId,
                                               const std::string& token) {
    const nlohmann::json purchase = {{"orderId", orderId},
                                     {"packageName", "com.kestrelvale.vantoril"},
                                     {"productId", productId},
                                     {"purchaseToken", token}};
    // Each inner level is stored as text, not as a nested object, so a reader must parse three
    // times: the receipt, then its "Payload", then the "json" text inside that.
    const nlohmann::json payload = {{"json", purchase.dump()}, {"signature", ""}};
    const nlohmann::json receipt = {
        {"Payload", payload.dump()}, {"Store", "GooglePlay"}, {"TransactionID", orderId}};
    return receipt.dump();
}

void HeadlessPurchases::purchase(const std::string& productId) {
    // Recorded before the product lookup, so the list of started purchases also holds those
    // refused as unavailable.
    started_.push_back(productId);
    const auto product = std::find_if(fetched_.begin(), fetched_.end(),
                                      [&](const Product& p) { return p.definition.id == productId; });
    Order order;
    order.cart.push_back({productId, product == fetched_.end() ? "" : product->storeSpecificId, 1});
    // Only a fetched product can be bought; being on the shelf is not enough. This exit comes
    // before the outcome queue and the order counter are touched, so a scripted outcome waits for
    // the next purchase that gets past this point, and the refused order is given no id.
    if (product == fetched_.end()) {
        MainThread::post([done = handlers_.failed, order] {
            if (done) done(order, "ProductUnavailable");
        });
        return;
    }
    // With nothing queued, the default outcome applies and the purchase ends as Pending.
    Outcome outcome;
    if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.pop_front();
    }
    char id[32];
    // The counter goes up before use and is shared by all outcomes, which keeps ids distinct for
    // confirm(). The first order is "GPA.3300-0001"; if it is pending, its token is "token-1",
    // without the padding.
    std::snprintf(id, sizeof id, "GPA.3300-%04d", ++orderCounter_);
    order.id = id;
    switch (outcome.kind) {
        case Outcome::Kind::Pending:
            order.receipt = platformReceipt(productId, order.id, "token-" + std::to_string(orderCounter_));
            // Stored before the report is posted, so the pending handler can call confirm()
            // straight away. Failed and deferred orders are not stored, and confirming one of them
            // ends in "Unknown order".
            unconfirmed_.push_back(order);
            MainThread::post([done = handlers_.pending, order] {
                if (done) done(order);
            });
            break;
        case Outcome::Kind::Failed:
            MainThread::post([done = handlers_.failed, order, reason = outcome.failureReason] {
                if (done) done(order, reason);
            });
            break;
        case Outcome::Kind::Deferred:
            MainThread::post([done = handlers_.deferred, order] {
                if (done) done(order);
            });
            break;
    }
}

void HeadlessPurchases::confirm(const Order& order) {
    // Orders are matched by id alone; the rest of the caller's order is not compared. Confirming
    // the same order twice fails the second time, because the first call moved it out of
    // unconfirmed_.
    const auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                                 [&](const Order& o) { return o.id == order.id; });
    if (it == unconfirmed_.end()) {
        MainThread::post([done = handlers_.confirmationFailed, order] {
            if (done) done(order, "Unknown order");
        });
        return;
    }
    // Copy first, then erase: erasing invalidates the iterator. The stored order is the one kept,
    // while the report carries the order the caller passed in.
    confirmed_.push_back(*it);
    unconfirmed_.erase(it);
    MainThread::post([done = handlers_.confirmed, order] {
        if (done) done(order);
    });
}

void HeadlessPurchases::restore(Done done) {
    ++restoreCount_;
    // The answer tells only whether the restore worked. It carries no orders; those come through
    // fetchExistingPurchases().
    MainThread::post([done = std::move(done), error = restoreError_] {
        if (done) done(error.empty(), error);
    });
}

void HeadlessPurchases::offerPendingAgain() {
    reportPending(handlers_, unconfirmed_);
}

// ---- ads ----

void HeadlessAds::initialize(std::function<void()> done) {
    // The post shares ownership of the state, so it can still run after this object is gone.
    // initialized() stays false until then, and is already true when `done` is called.
    MainThread::post([state = state_, done = std::move(done)] {
        state->initialized = true;
        if (done) done();
    });
}

void HeadlessAds::queueLoadFailure(AdKind kind, std::string error) {
    failures_.emplace_back(kind, std::move(error));
}

std::optional<std::string> HeadlessAds::takeFailure(AdKind kind) {
    // Takes the oldest failure of the given kind and leaves the others in order. With Rewarded
    // "a", Banner "b" and Rewarded "c" queued, a banner load takes "b" and the next rewarded load
    // takes "a".
    const auto it =
        std::find_if(failures_.begin(), failures_.end(), [&](const auto& f) { return f.first == kind; });
    if (it == failures_.end()) return std::nullopt;
    std::string error = it->second;
    failures_.erase(it);
    return error;
}

void HeadlessAds::loadBanner(const std::string& unitId, int width, BannerHandlers handlers) {
    loads_.push_back({AdKind::Banner, unitId});
    Banner banner;
    banner.exists = true;
    banner.width = width;
    // The counter is shared by all ads and never goes back, so each load gets a new number,
    // starting at 1. A destroyed ad falls back to generation 0, which no load ever has.
    banner.generation = ++state_->generations;
    banner.handlers = std::move(handlers);
    state_->banner = std::move(banner);
    // The queued failure is taken when the load is requested, so it is used up even if this banner
    // is replaced before the post runs.
    MainThread::post(
        [state = state_, generation = state_->banner.generation, failure = takeFailure(AdKind::Banner)] {
            Banner& b = state->banner;
            if (b.generation != generation) return;  // replaced or destroyed meanwhile
            if (failure) {
                // The handler is copied out first because it may destroy or reload the banner,
                // which would otherwise destroy the function while it is running. After a failure
                // the banner still exists but is not loaded.
                auto done = b.handlers.loadFailed;
                if (done) done(*failure);
                return;
            }
            b.loaded = true;
            b.shown = true;  // a loaded banner appears unless hidden
            auto done = b.handlers.loaded;
            if (done) done();
        });
}

// Gives null for a banner, which has no full-screen slot; close() and failToShow() rely on that to
// return false.
HeadlessAds::FullScreen* HeadlessAds::fullScreen(AdKind kind) {
    if (kind == AdKind::Interstitial) return &state_->interstitial;
    if (kind == AdKind::Rewarded) return &state_->rewarded;
    return nullptr;
}

void HeadlessAds::loadFullScreen(AdKind kind, const std::string& unitId, FullScreenHandlers handlers,
                                 Loaded done) {
    loads_.push_back({kind, unitId});
    FullScreen* ad = fullScreen(kind);
    *ad = {};
    // The slot was just emptied, so an ad loaded earlier can no longer be shown, whether or not
    // the new load succeeds.
    ad->generation = ++state_->generations;
    MainThread::post([state = state_, kind, generation = ad->generation, failure = takeFailure(kind),
                      handlers = std::move(handlers), done = std::move(done)] {
        FullScreen& ad = kind == AdKind::Interstitial ? state->interstitial : state->rewarded;
        // A load that was overtaken ends silently: its `done` is not called with either result.
        if (ad.generation != generation) return;  // replaced or destroyed meanwhile
        if (failure) {
            if (done) done(false, *failure);
            return;
        }
        ad.loaded = true;
        // The handlers are attached before `done` runs, so `done` may show the ad at once.
        ad.handlers = handlers;
        if (done) done(true, "");
    });
}

void HeadlessAds::loadInterstitial(const std::string& unitId, FullScreenHandlers handlers, Loaded done) {
    loadFullScreen(AdKind::Interstitial, unitId, std::move(handlers), std::move(done));
}

void HeadlessAds::loadRewarded(const std::string& unitId, FullScreenHandlers handlers, Loaded done) {
    loadFullScreen(AdKind::Rewarded, unitId, std::move(handlers), std::move(done));
}

bool HeadlessAds::showInterstitial() {
    if (!interstitialCanShow()) return false;
    state_->interstitial.loaded = false;  // an ad shows once
    state_->interstitial.onScreen = true;
    return true;
}

bool HeadlessAds::showRewarded(std::function<void()> onReward) {
    if (!rewardedCanShow()) return false;
    state_->rewarded.loaded = false;
    state_->rewarded.onScreen = true;
    // Kept in the slot until earnReward() posts it; showing the ad grants nothing by itself.
    state_->rewarded.onReward = std::move(onReward);
    return true;
}

bool HeadlessAds::onScreen(AdKind kind) const {
    if (kind == AdKind::Banner) return state_->banner.shown;
    return kind == AdKind::Interstitial ? state_->interstitial.onScreen : state_->rewarded.onScreen;
}

bool HeadlessAds::close(AdKind kind) {
    FullScreen* ad = fullScreen(kind);
    if (!ad || !ad->onScreen) return false;
    // A second close() returns false. The ad was marked as not loaded when it was shown, so
    // another load is needed before the next show.
    ad->onScreen = false;
    MainThread::post([done = ad->handlers.closed] {
        if (done) done();
    });
    return true;
}

bool HeadlessAds::failToShow(AdKind kind, const std::string& error) {
    FullScreen* ad = fullScreen(kind);
    if (!ad || !ad->onScreen) return false;
    ad->onScreen = false;
    MainThread::post([done = ad->handlers.failedToShow, error] {
        if (done) done(error);
    });
    return true;
}

bool HeadlessAds::earnReward() {
    // The ad must still be on screen, so a test has to call this before close().
    if (!state_->rewarded.onScreen) return false;
    MainThread::post([done = state_->rewarded.onReward] {
        if (done) done();
    });
    return true;
}

bool HeadlessAds::pay(AdKind kind, const AdValue& value) {
    std::function<void(const AdValue&)> paid;
    if (kind == AdKind::Banner) {
        // A banner can pay as soon as it is loaded, even while hidden; a full-screen ad must be on
        // screen.
        if (!state_->banner.loaded) return false;
        paid = state_->banner.handlers.paid;
    } else {
        FullScreen* ad = fullScreen(kind);
        if (!ad->onScreen) return false;
        paid = ad->handlers.paid;
    }
    MainThread::post([paid, value] {
        if (paid) paid(value);
    });
    return true;
}

// ---- attribution ----

void HeadlessAttribution::setDeepLinkHandler(std::function<void(const DeepLink&)> handler) {
    *handler_ = std::move(handler);
    // An empty handler unregisters the current one, and links opened from then on wait again.
    if (!*handler_) return;
    // The waiting links are taken out of the member before being sent, so each goes out once, in
    // the order it was opened.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& link : waiting) openLink(std::move(link));
}

void HeadlessAttribution::openLink(DeepLink link) {
    if (!*handler_) {
        waiting_.push_back(std::move(link));
        return;
    }
    // Shares the handler slot instead of copying the function, so the link goes to whichever
    // handler is registered when the post runs, unlike the purchase reports.
    MainThread::post([handler = handler_, link = std::move(link)] {
        if (*handler) (*handler)(link);
    });
}

void HeadlessAttribution::shortenLink(const std::string& longLink, HttpClient::Done done) {
    // Recorded before the reply is built, so the default counter starts at 1. Scripted replies
    // count too: after one of them, the first default link ends in "/s/2".
    shortened_.push_back(longLink);
    HttpResponse reply;
    if (!shortenReplies_.empty()) {
        reply = std::move(shortenReplies_.front());
        shortenReplies_.pop_front();
    } else {
        reply.status = 200;
        reply.body =
            nlohmann::json{{"short_link", "https://vantoril.link/s/" + std::to_string(shortened_.size())}}
                .dump();
    }
    MainThread::post([done = std::move(done), reply] {
        if (done) done(reply);
    });
}

}  // namespace engine
