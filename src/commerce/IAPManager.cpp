// The purchase manager: catalog, store connection and prices, purchases, pending orders and their
// confirmation. Nothing is granted here: the backend verifies every receipt first (GameCorePurchases).
#include "commerce/IAPManager.h"

#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"

namespace {

// Fallback for supportAddress() when the settings hold no "supportAddress" value.
constexpr const char* kSupportAddress = "support@kestrelvale.com";
using Slot = IAPManager::PriceSlot;

// Writes one log line per cart item, so an order with an empty cart leaves no trace here. `extra`
// carries the store's reason for the failure handlers and is set off by a space only when it is
// not empty.
void logCart(const std::string& what, const engine::Order& order, const std::string& extra = "") {
    for (const auto& item : order.cart)
        engine::Log::info("IAPManager - " + what + ": " + item.productId + " (" + item.storeSpecificId +
                          ") x" + std::to_string(item.quantity) + (extra.empty() ? "" : " " + extra));
}

// Maps a catalog entry to the game model string that holds its price text. The pointer refers to
// static storage, so a write through it reaches the model directly. The index is not checked: each
// slotIndex in the catalog must lie inside the array its slot selects. Unlock has a single string
// and ignores the index.
std::string* priceSlot(const IAPManager::CatalogEntry& e) {
    const auto i = static_cast<size_t>(e.slotIndex);
    switch (e.slot) {
        case Slot::Gold:
            return &GameModel::goldPrices[i];
        case Slot::Bundle:
            return &GameModel::bundlePrices[i];
        case Slot::MosaicPieces:
            return &GameModel::mpPrices[i];
        case Slot::MosaicTokens:
            return &GameModel::mtPrices[i];
        case Slot::Unlock:
            return &GameModel::unlockPrice;
    }
    // Reached only for a value outside the enum; UpdateActivePurchaseButtons skips a null slot.
    return nullptr;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so pointers into it, such
// as those catalogEntry returns, stay valid. Entries point to the product id constants instead of
// copying them.
const std::vector<IAPManager::CatalogEntry>& IAPManager::catalog() {
    const std::vector<std::pair<int, int>> none;
    // Gives the same quantity of items 0 to 3: four(5) yields {0,5}, {1,5}, {2,5}, {3,5}.
    const auto four = [](int n) { return std::vector<std::pair<int, int>>{{0, n}, {1, n}, {2, n}, {3, n}}; };
    // The slot index follows the number in the product name less one, not the position in this
    // list: kProductMT3 is the first token product here yet writes mtPrices[2]. A new entry needs
    // an index of its own within its slot, or two products would overwrite each other's price.
    static const std::vector<CatalogEntry> entries = {
        {&kProductGold1, true, 1, none, Slot::Gold, 0},
        {&kProductGold2, true, 2, none, Slot::Gold, 1},
        {&kProductGold3, true, 3, none, Slot::Gold, 2},
        {&kProductGold4, true, 4, none, Slot::Gold, 3},
        {&kProductGold5, true, 5, none, Slot::Gold, 4},
        {&kProductGold6, true, 6, none, Slot::Gold, 5},
        {&kProductMP1, true, 12, {{6, 7}}, Slot::MosaicPieces, 0},
        {&kProductMP2, true, 13, {{6, 20}}, Slot::MosaicPieces, 1},
        {&kProductMP3, true, 14, {{6, 50}}, Slot::MosaicPieces, 2},
        {&kProductMP4, true, 15, {{6, 100}}, Slot::MosaicPieces, 3},
        {&kProductUnlock, false, 0, none, Slot::Unlock, 0},
        {&kProductBundle1, true, 8, four(2), Slot::Bundle, 0},
        {&kProductBundle2, true, 9, four(5), Slot::Bundle, 1},
        {&kProductBundle3, true, 10, four(15), Slot::Bundle, 2},
        {&kProductBundle4, true, 11, {{4, 12}, {5, 8}}, Slot::Bundle, 3},
        {&kProductMT3, true, 24, none, Slot::MosaicTokens, 2},
        {&kProductMT4, true, 25, none, Slot::MosaicTokens, 3},
        {&kProductMT5, true, 26, none, Slot::MosaicTokens, 4},
    };
    return entries;
}

// Linear search by the full store id. Null means that the catalog does not know the product, and
// callers must test for it.
const IAPManager::CatalogEntry* IAPManager::catalogEntry(const std::string& productId) {
    for (const auto& e : catalog())
        if (*e.id == productId) return &e;
    return nullptr;
}

std::string IAPManager::supportAddress() {
    return engine::Settings::getString("supportAddress", kSupportAddress);
}

// Registers the handlers for everything the store reports. It runs from awake, ahead of start and
// of any connection, so no reply finds them unset. None of the handlers captures `this`: they work
// through statics and services, and so can still run after this object is destroyed.
void IAPManager::CreateServices() {
    engine::Log::info("IAPMAanager - Create Services");
    engine::PurchaseHandlers h;
    h.productsFetched = [](const std::vector<engine::Product>& products) {
        engine::Log::info("===========");
        engine::Log::info("OnInitialProductsFetched:");
        for (const auto& p : products) engine::Log::info(p.definition.id + " " + p.localizedPrice);
        // The manager may be gone with its scene; the prices and flags are the game model's.
        IAPManager().UpdateActivePurchaseButtons();
        // The prices are copied before this flag goes up, so code that sees the products as
        // fetched also finds their price texts in place.
        GameModel::storeProductsFetched = true;
        GameModel::storeFetchingProducts = false;
        engine::Services::purchases().fetchExistingPurchases();
        GameModel::storeIsOnline = true;
    };
    h.productsFetchFailed = [](const std::string& reason) {
        engine::Log::info("===========");
        engine::Log::info("OnInitialProductsFetchFailed: " + reason);
        // Clearing the fetching flag while storeProductsFetched stays unset lets the events loop
        // call ConnectToStore again, which makes a failed fetch retryable.
        GameModel::storeFetchingProducts = false;
        GameModel::storeIsOnline = false;
    };
    // Only logs whether at least one existing order has a receipt. Validation starts from the
    // pending handler, not from this list.
    h.existingPurchasesFetched = [](const std::vector<engine::Order>& orders) {
        bool receipts = false;
        for (const auto& o : orders) receipts = receipts || !o.receipt.empty();
        engine::Log::info("===========");
        engine::Log::info("OnExistingPurchasesFetched:");
        engine::Log::info(receipts ? "Success - Found Existing Orders with receipts"
                                   : "Notice: - No Existing Orders with receipts");
    };
    h.existingPurchasesFetchFailed = [](const std::string& message) {
        engine::Log::info("===========");
        engine::Log::info("OnExistingPurchasesFetchFailed: " + message);
    };
    // Every order the store reports as pending goes through ValidatePurchase, whether or not it
    // was started in this session. The order is not confirmed at this point; that waits for
    // GCConsumeIAPResult.
    h.pending = [](const engine::Order& order) {
        logCart("Pending", order);
        ValidatePurchase(order);
    };
    h.confirmed = [](const engine::Order& order) { logCart("Confirmed", order); };
    // Only logged: a failed confirmation raises no event for the store pane.
    h.confirmationFailed = [](const engine::Order& order, const std::string& reason) {
        logCart("Confirmation failed", order, reason);
    };
    h.failed = [](const engine::Order& order, const std::string& reason) {
        logCart("Failed", order, reason);
        SLPurchaseFailed.raise("Purchase Failed - " + reason);
    };
    // A deferred order waits at the store (a parent's approval, a slow payment): the pane lets go, and
    // the order comes back as pending when it completes.
    h.deferred = [](const engine::Order& order) {
        logCart("Deferred", order);
        GameModel::inPurchase = 0;
    };
    engine::Services::purchases().setHandlers(std::move(h));
}

void IAPManager::start() {
    InitCatalog();
}

// Subscribed for as long as the listener is up (the whole main scene).
void IAPManager::onEnable() {
    GameCore::GCConsumeIAPResult.subscribe(this, [](const engine::Order& o) { ConfirmOrder(o); });
}

// Clearing first makes a repeated call harmless; otherwise each product would be listed twice in
// the fetch request.
void IAPManager::InitCatalog() {
    definitions_.clear();
    for (const auto& e : catalog()) definitions_.push_back({*e.id, e.consumable});
}

void IAPManager::ConnectToStore() {
    // Covers a connection requested before start() has filled the list.
    if (definitions_.empty()) InitCatalog();
    // The definitions are copied into the callback, so a late reply does not depend on this object
    // still existing. A failed connection changes no model flag: storeFetchingProducts is raised
    // only in FetchInitialProducts, so the events loop is free to try again.
    engine::Services::purchases().connect([definitions = definitions_](bool ok, const std::string& error) {
        if (!ok) {
            engine::Log::error("Store connection failed: " + error);
            return;
        }
        engine::Log::info("===========");
        engine::Log::info("Store Connected.");
        FetchInitialProducts(definitions);
    });
}

void IAPManager::FetchInitialProducts(const std::vector<engine::ProductDefinition>& definitions) {
    // Raised before the request goes out, so a handler that answers at once can lower it again.
    // Either fetch handler resets it.
    GameModel::storeFetchingProducts = true;
    engine::Services::purchases().fetchProducts(definitions);
}

// Uses no instance state, which is why the productsFetched handler can call it on a temporary
// manager. Products missing from the catalog are skipped, and a product the store did not return
// keeps the price text it had.
void IAPManager::UpdateActivePurchaseButtons() {
    for (const auto& p : engine::Services::purchases().fetchedProducts())
        if (const CatalogEntry* e = catalogEntry(p.definition.id))
            if (std::string* slot = priceSlot(*e)) *slot = p.localizedPrice;
}

// Only starts the purchase. The outcome arrives later through the pending, failed or deferred
// handler.
void IAPManager::InitiatePurchase(const std::string& productId) {
    auto& store = engine::Services::purchases();
    bool known = false;
    for (const auto& p : store.fetchedProducts()) known = known || p.definition.id == productId;
    if (!known) {
        engine::Log::info("The product service has no product with the ID " + productId);
        // Nothing will answer this purchase: the pane must not wait for it.
        SLPurchaseFailed.raise("Purchase Failed - ProductUnavailable");
        return;
    }
    store.purchase(productId);
}

void IAPManager::RestorePurchases() {
    if (!GameModel::hasNetworkConnection()) {
        SLPurchasesRestored.raise("Restore purchases failed. No network connection.");
        return;
    }
    engine::Services::purchases().restore([](bool ok, const std::string& error) {
        SLPurchasesRestored.raise(ok ? std::string("Restore purchases complete.")
                                     : "Restore purchases failed with error " + error);
    });
}

// Runs when GCConsumeIAPResult delivers an order. The store's answer to the confirmation comes
// back through the confirmed or confirmationFailed handler. Attribution gets only the first
// product of the cart, or an empty id when the cart is empty.
void IAPManager::ConfirmOrder(const engine::Order& order) {
    engine::Services::purchases().confirm(order);
    engine::Services::attribution().reportPurchase(
        {order.cart.empty() ? "" : order.cart.front().productId, order.id, order.receipt});
}

// Takes the receipt apart in steps. Each early return for a problem raises SLPurchaseFailed so
// that the pane stops waiting, and leaves the order unconfirmed.
void IAPManager::ValidatePurchase(const engine::Order& order) {
    using Json = nlohmann::json;
    // With exceptions switched off, parse returns a discarded value for malformed text. The object
    // test is needed as well, since a bare number or string is valid JSON but has no fields to
    // look up.
    const Json receipt = Json::parse(order.receipt, nullptr, false);
    if (receipt.is_discarded() || !receipt.is_object()) {
        engine::Log::error("Invalid receipt, not unlocking content. The receipt is not JSON");
        SLPurchaseFailed.raise("Purchase Failed - SignatureInvalid");
        return;
    }
    const auto payload = receipt.find("Payload");
    if (payload == receipt.end() || !payload->is_string()) {
        SLPurchaseFailed.raise("Purchase completed but no valid receipt issued. Please contact support at " +
                               supportAddress() + " to resolve this issue.");
        return;
    }
    const std::string payloadText = payload->get<std::string>();
    const auto tx = receipt.find("TransactionID");
    // The transaction id is optional: a missing or non-string value becomes an empty string and
    // does not stop the order.
    const std::string transactionId = tx != receipt.end() && tx->is_string() ? tx->get<std::string>() : "";
    const std::string productId = order.cart.empty() ? "" : order.cart.front().productId;
    if (productId.empty()) {
        engine::Log::error("IAPManager - order " + order.id + " carries no product");
        SLPurchaseFailed.raise("Purchase Failed - ProductUnavailable");
        return;
    }
    // Test-store payloads branch off before readStoreReceipt, and their path receives only the
    // product id.
    if (payloadText.find("FakeReceipt") != std::string::npos) {
        GameCore::processFakeStorePurchase(productId);
        return;
    }
    std::string problem;
    if (!GameCore::readStoreReceipt(payloadText, &problem)) {
        engine::Log::error("Invalid receipt, not unlocking content. " + problem);
        SLPurchaseFailed.raise("Purchase Failed - SignatureInvalid");
        return;
    }
    // The order travels with the receipt, because ConfirmOrder later needs the whole order and not
    // just its product id.
    GameCore::processStorePurchaseReceipt(productId, payloadText, transactionId, order);
}
