// Receipt verification: the request for a pending order and its two replies. The backend credits gold
// and mosaic tokens itself; the game grants items and the ad removal from the reply, saves them, and
// only then lets the order be confirmed with the store.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "commerce/IAPManager.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"

namespace {

using Json = nlohmann::json;
constexpr const char* kAlreadyProcessed = "Item already processed";
constexpr int32_t kReceiptRefused = 100;

// The balance shown: the backend's, with the moves it has not accepted yet laid over it.
int32_t withWaitingMoves(int64_t balance, int32_t Scores::*earned, int32_t Scores::*spent) {
    const GameScores* g = GameModel::gameScores.get();
    if (!g) return static_cast<int32_t>(balance);
    const int64_t v = balance + g->diff.*earned + g->offline.*earned - g->diff.*spent - g->offline.*spent;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::optional<int64_t> balanceOf(const Json& currency, const char* code) {
    const auto c = currency.find(code);
    if (c == currency.end() || !c->is_object()) return std::nullopt;
    const auto b = c->find("balance");
    if (b == c->end() || !b->is_number_integer()) return std::nullopt;
    return b->get<int64_t>();
}

// Orders whose items the game owes, by purchase token: an entry is written before the receipt first
// goes to the backend and settled once the items are saved (or the receipt refused), so a stop in
// between (the backend has credited the order, its reply was never handled) leaves the items to be
// granted when the backend answers "already processed" at the next start. Settled entries stay, so an
// order offered again before its confirmation reached the store is not owed a second time.
constexpr const char* kOwedFile = "purchase-grants.json";
constexpr size_t kSettledKept = 100;

Json owedOrders() {
    const auto text = engine::DataFolder::read(kOwedFile);
    if (!text) return Json::array();
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        engine::Log::error("Owed purchase items unreadable; nothing is owed");
        return Json::array();
    }
    return j;
}

Json* owedEntry(Json& owed, const std::string& token) {
    for (Json& e : owed)
        if (e.is_object() && e.value("token", std::string()) == token) return &e;
    return nullptr;
}

void saveOwedOrders(Json& owed) {
    // The oldest settled entries go first once there are many; owed ones always stay.
    size_t settled = 0;
    for (const Json& e : owed) settled += e.value("settled", false) ? 1 : 0;
    for (auto it = owed.begin(); settled > kSettledKept && it != owed.end();) {
        if (it->value("settled", false)) {
            it = owed.erase(it);
            --settled;
        } else {
            ++it;
        }
    }
    if (!engine::DataFolder::write(kOwedFile, owed.dump()))
        engine::Log::error("Owed purchase items could not be saved");
}

// The product whose items the game still owes for this token, if any.
std::optional<std::string> owedProduct(const std::string& token) {
    Json owed = owedOrders();
    const Json* e = token.empty() ? nullptr : owedEntry(owed, token);
    if (!e || e->value("settled", false)) return std::nullopt;
    return e->value("product", std::string());
}

// Owes an order's items from its first sending on; an order seen before keeps its entry.
void oweItems(const std::string& token, const std::string& productId) {
    Json owed = owedOrders();
    if (token.empty() || owedEntry(owed, token)) return;
    owed.push_back({{"token", token}, {"product", productId}, {"settled", false}});
    saveOwedOrders(owed);
}

void settleItems(const std::string& token) {
    Json owed = owedOrders();
    Json* e = token.empty() ? nullptr : owedEntry(owed, token);
    if (!e || e->value("settled", false)) return;
    (*e)["settled"] = true;
    saveOwedOrders(owed);
}

// The purchase token of an order, read from its receipt ("Payload" holds the store's receipt).
std::string tokenOf(const engine::Order& order) {
    const Json r = Json::parse(order.receipt, nullptr, false);
    if (r.is_discarded() || !r.is_object()) return {};
    const auto payload = r.find("Payload");
    if (payload == r.end() || !payload->is_string()) return {};
    const auto purchase = GameCore::readStoreReceipt(payload->get<std::string>(), nullptr);
    return purchase ? purchase->purchaseToken : std::string();
}

void sendPurchaseEvent(bool unlock) {
    if (!GameModel::analyticsReady) return;
    const Prefs* p = GameModel::gamePrefs.get();
    const int32_t played = GameModel::gameScores ? GameModel::gameScores->local.tgp : 0;
    int32_t archetype = p ? p->archT : -1;
    if (archetype == -1 && p)
        archetype = GameModel::calcArchetype(static_cast<float>(p->dW), static_cast<float>(p->dH));
    engine::Services::analytics().logEvent(
        unlock ? "purchase_unlock" : "purchase_consumable",
        {{"plevel", std::to_string(played / 10)}, {"archetype", GameModel::archetypeName(archetype)}});
}

// Puts a consumable's items into the player record (saved by the caller) and queues its announcement.
void grantItems(const std::string& id, std::vector<std::function<void()>>& after) {
    const IAPManager::CatalogEntry* e = IAPManager::catalogEntry(id);
    if (e)
        for (const auto& [item, quant] : e->items) GameModel::awardItem(item, quant);
    const int32_t code = e ? e->consumableCode : 0;
    after.push_back([code] { GameCore::GCConsumablePurchased.raise(code); });
}

}  // namespace

