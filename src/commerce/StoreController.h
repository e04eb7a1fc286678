// The store pane: real-money rows bought through the purchase manager, skins, word packs and mosaic
// tokens bought with gold behind a confirm dialog, skin trials, new-item marks and the fly-ins of what
// a purchase brought.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

class UIController;

namespace engine {
class GameObject;
}

class StoreController : public engine::Behaviour<StoreController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "StoreController"; }
    // The scene's button bindings, by the operation names below.
    bool receiveCall(const std::string& method, const std::string& arg) override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void start() override;
    void onEnable() override;
    void update(float dt) override;

    // ("gp", -1) after a store purchase paid with gold.
    using UpdateGoldBalance = engine::Event<std::string, int32_t>;
    static inline UpdateGoldBalance SCUpdateGoldBalance;

    // Mosaic-token bundles sold for gold, 1 to 6: (gold, tokens).
    static constexpr int32_t kTokenBundles[6][2] = {{500, 1},   {2250, 5},   {4000, 10},
                                                    {7000, 20}, {15000, 50}, {25000, 100}};

    // ---- bound to the pane's buttons ----
    void BuyStoreItem(const std::string& productId);
    void buySkin(int32_t skinId);
    void trySkin(int32_t skinId);
    void buyWordPack(int32_t packId);
    void buyMosaicTokens(int32_t bundle);
    void scrollToSection(int32_t section);
    void purchaseComplete();
    void cancelPurchase();
    void dismissErrorMessage();

    // ---- called by other components ----
    // The out-of-gold dialog over the store was answered: input back, no purchase running.
    virtual void cancelOutOfGoldDialog();
    void storeConsumablePurchased(int32_t code);
    void storeUnlockPurchased();
    void puchaseFailedWithReason(const std::string& reason);

    // Pays a store item with gold (spend type and item as the spend report carries them); with too
    // little gold opens the out-of-gold dialog instead. True when it was paid.
    virtual bool purchaseWithGold(int32_t price, int32_t pType, int32_t pItemID);

    // Redraws what the pane sells: goods or the no-network text, rows, badges.
    void refreshPane();

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    // The store pane; its child "InterfaceBlocker" swallows input while a purchase runs.
    engine::GameObject* storePane = nullptr;
    engine::GameObject* goldIndicator = nullptr;
    engine::GameObject* mosaicTokenIndicator = nullptr;
    // The scene template of a flying item icon (image, audio source, animation).
    std::string spriteAnimatorTemplate;
    engine::GameObject* coinsHeader = nullptr;
    engine::GameObject* wordsHeader = nullptr;
    engine::GameObject* skinsHeader = nullptr;
    engine::GameObject* storeContent = nullptr;
    engine::GameObject* skinsLabel = nullptr;
    engine::GameObject* skinsFrame = nullptr;
    engine::GameObject* wordsLabel = nullptr;
    engine::GameObject* wordsFrame = nullptr;
    engine::GameObject* confirmDialog = nullptr;
    engine::GameObject* errorDialog = nullptr;
    engine::GameObject* noNetworkText = nullptr;

    // A purchase of this pane is in progress (its blocker is up).
    bool purchaseInProgress = false;
    int32_t pendingPurchaseType = 0;  // 0 none, 1 skin, 2 word pack, 3 mosaic-token bundle
    int32_t pendingPurchaseID = 0;
    int32_t pendingPurchaseCost = 0;
    int32_t pendingPurchaseQuant = 0;
    // The section the pane opened at ("mt" the mosaic-token rows, empty the top).
    std::string openSection;

    // The pane can sell: online, prices fetched and a backend profile.
    static bool canSell();

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* pane() const;
    engine::GameObject* interfaceBlocker() const;
    void showBlocker(bool shown);
    void confirmWithGold(int32_t type, int32_t id, int32_t cost, int32_t quant, const std::string& message);
    void refreshSkinRows();
    void refreshWordPackRows();
    void refreshBadges();
    void setHeader(engine::GameObject* header, bool live);
    engine::Routine relayoutWords();
    engine::Routine storeItemAnimate(std::string iconPath, float wait);
};
