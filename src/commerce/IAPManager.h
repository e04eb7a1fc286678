// The store connection of the main scene's "StoreListener": connect, then fetch the product catalog.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"

class IAPManager : public engine::Behaviour<IAPManager> {
  public:
    const char* typeName() const override { return "IAPManager"; }

    // Product ids the store is asked for; the store pane fills in the game's catalog.
    std::vector<std::string> productIds;

    // Connects and fetches the catalog. GameModel::storeFetchingProducts is set while that runs and
    // cleared on a failure, so that the events loop asks again later.
    void ConnectToStore();

    // Asks the store to restore earlier transactions; offline it answers at once with a failure.
    void RestorePurchases();

    // The outcome of a restore request, as the restore dialog shows it.
    using PurchasesRestored = engine::Event<std::string>;
    static inline PurchasesRestored SLPurchasesRestored;
};
