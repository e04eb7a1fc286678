// The store pane: what it sells and when, purchases for gold and real money, trials, badges, fly-ins.
#include "commerce/StoreController.h"

#include <algorithm>
#include <charconv>

#include "commerce/IAPManager.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/VerticalLayout.h"
#include "platform/Widgets.h"
#include "progression/SceneLookup.h"
#include "storage/Prefs.h"
#include "ui/CurrencyController.h"
#include "ui/ItemFlyIn.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"

namespace {

// Runs the shop pane: it decides which rows are on sale, takes orders for real money or gold, and
// animates what was bought. onEnable rebuilds the pane from GameModel and the player's prefs. A
// gold order is parked in the pending fields by confirmWithGold, then charged and handed out by
// purchaseComplete; a real-money order goes to IAPManager, and failures come back through events.
// Both kinds share one lock: the blocker, purchaseInProgress and GameModel::inPurchase are set
// together, and update lifts the first two once inPurchase is cleared.
constexpr float kDimmedHeaderAlpha = 0.5019608f;

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Keeps the saved id lists free of duplicates when the same id is bought or tried again.
void addOnce(std::vector<int32_t>& list, int32_t v) {
    if (!contains(list, v)) list.push_back(v);
}

// A row named by a number; nothing for any other name.
std::optional<int32_t> rowNumber(const engine::GameObject& row) {
    int32_t v = 0;
    const std::string& n = row.name();
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    // The whole name must be a number: "12" gives 12, while "12b" and an empty name give nothing.
    if (ec != std::errc() || end != n.data() + n.size()) return std::nullopt;
    return v;
}

// Bottom and top insets of a rect stretched over its parent.
void setVerticalInsets(engine::GameObject* go, float bottom, float top) {
    if (!go) return;
    auto& r = go->rect();
    // With bottom 120, top -246 and a pivot of 0.5, the height delta is -366 and the anchored y is
    // 120 - 183 = -63. The size must be set first because the position is computed from it.
    r.sizeDelta.y = top - bottom;
    r.anchoredPosition.y = bottom + r.sizeDelta.y * r.pivot.y;
}

// One purchase animation. The row is a path under storeContent and the items are paths under that
// row. An amount of 0 means no currency flies, only the items.
struct FlyIn {
    int32_t code;
    const char* row;
    bool gold;  // else mosaic tokens
    int32_t amount;
    std::vector<const char*> items;
};

// Codes that are not listed here animate nothing. Codes 16 to 21 must stay in step with token
// bundles 1 to 6, because purchaseComplete derives the code as bundle + 15.
const std::vector<FlyIn>& flyIns() {
    static const std::vector<const char*> bundleItems = {"Items/Item0", "Items/Item1", "Items/Item2",
                                                         "Items/Item3"};
    static const std::vector<FlyIn> table = {
        {1, "GoldRow1/Gold1", true, 150, {}},     {2, "GoldRow1/Gold2", true, 300, {}},
        {3, "GoldRow1/Gold3", true, 660, {}},     {4, "GoldRow2/Gold4", true, 1800, {}},
        {5, "GoldRow2/Gold5", true, 3900, {}},    {6, "GoldRow2/Gold6", true, 8400, {}},
        {8, "Bundle1", true, 1100, bundleItems},  {9, "Bundle2", true, 2500, bundleItems},
        {10, "Bundle3", true, 4600, bundleItems}, {11, "Bundle4", false, 0, {"Item5", "Item4"}},
        {12, "MPRow1/MP1", false, 0, {"Item6"}},  {13, "MPRow1/MP2", false, 0, {"Item6"}},
        {14, "MPRow2/MP3", false, 0, {"Item6"}},  {15, "MPRow2/MP4", false, 0, {"Item6"}},
        {16, "MTRow1/MT1", false, 1, {}},         {17, "MTRow1/MT2", false, 5, {}},
        {18, "MTRow1/MT3", false, 10, {}},        {19, "MTRow2/MT4", false, 20, {}},
        {20, "MTRow2/MT5", false, 50, {}},        {21, "MTRow2/MT6", false, 100, {}},
        {24, "MTRow3/MT7", false, 10, {}},        {25, "MTRow3/MT8", false, 20, {}},
        {26, "MTRow3/MT9", false, 50, {}},
    };
    return table;
}

// Takes the interface as a parameter and touches nothing of the store, since it has to keep
// running after the store pane has closed.
engine::Routine pressBackAfter(UIController* u, float delay) {
    co_await engine::wait(delay);
    u->hitButtonForced("back");
}

CurrencyController* indicator(engine::GameObject* go) {
    return go ? go->getComponent<CurrencyController>() : nullptr;
}

bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

}  // namespace