std::optional<GameCore::StoreReceipt> GameCore::readStoreReceipt(const std::string& payload,
                                                                 std::string* problem) {
    const auto fail = [problem](const std::string& why) -> std::optional<StoreReceipt> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    const Json outer = Json::parse(payload, nullptr, false);
    if (outer.is_discarded() || !outer.is_object()) return fail("The receipt payload is not JSON");
    const auto json = outer.find("json");
    if (json == outer.end() || !json->is_string()) return fail("The receipt payload has no purchase");
    const Json purchase = Json::parse(json->get<std::string>(), nullptr, false);
    if (purchase.is_discarded() || !purchase.is_object()) return fail("The purchase is not JSON");
    StoreReceipt r;
    for (auto [key, into] : {std::pair{"productId", &r.productId}, std::pair{"orderId", &r.orderId},
                             std::pair{"purchaseToken", &r.purchaseToken}}) {
        const auto v = purchase.find(key);
        if (v == purchase.end() || !v->is_string() || v->get<std::string>().empty())
            return fail(std::string("The purchase has no ") + key);
        *into = v->get<std::string>();
    }
    return r;
}

void GameCore::processStorePurchaseReceipt(const std::string& productID, const std::string& receipt,
                                           const std::string& /*transactionID*/, const engine::Order& order) {
    std::string problem;
    const auto purchase = readStoreReceipt(receipt, &problem);
    if (!purchase) {
        engine::Log::error("Invalid receipt, not unlocking content. " + problem);
        return;
    }
    if (const IAPManager::CatalogEntry* e = IAPManager::catalogEntry(productID); e && !e->items.empty())
        oweItems(purchase->purchaseToken, productID);
    nlohmann::ordered_json request;
    request["productId"] = purchase->productId;
    request["orderId"] = purchase->orderId;
    request["token"] = purchase->purchaseToken;
    request["developerPayload"] = "";
    engine::Services::backend().verifyPurchase(
        "googlePlay", request.dump(),
        [productID, order](const std::string& reply) { verifyPurchaseSuccess(productID, order, reply); },
        [order](const engine::BackendError& e) { verifyPurchaseFailed(order, e); });
    engine::Log::info("GameCore - Waiting for verify purchase");
}

void GameCore::processFakeStorePurchase(const std::string& pID) {
    engine::Log::info("GameCore - test-store receipt for " + pID);
    if (GameModel::rnd.range(0, 2) == 1) {
        GCPurchaseFailed.raise("Fake puchase random failure");
        return;
    }
    GameModel::inPurchase = 0;
}

