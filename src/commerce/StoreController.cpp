// The store pane: its opening section, gold purchases and the out-of-gold dialog's answer.
#include "commerce/StoreController.h"

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

bool StoreController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("storePane", &storePane);
}

void StoreController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    storePane = remap(storePane);
}

UIController* StoreController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

// The pane opens where the caller asked ("mt" from the token indicator) once, then at the top again.
void StoreController::onEnable() {
    openSection = GameModel::storeSection;
    GameModel::storeSection.clear();
}

engine::GameObject* StoreController::interfaceBlocker() const {
    engine::GameObject* pane = storePane ? storePane : gameObject();
    return pane ? pane->findQuiet("InterfaceBlocker") : nullptr;
}

void StoreController::cancelOutOfGoldDialog() {
    if (engine::GameObject* blocker = interfaceBlocker()) blocker->setActive(false);
    purchaseInProgress = false;
    GameModel::inPurchase = 0;
}

bool StoreController::purchaseWithGold(int32_t price, int32_t pType, int32_t pItemID) {
    if (price < 0) return false;
    if (GameModel::myGold < price) {
        if (UIController* u = ui()) u->showOutOfGoldDialog();
        return false;
    }
    GameCore::consumeVirtualCurrencyImmediate(price, pType, pItemID);
    SCUpdateGoldBalance.raise("gp", -1);
    if (UIController* u = ui()) u->updateNewItemsBadge();
    return true;
}
