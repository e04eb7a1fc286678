// The store pane: its opening section, the purchase-in-progress guard and the gold-balance notice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

class UIController;

namespace engine {
class GameObject;
}

class StoreController : public engine::Behaviour<StoreController> {
  public:
    const char* typeName() const override { return "StoreController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onEnable() override;

    // ("gp", -1) after a store purchase paid with gold.
    using UpdateGoldBalance = engine::Event<std::string, int32_t>;
    static inline UpdateGoldBalance SCUpdateGoldBalance;

    // The out-of-gold dialog over the store was answered: input back, no purchase running.
    virtual void cancelOutOfGoldDialog();
    // Pays a store item with gold (spend type and item as the spend report carries them); with too
    // little gold opens the out-of-gold dialog instead. True when it was paid.
    virtual bool purchaseWithGold(int32_t price, int32_t pType, int32_t pItemID);

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    // The store pane; its child "InterfaceBlocker" swallows input while a purchase runs.
    engine::GameObject* storePane = nullptr;

    // A purchase of this pane is in progress.
    bool purchaseInProgress = false;
    // The section the pane opened at ("mt" the mosaic-token rows, empty the top).
    std::string openSection;

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* interfaceBlocker() const;
};