bool StoreController::readFields(engine::ComponentFields& f) {
    // The chain stops at the first field that fails to read, leaving the later ones at their
    // previous values.
    return f.ref("uiController", &uiObject_) && f.ref("storePane", &storePane) &&
           f.ref("goldIndicator", &goldIndicator) && f.ref("mosaicTokenIndicator", &mosaicTokenIndicator) &&
           f.get("spriteAnimatorTemplate", spriteAnimatorTemplate) && f.ref("coinsHeader", &coinsHeader) &&
           f.ref("wordsHeader", &wordsHeader) && f.ref("skinsHeader", &skinsHeader) &&
           f.ref("storeContent", &storeContent) && f.ref("skinsLabel", &skinsLabel) &&
           f.ref("skinsFrame", &skinsFrame) && f.ref("wordsLabel", &wordsLabel) &&
           f.ref("wordsFrame", &wordsFrame) && f.ref("confirmDialog", &confirmDialog) &&
           f.ref("errorDialog", &errorDialog) && f.ref("noNetworkText", &noNetworkText);
}

void StoreController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    // Every object read with ref in readFields has to be listed here too, or a copied pane would
    // keep pointing at the objects of its source.
    for (engine::GameObject** r :
         {&uiObject_, &storePane, &goldIndicator, &mosaicTokenIndicator, &coinsHeader, &wordsHeader,
          &skinsHeader, &storeContent, &skinsLabel, &skinsFrame, &wordsLabel, &wordsFrame, &confirmDialog,
          &errorDialog, &noNetworkText})
        *r = remap(*r);
}

bool StoreController::receiveCall(const std::string& method, const std::string& arg) {
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    // The entire argument must parse, so "3x", an empty string or an overflowing number does not
    // count. Methods that take text or nothing are matched before this matters; the numeric ones
    // are refused with false.
    const bool number = ec == std::errc() && end == arg.data() + arg.size();
    if (method == "BuyStoreItem") {
        BuyStoreItem(arg);
    } else if (method == "purchaseComplete") {
        purchaseComplete();
    } else if (method == "cancelPurchase") {
        cancelPurchase();
    } else if (method == "dismissErrorMessage") {
        dismissErrorMessage();
    } else if (!number) {
        return false;
    } else if (method == "buySkin") {
        buySkin(n);
    } else if (method == "trySkin") {
        trySkin(n);
    } else if (method == "buyWordPack") {
        buyWordPack(n);
    } else if (method == "buyMosaicTokens") {
        buyMosaicTokens(n);
    } else if (method == "scrollToSection") {
        scrollToSection(n);
    } else {
        return false;
    }
    return true;
}

