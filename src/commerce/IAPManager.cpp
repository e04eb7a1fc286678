// Store connection, catalog fetch and restore; the outcomes land in the game model's store flags and
// the restore event.
#include "commerce/IAPManager.h"

#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Services.h"

void IAPManager::ConnectToStore() {
    GameModel::storeFetchingProducts = true;
    auto& store = engine::Services::purchases();
    engine::PurchaseHandlers h;
    h.productsFetched = [](const std::vector<engine::Product>&) {
        GameModel::storeFetchingProducts = false;
        GameModel::storeProductsFetched = true;
    };
    h.productsFetchFailed = [](const std::string& reason) {
        engine::Log::error("Store products fetch failed " + reason);
        GameModel::storeFetchingProducts = false;
    };
    store.setHandlers(std::move(h));
    std::vector<engine::ProductDefinition> catalog;
    for (const auto& id : productIds) catalog.push_back({id, true});
    store.connect([catalog](bool ok, const std::string& error) {
        if (!ok) {
            engine::Log::error("Store connect failed " + error);
            GameModel::storeFetchingProducts = false;
            return;
        }
        engine::Log::info("Store Connected.");
        engine::Services::purchases().fetchProducts(catalog);
    });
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