void GameCore::verifyPurchaseSuccess(const std::string& productID, const engine::Order& order,
                                     const std::string& reply) {
    const uint32_t now = GameModel::timestamp();
    if (GameModel::hasNetworkConnection()) GameModel::lastAuthenticate = now;
    Prefs* p = GameModel::gamePrefs.get();
    if (p) p->lpt = now;
    GameModel::setAdParams();

    const Json j = Json::parse(reply, nullptr, false);
    const Json* data = nullptr;
    if (!j.is_discarded() && j.is_object()) {
        const auto d = j.find("data");
        if (d != j.end() && d->is_object()) data = &*d;
    }
    if (!data) {
        engine::Log::error("Verify purchase reply unreadable; the order stays pending");
        GameModel::inPurchase = 0;
        return;
    }

    if (const auto c = data->find("currency"); c != data->end() && c->is_object()) {
        if (const auto gp = balanceOf(*c, "GP")) {
            GameModel::myGold = withWaitingMoves(*gp, &Scores::gps, &Scores::gpc);
            if (GameModel::gameScores) GameModel::gameScores->local.gps = GameModel::myGold;
        }
        if (const auto mt = balanceOf(*c, "MT")) {
            GameModel::myMTokens = withWaitingMoves(*mt, &Scores::mts, &Scores::mtc);
            if (GameModel::gameScores) GameModel::gameScores->local.mts = GameModel::myMTokens;
        }
        GameModel::SaveScores();
    }

    const Json* details = nullptr;
    if (const auto s = data->find("transactionSummary"); s != data->end() && s->is_object())
        if (const auto d = s->find("transactionDetails"); d != s->end() && d->is_array() && !d->empty())
            details = &*d;
    if (details) {
        // What the entries grant is saved before any of it is announced or the order confirmed: a stop in
        // between then leaves an unconfirmed order the backend answers "already processed", never a paid
        // order whose items are gone.
        std::vector<std::function<void()>> after;
        const std::string token = tokenOf(order);
        const std::optional<std::string> owed = owedProduct(token);
        bool granted = false;
        for (const Json& entry : *details) {
            if (!entry.is_object()) continue;
            const std::string id = entry.value("productId", std::string());
            const auto processed = entry.find("processed");
            if (processed == entry.end() || !processed->is_boolean()) continue;
            if (!processed->get<bool>()) {
                if (id != IAPManager::kProductUnlock &&
                    entry.value("errorMessage", std::string()) == kAlreadyProcessed) {
                    engine::Log::error("Purchase item " + id + " already processed");
                    // Credited before a stop that came ahead of its reply: the items are still owed.
                    if (owed && *owed == id && id == productID) {
                        grantItems(id, after);
                        granted = true;
                        after.push_back([] { sendPurchaseEvent(false); });
                    }
                    after.push_back([order] { GCConsumeIAPResult.raise(order); });
                }
                continue;
            }
            if (id != productID) continue;
            bool setUnlock = false;
            if (id == IAPManager::kProductUnlock) {
                if (p && !p->gul) {
                    p->gul = true;
                    setUnlock = true;
                    after.push_back([] { GCUnlockPurchased.raise(); });
                }
            } else {
                grantItems(id, after);
                granted = true;
            }
            after.push_back([order] { GCConsumeIAPResult.raise(order); });
            after.push_back([setUnlock] { sendPurchaseEvent(setUnlock); });
        }
        GameModel::prefsChanged = true;
        GameModel::SavePrefs(true, true);
        // Saved with the record just written; a stop between the two saves grants them twice, never none.
        if (owed && granted) settleItems(token);
        for (const auto& step : after) step();
        savePrefsToBackend();
    }
    GameModel::inPurchase = 0;
}

void GameCore::verifyPurchaseFailed(const engine::Order& order, const engine::BackendError& e) {
    engine::Log::info("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) + "  " +
                      e.error);
    if (e.reasonCode == kReceiptRefused) {
        // The backend credited nothing; the game owes nothing either.
        settleItems(tokenOf(order));
        GCConsumeIAPResult.raise(order);
        GameModel::inPurchase = 0;
        return;
    }
    applyLoginLoss(e.reasonCode);
    GCPurchaseFailed.raise(
        "Problem processing purchase receipt. Will try again next launch. If issue persists, contact " +
        IAPManager::supportAddress() + "\n" + e.error);
}