UIController* StoreController::ui() {
    // Looked up on first use and cached. While the lookup finds nothing it is tried again on the
    // next call, so callers must handle null.
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

engine::GameObject* StoreController::pane() const {
    return storePane ? storePane : gameObject();
}

engine::GameObject* StoreController::interfaceBlocker() const {
    engine::GameObject* p = pane();
    return p ? p->findQuiet("InterfaceBlocker") : nullptr;
}

void StoreController::showBlocker(bool shown) {
    if (engine::GameObject* blocker = interfaceBlocker()) blocker->setActive(shown);
}

// Tablets have more room above the goods: the section headers sit higher.
void StoreController::start() {
    if (GameModel::deviceType != 1) return;
    // The shift is added to the current position, so running it a second time would raise the
    // headers by another 10.
    for (engine::GameObject* h : {coinsHeader, wordsHeader, skinsHeader})
        if (h) h->transform().localPosition.y += 10;
}

// Prices and the profile id are filled in at run time, so the shop counts as closed until they are
// there. The first gold price and the first bundle price stand for their whole lists.
bool StoreController::canSell() {
    return GameModel::hasNetworkConnection() && !GameModel::goldPrices[0].empty() &&
           !GameModel::bundlePrices[0].empty() && !GameModel::myProfileID.empty();
}

void StoreController::onEnable() {
    GameCore::GCUnlockPurchased.subscribe(this, [this] { storeUnlockPurchased(); });
    GameCore::GCConsumablePurchased.subscribe(this, [this](int32_t code) { storeConsumablePurchased(code); });
    IAPManager::SLPurchaseFailed.subscribe(this,
                                           [this](const std::string& r) { puchaseFailedWithReason(r); });
    GameCore::GCPurchaseFailed.subscribe(this, [this](const std::string& r) { puchaseFailedWithReason(r); });
    // The requested section is copied before GameModel::storeSection is cleared below. Clearing it
    // keeps the next opening from jumping to the same section again.
    openSection = GameModel::storeSection;
    refreshPane();
    if (openSection == "mt" && canSell()) scrollToSection(4);
    GameModel::storeSection.clear();
}

// Works from coarse to fine: all content and headers are first switched together, then the row
// refreshes hide what is not on sale and dim the headers of empty sections. Reversing the order
// would bring hidden rows back.
void StoreController::refreshPane() {
    const bool sell = canSell();
    if (noNetworkText) noNetworkText->setActive(!sell);
    if (storeContent)
        for (const auto& c : storeContent->children()) c->setActive(sell);
    for (engine::GameObject* h : {coinsHeader, wordsHeader, skinsHeader}) setHeader(h, sell);
    if (sell) {
        // Must follow the loop above, which has just made every child of the content active,
        // including "NoAds".
        storeUnlockPurchased();
        refreshSkinRows();
        refreshWordPackRows();
        // Recounts the new items first, because refreshBadges only displays the counts kept in
        // GameModel.
        GameModel::updateStoreBadgeValues();
        refreshBadges();
    } else {
        for (engine::GameObject* l : {skinsLabel, wordsLabel})
            if (l) l->setActive(false);
        for (engine::GameObject* frame : {skinsFrame, wordsFrame})
            if (frame)
                for (const auto& row : frame->children()) row->setActive(false);
    }
    if (errorDialog) errorDialog->setActive(false);
    const bool tablet = GameModel::deviceType == 1;
    const bool ads = GameModel::gameUnlockLevel() <= 0;
    // The bottom inset grows while gameUnlockLevel() is 0 or less: 120 instead of 20 on tablets,
    // 100 instead of 0 on other devices.
    setVerticalInsets(uisupport::childAt(pane(), "Scroll View"),
                      ads ? (tablet ? 120.f : 100.f) : (tablet ? 20.f : 0.f), tablet ? -246.f : -256.f);
}

void StoreController::setHeader(engine::GameObject* header, bool live) {
    if (!header) return;
    if (auto* b = header->getComponent<engine::Button>()) b->interactable = live;
    if (engine::Text* t = uisupport::textAt(header, "Text"))
        t->color = {1, 1, 1, live ? 1.f : kDimmedHeaderAlpha};
}

void StoreController::storeUnlockPurchased() {
    // This only hides the offer and never shows it again; refreshPane does that when it
    // reactivates the content.
    if (GameModel::gamePrefs && GameModel::gamePrefs->gul)
        uisupport::setActiveAt(storeContent, "NoAds", false);
}

// Row names are skin ids. A row is shown if the id is known to the skins database and not yet
// owned; without prefs or database all rows are hidden. The header is live only if at least one
// row remains.
void StoreController::refreshSkinRows() {
    if (!skinsFrame) return;
    const Prefs* p = GameModel::gamePrefs.get();
    const SkinsDB* db = GameModel::theSkinsDB.get();
    int shown = 0;
    for (const auto& row : skinsFrame->children()) {
        const auto id = rowNumber(*row);
        const bool onSale = id && p && db && !contains(p->oSkin, *id) && db->skinName(*id) != "Unknown";
        row->setActive(onSale);
        if (!onSale) continue;
        ++shown;
        // A skin already listed in skTry can still be bought, but its trial is not offered again.
        uisupport::setActiveAt(row.get(), "TryButton", !contains(p->skTry, *id));
    }
    if (skinsLabel) skinsLabel->setActive(shown > 0);
    setHeader(skinsHeader, shown > 0);
}

void StoreController::refreshWordPackRows() {
    if (!wordsFrame) return;
    const Prefs* p = GameModel::gamePrefs.get();
    int shown = 0;
    for (const auto& row : wordsFrame->children()) {
        const auto id = rowNumber(*row);
        // A row without a numeric name gets a count of 0 and is hidden by the same test that drops
        // packs without words.
        const auto [cost, count] = id ? GameModel::wordPackCost(*id) : std::pair<int32_t, int32_t>{0, 0};
        const bool onSale = id && p && !contains(p->oWPs, *id) && count > 0;
        row->setActive(onSale);
        if (!onSale) continue;
        ++shown;
        uisupport::setTextAt(row.get(), "BuyButton/Label", std::to_string(cost));
        uisupport::setTextAt(row.get(), "WordCount", std::to_string(count) + "\nWords");
    }
    if (wordsLabel) wordsLabel->setActive(shown > 0);
    setHeader(wordsHeader, shown > 0);
    // The layout cannot be redone right here, as the rows were only just switched; the routine
    // waits for the frame to end.
    startRoutine(relayoutWords());
}

// The word rows' frame fits its rows again once the hidden ones are out of the layout.
engine::Routine StoreController::relayoutWords() {
    auto* layout = wordsFrame ? wordsFrame->getComponent<engine::VerticalLayout>() : nullptr;
    if (!layout) co_return;
    co_await engine::endOfFrame();
    // Switching the layout off for a frame and on again makes it start afresh before the explicit
    // layout call.
    layout->setEnabled(false);
    co_await engine::endOfFrame();
    layout->setEnabled(true);
    layout->layout();
}

// Header badges show the counts from GameModel, so updateStoreBadgeValues has to run before this.
// The starbursts on the rows are worked out here from the player's id lists and need prefs.
void StoreController::refreshBadges() {
    const Prefs* p = GameModel::gamePrefs.get();
    const auto badge = [](engine::GameObject* header, int32_t count) {
        engine::GameObject* b = uisupport::childAt(header, "NewItemsBadge");
        if (!b) return;
        b->setActive(count != 0);
        uisupport::setTextAt(b, "Quant", std::to_string(count));
    };
    badge(wordsHeader, GameModel::newWPs);
    badge(skinsHeader, GameModel::newSkins);
    if (!p) return;
    const auto starburst = [](engine::GameObject* tag, bool shown) {
        if (!tag) return;
        tag->setActive(shown);
        if (!shown) return;
        auto sprite = GameModel::skinMainAtlas ? GameModel::skinMainAtlas->sprite("Starburst") : nullptr;
        engine::showSprite(tag, sprite, "Starburst");
    };
    if (wordsFrame)
        for (const auto& row : wordsFrame->children())
            if (const auto id = rowNumber(*row))
                starburst(row->findQuiet("NewTag"), !contains(p->vWPs, *id) && !contains(p->oWPs, *id));
    const SkinsDB* db = GameModel::theSkinsDB.get();
    if (skinsFrame)
        for (const auto& row : skinsFrame->children())
            if (const auto id = rowNumber(*row))
                starburst(row->findQuiet("NewTag"), !contains(p->vSkn, *id) && db &&
                                                        db->skinName(*id) != "Unknown" &&
                                                        !contains(p->oSkin, *id));
}

// Moves the content rather than the view. For section 2 with its anchor at y = -1500, the content
// goes to 1500 - 100 = 1400. Section 1, an unknown number or a missing anchor returns to the top.
void StoreController::scrollToSection(int32_t section) {
    if (!storeContent) return;
    const char* anchor = section == 2   ? "Words"
                         : section == 3 ? "Skins"
                         : section == 4 ? "MosaicTokens"
                                        : nullptr;
    const float offset = section == 2 ? -100.f : -40.f;
    engine::GameObject* a = anchor ? storeContent->findQuiet(anchor) : nullptr;
    storeContent->transform().localPosition =
        a ? engine::Vec3{0, -a->transform().localPosition.y + offset, 0} : engine::Vec3{0, 0, 0};
}

// ---- real money ----

void StoreController::BuyStoreItem(const std::string& productId) {
    if (sfxOn())
        if (engine::Engine* eng = engine::Engine::current())
            if (engine::GameObject* sfx = eng->findGlobal("ButtonSFX"))
                if (auto* a = sfx->getComponent<engine::AudioSource>()) a->play();
    showBlocker(true);
    // The lock is set before InitiatePurchase, so an answer that arrives during that call can
    // clear it. Setting it afterwards would overwrite the answer and leave the pane blocked.
    purchaseInProgress = true;
    GameModel::inPurchase = 1;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* listener = eng ? eng->findGlobal("StoreListener") : nullptr;
    auto* iap = listener ? listener->getComponent<IAPManager>() : nullptr;
    if (iap) {
        iap->InitiatePurchase(productId);
    } else {
        // No purchase manager to answer: let the pane go at once.
        puchaseFailedWithReason("Purchase Failed - PurchasingUnavailable");
    }
}

void StoreController::update(float) {
    // Real-money outcomes reach the pane by this polling: whoever sets inPurchase to 0 releases
    // it, and the blocker goes on the next update.
    if (purchaseInProgress && !GameModel::inPurchase) {
        showBlocker(false);
        purchaseInProgress = false;
    }
}

// A cancellation by the user ends the purchase silently. Any other reason is shown in the error
// dialog, and the pane stays blocked until dismissErrorMessage clears inPurchase.
void StoreController::puchaseFailedWithReason(const std::string& reason) {
    if (reason.find("UserCancelled") != std::string::npos) {
        GameModel::inPurchase = 0;
        return;
    }
    uisupport::setTextAt(errorDialog, "Message", reason);
    if (errorDialog) errorDialog->setActive(true);
}

void StoreController::dismissErrorMessage() {
    if (errorDialog) errorDialog->setActive(false);
    GameModel::inPurchase = 0;
}

// ---- gold ----

void StoreController::buySkin(int32_t skinId) {
    const SkinsDB* db = GameModel::theSkinsDB.get();
    const int32_t cost = db ? db->skinCost(skinId) : 0;
    const std::string name = db ? db->skinName(skinId) : "";
    confirmWithGold(1, skinId, cost, 0,
                    "Are you sure you wish to purchase the " + name + " background for " +
                        std::to_string(cost) + " coins?");
}

void StoreController::buyWordPack(int32_t packId) {
    const int32_t cost = GameModel::wordPackCost(packId).first;
    // The pack's display name is read from its row, so the message has no name if the row or its
    // label is missing.
    engine::GameObject* row = wordsFrame ? wordsFrame->findQuiet(std::to_string(packId)) : nullptr;
    engine::Text* name = uisupport::textAt(row, "PackName");
    confirmWithGold(2, packId, cost, 0,
                    "Are you sure you wish to purchase " + (name ? name->text : std::string()) +
                        " WordPack for " + std::to_string(cost) + " coins?");
}

void StoreController::buyMosaicTokens(int32_t bundle) {
    // Guards the table index below: bundles 1 to 6 map to entries 0 to 5. Column 0 is the price in
    // gold and column 1 the number of tokens.
    if (bundle < 1 || bundle > 6) return;
    const int32_t cost = kTokenBundles[bundle - 1][0], quant = kTokenBundles[bundle - 1][1];
    const std::string message = bundle == 1 ? "Are you sure you wish to purchase 1 Mosaic Token for " +
                                                  std::to_string(cost) + " coins?"
                                            : "Are you sure you wish to purchase " + std::to_string(quant) +
                                                  " Mosaic Tokens for " + std::to_string(cost) + " coins?";
    confirmWithGold(3, bundle, cost, quant, message);
}

void StoreController::confirmWithGold(int32_t type, int32_t id, int32_t cost, int32_t quant,
                                      const std::string& message) {
    // The order is stored with its price, so purchaseComplete charges the amount quoted in the
    // message instead of looking it up again.
    pendingPurchaseType = type;
    pendingPurchaseID = id;
    pendingPurchaseCost = cost;
    pendingPurchaseQuant = quant;
    showBlocker(true);
    purchaseInProgress = true;
    GameModel::inPurchase = 1;
    // Having exactly the cost is enough. On a shortfall the lock stays on behind the out-of-gold
    // dialog until cancelOutOfGoldDialog releases it.
    if (GameModel::myGold < cost) {
        if (UIController* u = ui()) u->showOutOfGoldDialog();
        return;
    }
    uisupport::setTextAt(confirmDialog, "Message", message);
    if (confirmDialog) confirmDialog->setActive(true);
}

void StoreController::cancelPurchase() {
    // A type of 0 means no order is pending, and purchaseComplete then charges nothing.
    pendingPurchaseType = pendingPurchaseID = pendingPurchaseCost = 0;
    showBlocker(false);
    purchaseInProgress = false;
    GameModel::inPurchase = 0;
    if (confirmDialog) confirmDialog->setActive(false);
}

void StoreController::cancelOutOfGoldDialog() {
    showBlocker(false);
    purchaseInProgress = false;
    GameModel::inPurchase = 0;
}

// Returns true only when the gold was actually spent, so callers must hand out goods on true
// alone.
bool StoreController::purchaseWithGold(int32_t price, int32_t pType, int32_t pItemID) {
    // A negative price would pass the balance test below, so it has to be refused first.
    if (price < 0) return false;
    // The balance is tested again here because it may have changed while the confirmation dialog
    // was open.
    if (GameModel::myGold < price) {
        if (UIController* u = ui()) u->showOutOfGoldDialog();
        return false;
    }
    GameCore::consumeVirtualCurrencyImmediate(price, pType, pItemID);
    SCUpdateGoldBalance.raise("gp", -1);
    if (UIController* u = ui()) u->updateNewItemsBadge();
    return true;
}

void StoreController::purchaseComplete() {
    showBlocker(false);
    purchaseInProgress = false;
    GameModel::inPurchase = 0;
    if (confirmDialog) confirmDialog->setActive(false);
    const int32_t type = pendingPurchaseType, id = pendingPurchaseID, cost = pendingPurchaseCost,
                  quant = pendingPurchaseQuant;
    // The order is copied to locals and cleared before any gold moves. A second press of the
    // confirm button therefore finds type 0 and cannot charge twice.
    pendingPurchaseType = pendingPurchaseID = pendingPurchaseCost = pendingPurchaseQuant = 0;
    Prefs* p = GameModel::gamePrefs.get();
    if (type == 0 || !p) return;
    // Everything below grants goods, so a refused payment must leave here.
    if (!purchaseWithGold(cost, type, id)) return;
    if (type == 3) {
        GameModel::awardMT(true, quant, 199, true);
        GameModel::updateCloudGameScores(true);
        // Token bundles reuse the consumable animation: bundle 1 becomes code 16, which flies 1
        // token, and bundle 6 becomes code 21, which flies 100.
        storeConsumablePurchased(id + 15);
    } else if (type == 2) {
        // The refresh at the end of this branch reads oWPs, so the id must be added first for the
        // row to disappear.
        addOnce(p->oWPs, id);
        addOnce(p->aWPs, id);
        GameModel::SavePrefs(true, true);
        GameModel::updateCloudGameScores(true);
        refreshWordPackRows();
    } else if (type == 1) {
        // A bought skin is also put on at once, and the pane closes to show it. Its row is not
        // refreshed here; the next onEnable does that.
        p->cSkin = id;
        addOnce(p->oSkin, id);
        GameModel::SavePrefs(true, true);
        GameModel::updateCloudGameScores(true);
        if (UIController* u = ui()) {
            u->setSkin();
            u->hitButtonForced("back");
            // The pane went with the first "back"; the second one waits on the interface.
            if (u->curState == UIController::UI_IN_CROSSWORD) u->startRoutine(pressBackAfter(u, 0.15f));
        }
    }
    // Ownership has changed, so the counts are recomputed before the badges here and on the
    // "GPIndicator" object are redrawn.
    GameModel::updateStoreBadgeValues();
    refreshBadges();
    if (engine::Engine* eng = engine::Engine::current())
        if (auto* gp = indicator(eng->findGlobal("GPIndicator"))) gp->updateNewItemsBadge();
}

void StoreController::trySkin(int32_t skinId) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    GameModel::trySkin = skinId;
    // The trial ends 180 units of timestamp() from now: started at 1000, it stops at 1180. A new
    // trial replaces the skin and the end of a running one.
    GameModel::trySkinStop = GameModel::timestamp() + 180;
    // Saved right away, so the try button stays hidden for this skin when the rows are next
    // refreshed.
    addOnce(p->skTry, skinId);
    GameModel::SavePrefs(true, true);
    UIController* u = ui();
    if (u) {
        u->hitButtonForced("back");
        u->setSkin();
    }
    if (GameModel::analyticsReady)
        engine::Services::analytics().logEvent("try_skin", {{"skin_id", std::to_string(skinId)}});
}

