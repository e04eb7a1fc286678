// The store of desktop runs: it sells the authored real-money products, asks the player on a purchase
// sheet drawn over the game, signs each order's token, and keeps unconfirmed orders in the data folder
// so that the next start offers them again as pending.
#pragma once

#include <string>
#include <vector>

#include "platform/services/Purchases.h"

namespace engine {

class GameObject;

class LocalStore : public PurchasesService {
  public:
    // The data-folder file of unconfirmed and confirmed orders.
    static constexpr const char* kOrdersFile = "store-orders.json";
    // The signing key shipped in the settings as "storeSigningKey"; the service holds its public half.
    static constexpr const char* kBuiltInSigningKey = "dS8wHUrK79VQsdWzSGY04Qsgy2k+qwoLEoFHjXR0/DA=";
    // `signingKey`: base64 of the 32-byte Ed25519 seed the tokens are signed with (a setting).
    explicit LocalStore(std::string signingKey);
    ~LocalStore() override;

    void setHandlers(PurchaseHandlers handlers) override { handlers_ = std::move(handlers); }
    void connect(Done done) override;
    void fetchProducts(const std::vector<ProductDefinition>& catalog) override;
    std::vector<Product> fetchedProducts() const override { return fetched_; }
    void fetchExistingPurchases() override;
    // Shows the purchase sheet; Buy makes a pending order, Cancel a failed one ("UserCancelled").
    void purchase(const std::string& productId) override;
    void confirm(const Order& order) override;
    // Offers every unconfirmed order again.
    void restore(Done done) override;

    // The sheet's answers, as its buttons give them.
    void buy();
    void cancel();
    bool sheetShown() const { return sheet_ != nullptr; }

    const std::vector<Order>& unconfirmedOrders() const { return unconfirmed_; }

  private:
    void load();
    void save() const;
    void showSheet(const Product& product);
    void closeSheet();
    void offerUnconfirmed();

    std::string signingKey_;
    PurchaseHandlers handlers_;
    std::vector<Product> fetched_;
    std::vector<Order> unconfirmed_, confirmed_;
    std::string sheetProduct_;
    GameObject* sheet_ = nullptr;
    bool offeredThisRun_ = false;
};

}  // namespace engine
