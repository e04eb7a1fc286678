// The store's in-app purchase service: connection, catalog with localised prices, orders, confirmation,
// restore.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A product the game sells, as declared in its catalog.
struct ProductDefinition {
    std::string id;  // "com.kestrelvale.vantoril.gold1"
    bool consumable = true;
};

// A product as the store returned it.
struct Product {
    ProductDefinition definition;
    std::string storeSpecificId;
    std::string localizedPrice;  // the price text to show, in the player's currency
    std::string title;
};

struct CartItem {
    std::string productId;  // the definition id
    std::string storeSpecificId;
    int quantity = 1;
};

// A purchase the store reports; it stays pending until confirmed.
struct Order {
    std::string id;
    std::vector<CartItem> cart;
    // JSON with "Payload" (the store's receipt) and "TransactionID".
    std::string receipt;
};

// Everything the store reports back; each runs on the main thread in a later frame.
struct PurchaseHandlers {
    std::function<void(const std::vector<Product>&)> productsFetched;
    std::function<void(const std::string& reason)> productsFetchFailed;
    std::function<void(const std::vector<Order>&)> existingPurchasesFetched;
    std::function<void(const std::string& message)> existingPurchasesFetchFailed;
    std::function<void(const Order&)> pending;
    std::function<void(const Order&)> confirmed;
    std::function<void(const Order&, const std::string& reasonName)> failed;  // "UserCancelled", ...
    std::function<void(const Order&)> deferred;
    std::function<void(const Order&, const std::string& reason)> confirmationFailed;
};

class PurchasesService {
  public:
    // An empty error means success.
    using Done = std::function<void(bool ok, const std::string& error)>;
    virtual ~PurchasesService() = default;

    virtual void setHandlers(PurchaseHandlers handlers) = 0;
    virtual void connect(Done done) = 0;
    // Asks the store for these products; the answer comes through productsFetched or productsFetchFailed.
    virtual void fetchProducts(const std::vector<ProductDefinition>& catalog) = 0;
    // The products of the last successful fetch.
    virtual std::vector<Product> fetchedProducts() const = 0;
    virtual void fetchExistingPurchases() = 0;
    // Starts buying a fetched product; the outcome is a pending, failed or deferred order.
    virtual void purchase(const std::string& productId) = 0;
    // Tells the store the order was delivered, so that it is not offered again.
    virtual void confirm(const Order& order) = 0;
    virtual void restore(Done done) = 0;
};

}  // namespace engine