// ---- fly-ins ----

void StoreController::storeConsumablePurchased(int32_t code) {
    // Plays the currency first and then the items one after another. Code 8 flies 1100 gold at
    // once and starts its four items after 1.1, 1.3, 1.5 and 1.7 seconds; code 11 has no currency,
    // so its items start at 0 and 0.2.
    const auto it =
        std::find_if(flyIns().begin(), flyIns().end(), [code](const FlyIn& f) { return f.code == code; });
    if (it == flyIns().end()) return;
    const std::string row = it->row;
    float wait = 0;
    if (it->amount > 0) {
        engine::GameObject* icon = uisupport::childAt(storeContent, row + (it->gold ? "/Gold" : "/Icon"));
        CurrencyController* target = indicator(it->gold ? goldIndicator : mosaicTokenIndicator);
        if (icon && target) {
            const engine::Vec3 at = icon->worldPosition();
            target->rewardAnimation(it->amount, at.x, at.y, at.z, false, 0,
                                    it->gold ? GameModel::myGold : GameModel::myMTokens);
            wait = 1.1f;
        } else {
            // With no icon to fly from, the indicator is still told to update, and the items need
            // only a short pause.
            if (target) target->updateBalance("", -99);
            wait = 0.5f;
        }
    }
    for (const char* item : it->items) {
        // An item missing from the row is skipped without adding to the wait, so the others follow
        // without a gap.
        if (uisupport::childAt(storeContent, row + "/" + item)) {
            startRoutine(storeItemAnimate(row + "/" + item, wait));
            wait += 0.2f;
        }
    }
}

