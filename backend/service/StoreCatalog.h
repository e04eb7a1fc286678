// The real-money products of the store as the service credits them and the local store sells them:
// ids, price texts and what each adds to the balances, authored in Assets/Sources/StoreProducts.json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct StoreProduct {
    std::string id;  // "com.kestrelvale.vantoril.gold1"
    std::string title;
    std::string price;  // the price text the store shows
    bool consumable = true;
    int64_t gold = 0;    // credited to the gold balance by the service
    int64_t tokens = 0;  // credited to the mosaic-token balance
};

// Every product, in the authored order; built into the program, read once.
const std::vector<StoreProduct>& storeCatalog();
// The product of that id, or nullptr.
const StoreProduct* storeProduct(const std::string& id);

}  // namespace backend
