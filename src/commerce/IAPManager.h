// The purchase manager of the main scene's "StoreListener": the real-money catalog, the store
// connection and prices, purchases, and every pending order handed to the backend for verification.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/services/Purchases.h"

class IAPManager : public engine::Behaviour<IAPManager> {
  public:
    const char* typeName() const override { return "IAPManager"; }
    void awake() override { CreateServices(); }
    void start() override;
    void onEnable() override;

    using PurchaseFailed = engine::Event<std::string>;
    using PurchasesRestored = engine::Event<std::string>;
    // A purchase or receipt problem, as the store pane's error dialog shows it.
    static inline PurchaseFailed SLPurchaseFailed;
    // The outcome of a restore request, as the restore dialog shows it.
    static inline PurchasesRestored SLPurchasesRestored;

    static inline const std::string kProductGold1 = "com.kestrelvale.vantoril.gold1";
    static inline const std::string kProductGold2 = "com.kestrelvale.vantoril.gold2";
    static inline const std::string kProductGold3 = "com.kestrelvale.vantoril.gold3";
    static inline const std::string kProductGold4 = "com.kestrelvale.vantoril.gold4";
    static inline const std::string kProductGold5 = "com.kestrelvale.vantoril.gold5";
    static inline const std::string kProductGold6 = "com.kestrelvale.vantoril.gold6";
    static inline const std::string kProductMP1 = "com.kestrelvale.vantoril.mp1";
    static inline const std::string kProductMP2 = "com.kestrelvale.vantoril.mp2";
    static inline const std::string kProductMP3 = "com.kestrelvale.vantoril.mp3";
    static inline const std::string kProductMP4 = "com.kestrelvale.vantoril.mp4";
    static inline const std::string kProductUnlock = "com.kestrelvale.vantoril.unlock";
    static inline const std::string kProductBundle1 = "com.kestrelvale.vantoril.bundle1";
    static inline const std::string kProductBundle2 = "com.kestrelvale.vantoril.bundle2";
    static inline const std::string kProductBundle3 = "com.kestrelvale.vantoril.bundle3";
    static inline const std::string kProductBundle4 = "com.kestrelvale.vantoril.bundle4";
    static inline const std::string kProductMT3 = "com.kestrelvale.vantoril.mostok3";
    static inline const std::string kProductMT4 = "com.kestrelvale.vantoril.mostok4";
    static inline const std::string kProductMT5 = "com.kestrelvale.vantoril.mostok5";

    // One product of the catalog: what the game grants for it and where its price text goes.
    enum class PriceSlot { Gold, Bundle, MosaicPieces, MosaicTokens, Unlock };
    struct CatalogEntry {
        const std::string* id;
        bool consumable;
        int consumableCode;                      // 0 for the unlock
        std::vector<std::pair<int, int>> items;  // (item id, quantity) granted by the game
        PriceSlot slot;
        int slotIndex;
    };
    // The eighteen products in catalog order.
    static const std::vector<CatalogEntry>& catalog();
    static const CatalogEntry* catalogEntry(const std::string& productId);

    // Starts a connection to the store, then the product fetch. Called by the events loop while no
    // products are fetched or being fetched.
    void ConnectToStore();
    // Starts buying a fetched product; a product the store did not return raises SLPurchaseFailed.
    void InitiatePurchase(const std::string& productId);
    // Asks the store to restore earlier transactions; offline it answers at once with a failure.
    void RestorePurchases();
    // Copies the fetched products' price texts into the game model's price slots.
    void UpdateActivePurchaseButtons();
    // Confirms a verified order with the store and reports it to attribution.
    static void ConfirmOrder(const engine::Order& order);
    // Checks a pending order's receipt and hands it to the backend (or the test-store path).
    static void ValidatePurchase(const engine::Order& order);

    // The support address the receipt problems name (a setting).
    static std::string supportAddress();

  private:
    void CreateServices();
    void InitCatalog();
    static void FetchInitialProducts(const std::vector<engine::ProductDefinition>& definitions);
    std::vector<engine::ProductDefinition> definitions_;
};