// The path is taken by value because the routine outlives the caller's temporary string. Objects
// are looked up after the wait, not before, since the scene may have changed meanwhile.
engine::Routine StoreController::storeItemAnimate(std::string iconPath, float wait) {
    co_await engine::wait(wait);
    // If the player has left the store during the wait, there is nothing to animate from.
    if (GameModel::theUIState != UIController::UI_IN_STORE) co_return;
    engine::GameObject* icon = uisupport::childAt(storeContent, iconPath);
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* target = eng ? eng->findGlobal("GPIndicator") : nullptr;
    // The target falls back from the global indicator to the pane's own gold indicator, and to the
    // origin if neither exists.
    if (!target) target = goldIndicator;
    if (!icon || !scene || spriteAnimatorTemplate.empty()) co_return;
    // The flying copy is placed beside the pane, not inside it, so hiding the pane does not hide
    // the copy.
    engine::GameObject* parent = pane() ? pane()->parent() : nullptr;
    engine::GameObject* fly = scene->instantiate(spriteAnimatorTemplate, parent);
    if (!fly) co_return;
    if (engine::Image* shown = fly->getComponent<engine::Image>())
        if (engine::Image* from = icon->getComponent<engine::Image>()) {
            // The template is generic; it takes on the look of the item by copying both the sprite
            // and its asset reference.
            shown->sprite = from->sprite;
            shown->spriteAsset = from->spriteAsset;
        }
    uisupport::flyItemIn(fly, icon->worldPosition(), target ? target->worldPosition() : engine::Vec3{}, 0.5f,
                         sfxOn());
}
