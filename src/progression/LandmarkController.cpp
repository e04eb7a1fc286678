// The landmarks pane and the landmarks' forward steps: discovery at main-scene start, build stages and
// bank-paid steps after a level, unveiling and upgrading with gold, collecting coins.
#include "progression/LandmarkController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/LandmarksDB.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/Widgets.h"
#include "progression/SceneLookup.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {
// Seconds between two parts of the post-level chain: before a step's card opens, before the next
// step is looked for, and the delay handed to the interface when the chain ends.
constexpr double kStepDelay = 0.25;
constexpr double kWarmDelay = 0.1;
constexpr double kRefreshSeconds = 0.5;
constexpr float kSecondsPerDay = 86400.0f;
// Landmark 1 starts producing with eight hours of coins already waiting.
constexpr uint32_t kFirstLandmarkHeadStart = 8 * 3600;
// The card shown for a step closes back to this controller.
constexpr int32_t kCallbackLandmarkLogic = 1;
// Pictures asked for by the pane.
constexpr int32_t kPaneCallback = 1;
// The highest production level, and also the number of star objects a card has, so a new level
// needs a matching StarN object on each card as well as further buildCost and cpd entries.
constexpr int32_t kTopLevel = 3;
constexpr int32_t kSourceBuildStage = 101;
constexpr int32_t kSourceCollector = 102;
constexpr int32_t kSpendUnveil = 301;
constexpr const char* kFixedAtlas = "Atlases/FixedAtlas/";
const char* const kCardsPath = "Scroll View/Viewport/Content";

// Bounds-checked read of a landmark table: an index outside the list gives 0. Callers depend on
// this for short tables, so a missing cost reads as nothing to pay and a missing stage length as
// already reached.
int32_t entry(const std::vector<int32_t>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
    return list[static_cast<size_t>(index)];
}

std::string twoDigits(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The four per-landmark arrays of the record all hold an entry for `id`.
bool recordHolds(const Prefs& p, int32_t id) {
    // The size comparison uses an unsigned copy, but the id >= 1 test comes first in the result,
    // so zero and negative ids are rejected before the copy matters. A true result makes slot id -
    // 1 valid in the four arrays, which is why callers index them without further checks.
    const auto n = static_cast<size_t>(id);
    return id >= 1 && p.lmSt.size() >= n && p.lmLev.size() >= n && p.lmAC.size() >= n && p.lmLCT.size() >= n;
}

// `seconds` before `now`, never before the clock's start.
uint32_t before(uint32_t now, uint32_t seconds) {
    // The times are unsigned, so a plain subtraction could wrap to a moment far in the future.
    // With now at 100 and seconds at 300 the result is 0.
    return now > seconds ? now - seconds : 0;
}

// The seconds of production `coins` stand for at `perDay` coins a day, in single precision.
uint32_t productionSeconds(int32_t coins, int32_t perDay) {
    // The inverse of production: 50 coins at 200 a day are 50 * 86400 / 200 = 21600 seconds. The
    // cast drops any fraction, so 1 coin at 7 a day gives 12342 seconds. The guard also keeps a
    // rate of zero out of the division.
    if (coins <= 0 || perDay <= 0) return 0;
    return static_cast<uint32_t>(static_cast<float>(coins) * kSecondsPerDay / static_cast<float>(perDay));
}

engine::GameObject* child(engine::GameObject* root, std::string_view path) {
    // An empty path means the root itself, which lets dressBar style the bar object with the same
    // helper it uses for the bar's children. A null root or a missing child gives null, and the
    // setters below then do nothing, so a card may lack optional parts.
    if (!root) return nullptr;
    return path.empty() ? root : root->findQuiet(path);
}

void setActive(engine::GameObject* root, std::string_view path, bool active) {
    if (engine::GameObject* go = child(root, path)) go->setActive(active);
}

void setText(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (engine::GameObject* go = child(root, path))
        if (auto* t = go->getComponent<engine::Text>()) t->text = text;
}

// A built-in sprite by name onto an image.
void setSprite(engine::GameObject* root, std::string_view path, const std::string& name) {
    if (engine::GameObject* go = child(root, path))
        if (auto* img = go->getComponent<engine::Image>()) {
            // Name and asset are set as a pair: a sprite given by name drops the asset a previous
            // skin or landmark picture may have left on the image.
            img->sprite = name;
            img->spriteAsset = nullptr;
        }
}

// A sprite of the applied skin's atlas onto an image.
void setSkinSprite(engine::GameObject* root, std::string_view path, const std::string& name) {
    const auto& atlas = GameModel::skinMainAtlas;
    // Without a loaded skin atlas the image keeps what it shows now instead of being emptied.
    if (!atlas) return;
    if (engine::GameObject* go = child(root, path))
        if (auto* img = go->getComponent<engine::Image>()) {
            img->sprite = name;
            img->spriteAsset = atlas->sprite(name);
        }
}

// A card's progress bar in the applied skin's bar sprites and fill.
void dressBar(engine::GameObject* bar) {
    if (!bar) return;
    setSkinSprite(bar, "", "ProgressBG");
    setSkinSprite(bar, "Progress", "ProgressBG");
    setSkinSprite(bar, "ProgressFrame", "ProgressFrame");
    setSprite(bar, "Progress/Fill", "ProgressFills/ProgressFill" + std::to_string(GameModel::lastSkin));
}

void setFill(engine::GameObject* root, std::string_view path, float amount) {
    if (engine::GameObject* go = child(root, path))
        if (auto* img = go->getComponent<engine::Image>()) img->setFillAmount(amount);
}

void colourGradient(engine::GameObject* go, const char* code) {
    if (!go || !GameModel::theSkinsDB) return;
    if (auto* g = go->getComponent<UIGradient>()) {
        g->m_color1 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, code, 1);
        g->m_color2 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, code, 2);
    }
}

void sendEvent(const std::string& name, int32_t id, const char* param = "item_name") {
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent(name, {{param, twoDigits(id)}});
}

// The globe of a collector holding `coins` of `size`: tenths full, the halves going to the even tenth.
std::string globeSprite(int32_t coins, int32_t size) {
    // Globes 00 and 10 are kept for exactly empty and full collectors, so the steps between are
    // clamped to 1-9. Of a size of 100, 1 coin rounds to 0 but shows 01, 25 is 2.5 and shows 02,
    // 75 is 7.5 and shows 08, and 99 rounds to 10 but shows 09. A size of zero or less never
    // reaches the division, since positive coins already count as full.
    if (coins <= 0) return "LMCGlobe00";
    if (coins >= size) return "LMCGlobe10";
    const float tenths = static_cast<float>(coins) / static_cast<float>(size) * 10.0f;
    const auto k = std::clamp(static_cast<int32_t>(std::nearbyint(tenths)), 1, 9);
    return "LMCGlobe" + twoDigits(k);
}

bool parseInt(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 10 is given explicitly so that a card name such as "08" reads as 8 and not as a
    // malformed octal number. Trailing characters make the parse fail, and out is written only on
    // success.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}
}  // namespace

const char* LandmarkController::tagName(lmETag tag) {
    // The tag's value is the index here, so the order of the names must follow the order of
    // lmETag. The names are also the child objects that preloadLandmarkElements looks up on a
    // card.
    static const char* const names[] = {"Country", "Icon", "Flag", "Name", "Loc", "Potential", "MosToGo"};
    return names[static_cast<int>(tag)];
}

bool LandmarkController::readFields(engine::ComponentFields& f) {
    // The chain stops at the first field that fails to read, so later references then keep their
    // earlier values. References left null by the scene data can still be filled by
    // bindSceneObjects or by the lookups in ui() and onboarding().
    return f.ref("uiController", &uiObject_) && f.ref("onboardingController", &onboardingObject_) &&
           f.ref("gameController", &gameObject_) && f.ref("landmarksPane", &landmarksPane) &&
           f.ref("landmarkList", &landmarkList) && f.ref("landmarkConfirmDialog", &landmarkConfirmDialog) &&
           f.ref("goldIndicator", &goldIndicator);
}

void LandmarkController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    // Each scene pointer read by readFields has to be in this list as well; one left out would go
    // on pointing at the object from before the remap.
    for (engine::GameObject** ref : {&uiObject_, &onboardingObject_, &gameObject_, &landmarksPane,
                                     &landmarkList, &landmarkConfirmDialog, &goldIndicator})
        *ref = remap(*ref);
}

UIController* LandmarkController::ui() {
    // Looked up on first use and then kept. A failed lookup is tried again on the next call and
    // can still give null, so callers test the result.
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

OnboardingController* LandmarkController::onboarding() {
    if (!onboardingController)
        onboardingController = neighbours::componentOn<OnboardingController>(onboardingObject_, "GameSetup");
    return onboardingController;
}

void LandmarkController::awake() {
    elTime = static_cast<float>(engine::Time::time());
}

void LandmarkController::onEnable() {
    // Pictures can finish loading long after they were asked for; this event carries the picture
    // number and the callback code back to the pane.
    GameModel::GMLandmarkSpriteLoaded.subscribe(
        this, [this](int32_t img, int32_t callback) { updateLandmarkSprite(img, callback); });
}

void LandmarkController::onDisable() {
    // The picture subscription is tied to this component and ends with it.
}

void LandmarkController::bindSceneObjects() {
    engine::Engine* eng = engine::Engine::current();
    auto find = [eng](const char* name) { return eng ? eng->findQuiet(name) : nullptr; };
    // References already set by the scene are kept. The pane has to be resolved before the list
    // and the collect-all button, because both are found beneath it.
    if (!landmarksPane) landmarksPane = find("Canvas/LandmarksPane");
    if (!landmarkList) landmarkList = child(landmarksPane, kCardsPath);
    if (!landmarkConfirmDialog) landmarkConfirmDialog = find("Canvas/LandmarkConfirmDialog");
    if (!goldIndicator) goldIndicator = find("Canvas/GoldIndicator");
    if (engine::GameObject* all = child(landmarksPane, "CollectAllRewards")) {
        collectAllRewardsButton = all->getComponent<engine::Button>();
        if (engine::GameObject* label = all->findQuiet("Text"))
            collectAllRewardsButtonLabel = label->getComponent<engine::Text>();
    }
}

void LandmarkController::start() {
    // Binding comes first because both preloads walk landmarkList and quietly do nothing without
    // it. Discovery is started only when no update is required and landmarks are switched on in
    // the player's record.
    bindSceneObjects();
    preloadLandmarkElements();
    preloadLandmarkSprites();
    const Prefs* p = GameModel::gamePrefs.get();
    if (!GameModel::updateRequired && p && p->lmksOn) startRoutine(checkForDiscoveredLandmarks());
}

bool LandmarkController::receiveCall(const std::string& method, const std::string& arg) {
    int32_t id = 0;
    // The id is parsed as part of the condition, so a call with a malformed number matches no
    // branch and returns false, the same answer as for an unknown method name.
    if (method == "completeLandmarkUpgrade" && parseInt(arg, id)) {
        completeLandmarkUpgrade(id);
    } else if (method == "collectLandmarkCoins" && parseInt(arg, id)) {
        collectLandmarkCoins(id);
    } else if (method == "confirmLandmarkUpgrade") {
        confirmLandmarkUpgrade();
    } else if (method == "cancelLandmarkUpgrade") {
        cancelLandmarkUpgrade();
    } else if (method == "collectAllLandmarkCoins") {
        collectAllLandmarkCoins();
    } else if (method == "preloadLandmarkSprites") {
        preloadLandmarkSprites();
    } else {
        return false;
    }
    return true;
}

// ---- cards and pictures ----

void LandmarkController::preloadLandmarkElements() {
    if (!landmarkList) return;
    // Cards are recognised by their numeric names, and other children are skipped. An element is
    // stored under id * 100 + tag, so landmark 7's elements lie in the range starting at 700. A
    // child that was not found is stored as null, which is why readers test the pointer as well as
    // the entry.
    for (const auto& card : landmarkList->children()) {
        int32_t id = 0;
        if (!parseInt(card->name(), id)) continue;
        for (int32_t tag = country; tag <= mostogo; ++tag)
            lmElems[id * 100 + tag] = card->findQuiet(tagName(static_cast<lmETag>(tag)));
    }
}

void LandmarkController::preloadLandmarkSprites() {
    startRoutine(warmLandmarkSprites());
}

engine::Routine LandmarkController::warmLandmarkSprites() {
    // The short wait is followed by a fresh read of the record, so the requests use the landmark
    // states as they are after the delay.
    co_await engine::wait(kWarmDelay);
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || !landmarkList) co_return;
    for (const auto& card : landmarkList->children()) {
        int32_t id = 0;
        if (!parseInt(card->name(), id) || id < 1 || p->lmSt.size() < static_cast<size_t>(id)) continue;
        // A picture number is id * 100 + state: landmark 3 in state 2 asks for 302. The callback
        // code marks the request as the pane's, so updateLandmarkSprite accepts the answer.
        GameModel::landmarkSprite(id * 100 + p->lmSt[static_cast<size_t>(id - 1)], kPaneCallback);
    }
}

void LandmarkController::updateLandmarkSprite(int32_t img, int32_t callback) {
    // The event is shared by other requesters, so answers carrying another callback code are
    // ignored here. For the pane's own, 302 / 100 gives back landmark 3, and the remainder is the
    // state the picture belongs to.
    if (callback != kPaneCallback) return;
    const int32_t id = img / 100;
    const Prefs* p = GameModel::gamePrefs.get();
    // A picture of a state the landmark has left since it was asked for stays off the card.
    if (!p || id < 1 || p->lmSt.size() < static_cast<size_t>(id) ||
        img != id * 100 + p->lmSt[static_cast<size_t>(id - 1)])
        return;
    const auto it = lmElems.find(id * 100 + icon);
    if (it == lmElems.end() || !it->second) return;
    if (auto* image = it->second->getComponent<engine::Image>()) {
        image->sprite.clear();
        // Asked for with callback 0, not the pane's code, so an event raised by this request would
        // be turned away at the top of the method instead of bringing it round again.
        image->spriteAsset = GameModel::landmarkSprite(img, 0);
    }
}

engine::GameObject* LandmarkController::cardFor(int32_t id) const {
    // Card objects are named with two digits, so landmark 7 is found as "07". The lookup is made
    // anew on each call and gives null when the pane or the card is absent.
    return child(landmarksPane, std::string(kCardsPath) + "/" + twoDigits(id));
}

void LandmarkController::update(float) {
    const auto now = static_cast<float>(engine::Time::time());
    // The work runs at most about twice a second. The clock is moved on even when the pane is
    // hidden, so the first refresh after opening can come up to half a second later;
    // showLandmarksPane covers that gap by drawing the cards itself.
    if (now - elTime <= kRefreshSeconds) return;
    const Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (p && db && p->lmksOn && landmarksPane && landmarksPane->activeInHierarchy()) {
        // Only producing landmarks are redrawn, because their waiting coins grow with time alone.
        // Other cards change through a step or a gold payment.
        const auto count = static_cast<int32_t>(p->lmLCT.size());
        for (int32_t id = 1; id <= count; ++id)
            if (db->landmarkIsProducing(id))
                if (engine::GameObject* card = cardFor(id)) updateLandmarkCard(card);
        setCollectAllRewardsActive(db->allLandmarkRewards() != 0);
    }
    elTime = now;
}

void LandmarkController::setCollectAllRewardsActive(bool active) {
    if (collectAllRewardsButton) collectAllRewardsButton->interactable = active;
    if (collectAllRewardsButtonLabel)
        collectAllRewardsButtonLabel->color = active ? engine::Color{1, 1, 1, 1} : dimColor;
}

void LandmarkController::showLandmarksPane() {
    // Cleared before the cards are drawn: the first undiscovered card in list order then shows how
    // many mosaics are still to go and sets the flag, and the later ones hide that line.
    lmpMosToGoShown = false;
    lmPanelCoinsCollected = false;
    colourGradient(child(landmarksPane, "Frame"), "stbg");
    if (engine::GameObject* list = landmarkList ? landmarkList : child(landmarksPane, kCardsPath))
        for (const auto& card : list->children()) updateLandmarkCard(card.get());
    if (GameModel::theLandmarksDB)
        setCollectAllRewardsActive(GameModel::theLandmarksDB->allLandmarkRewards() != 0);
}

// Draws one card from the record. The state counts through the landmark's life: with 3 stages, 0
// is undiscovered, 1-3 are the stages under construction, 4 is built but not unveiled, and 5-7 are
// production levels 1-3. The first part draws the collector by production level, the second
// chooses one of three layouts by state. Cards are reused between layouts, so a branch must also
// hide the parts another one may have switched on.
void LandmarkController::updateLandmarkCard(engine::GameObject* card) {
    if (!card) return;
    int32_t id = 0;
    if (!parseInt(card->name(), id)) return;
    colourGradient(card, "stfg");
    const Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    // Past this check the slot and the table entry are both valid. A card whose landmark is not in
    // the record or the database gets the skin's colours and otherwise keeps its present look.
    if (!p || !db || !recordHolds(*p, id)) return;
    const LandmarkElement* lm = db->element(id);
    if (!lm) return;
    const auto slot = static_cast<size_t>(id - 1);
    const int32_t stages = static_cast<int32_t>(lm->stgLevels.size());
    const int32_t level = db->landmarkProductionLevel(id);
    const int32_t s = p->lmSt[slot];
    const int32_t bank = p->lmAC[slot];
    const int32_t boards = p->lmLev[slot];

    if (level >= 1) {
        setActive(card, "Country", false);
        setActive(card, "Flag", true);
        setActive(card, "CollectorProgress", true);
        const int32_t coins = db->landmarkCurReward(id);
        const int32_t size = db->landmarkCollectorSize(id);
        setSprite(card, "CollectorProgress/ProgressGlobe", kFixedAtlas + globeSprite(coins, size));
        setText(card, "CollectorProgress/CollectorPBText", std::to_string(coins));
        setText(card, "CollectorProgress/CollectorPBSize", std::to_string(size));
        for (int32_t star = 1; star <= kTopLevel; ++star)
            setActive(card, "CollectorProgress/Star" + std::to_string(star), level >= star);
    } else {
        setActive(card, "Country", true);
        setActive(card, "Flag", false);
        setActive(card, "CollectorProgress", false);
    }

    if (s == 0) {
        setActive(card, "Name", false);
        setActive(card, "Loc", false);
        setActive(card, "Potential", true);
        if (!lmpMosToGoShown) {
            // Discovery needs mMax to be greater than mosNum, hence the extra 1. With mosNum 20
            // and mMax 18 the result is 20 - 18 + 1 = 3, and at mMax 21 the landmark is due for
            // discovery.
            const int32_t n = lm->mosNum - p->mMax + 1;
            setActive(card, "MosToGo", true);
            setText(card, "MosToGo",
                    n >= 2 ? std::to_string(n) + " Default Mosaics To Go" : "1 Default Mosaic To Go");
            lmpMosToGoShown = true;
        } else {
            setActive(card, "MosToGo", false);
        }
        for (const char* hidden : {"BuildLabel", "UpgradeBankLabel", "UpgradeLabel", "CompleteButton",
                                   "CollectorProgress", "UpgradesComplete", "FinalCPD"})
            setActive(card, hidden, false);
        // Coins can already be in the bank before the landmark is discovered; they are shown when
        // there are some, since they count towards the later costs.
        if (bank != 0) {
            setActive(card, "UpgradeBankLabel", true);
            setText(card, "UpgradeBankLabel/Value", std::to_string(bank));
            setSkinSprite(card, "UpgradeBankLabel/Coin", "GoldCoin");
        }
    } else if (s > stages) {
        setActive(card, "Name", true);
        setActive(card, "Loc", true);
        for (const char* hidden : {"Potential", "MosToGo", "BuildLabel", "UpgradeBankLabel"})
            setActive(card, hidden, false);
        if (level < kTopLevel) {
            setActive(card, "UpgradeLabel", true);
            setActive(card, "CompleteButton", true);
            setActive(card, "UpgradesComplete", false);
            setActive(card, "FinalCPD", false);
            if (GameModel::skinMainAtlas) {
                dressBar(child(card, "UpgradeLabel/UpgradeProgressBar"));
                setSkinSprite(card, "CompleteButton/Label/Coin", "GoldCoin");
            }
            // The level is also the index of the next cost: level 0 pays buildCost[0] for the
            // unveiling, level 1 pays buildCost[1] for level 2. With a target of 500 and 120
            // banked, the button asks for 380 and the bar reads 120/500. A bank above the target
            // makes the price 0, not negative.
            const int32_t target = entry(lm->buildCost, level);
            const int32_t cost = std::max(0, target - bank);
            if (level == 0) {
                setText(card, "UpgradeLabel", "Unveil Landmark");
                setText(card, "CompleteButton/Label", "Unveil  " + std::to_string(cost));
                setText(card, "UpgradeLabel/UpgradeResultLabel",
                        "+" + std::to_string(entry(lm->cpd, 0)) + " Coins/Day");
            } else {
                // Level n earns cpd[n - 1], so the next level's rate is at index level. Rates of
                // 100 and 150 are shown as "100 +50 Coins/Day".
                const int32_t now = entry(lm->cpd, level - 1);
                setText(card, "UpgradeLabel", "Upgrade to Level " + std::to_string(level + 1));
                setText(card, "CompleteButton/Label", "Upgrade  " + std::to_string(cost));
                setText(
                    card, "UpgradeLabel/UpgradeResultLabel",
                    std::to_string(now) + " +" + std::to_string(entry(lm->cpd, level) - now) + " Coins/Day");
            }
            startRoutine(updateUpgradeButton(card->serial(), id));
            setText(card, "UpgradeLabel/UpgradeProgressBar/UpgradePBText",
                    std::to_string(bank) + "/" + std::to_string(target) + " Coins");
            // A target of zero counts as fully paid, which avoids the division and fills the bar.
            const float share = target > 0 ? static_cast<float>(bank) / static_cast<float>(target) : 1.0f;
            setFill(card, "UpgradeLabel/UpgradeProgressBar/Progress", share);
            setFill(card, "UpgradeLabel/UpgradeProgressBar/Progress/Fill", share);
        } else {
            setActive(card, "UpgradeLabel", false);
            setActive(card, "CompleteButton", false);
            setActive(card, "UpgradesComplete", true);
            setActive(card, "FinalCPD", true);
        }
    } else {
        setActive(card, "Name", true);
        setActive(card, "Loc", true);
        for (const char* hidden : {"Potential", "MosToGo", "UpgradeLabel", "CompleteButton",
                                   "CollectorProgress", "UpgradesComplete", "FinalCPD"})
            setActive(card, hidden, false);
        setActive(card, "BuildLabel", true);
        setActive(card, "UpgradeBankLabel", true);
        if (GameModel::skinMainAtlas) {
            dressBar(child(card, "BuildLabel/BuildProgressBar"));
            setSkinSprite(card, "BuildLabel/BuildProgressBar/Coin", "GoldCoin");
            setSkinSprite(card, "UpgradeBankLabel/Coin", "GoldCoin");
        }
        // Stages count from 1 and the table from 0, so state 2 reads the second entry. With 3
        // levels finished of 12 needed, the bar stands at a quarter.
        const int32_t needed = entry(lm->stgLevels, s - 1);
        setText(card, "BuildLabel", "Build " + std::to_string(s) + " of " + std::to_string(stages));
        setText(card, "BuildLabel/BuildProgressBar/BuildPBText",
                std::to_string(boards) + "/" + std::to_string(needed) + " Levels");
        const float share = needed > 0 ? static_cast<float>(boards) / static_cast<float>(needed) : 1.0f;
        setFill(card, "BuildLabel/BuildProgressBar/Progress", share);
        setFill(card, "BuildLabel/BuildProgressBar/Progress/Fill", share);
        setText(card, "BuildLabel/BuildProgressBar/Reward", "+" + std::to_string(lm->stgReward));
        setText(card, "UpgradeBankLabel/Value", std::to_string(bank));
    }

    // The picture follows the state, so it is asked for on each redraw. One that finishes loading
    // later reaches the card through updateLandmarkSprite, provided the state is still the same.
    if (engine::GameObject* go = child(card, "Icon"))
        if (auto* image = go->getComponent<engine::Image>()) {
            image->sprite.clear();
            image->spriteAsset = GameModel::landmarkSprite(id * 100 + s, kPaneCallback);
        }
}

engine::Routine LandmarkController::updateUpgradeButton(uint64_t cardSerial, int32_t id) {
    // The button's label text has just been changed, and its rendered size is not up to date until
    // the frame has been drawn. Measuring earlier would size the label for the old text.
    co_await engine::endOfFrame();
    // The card is looked up again: it may have gone meanwhile.
    engine::GameObject* card = cardFor(id);
    // The serial tells the original card from a new one with the same name, so a pane rebuilt
    // during the wait is left alone.
    if (!card || card->serial() != cardSerial) co_return;
    engine::GameObject* label = card->findQuiet("CompleteButton/Label");
    if (!label) co_return;
    if (auto* text = label->getComponent<engine::Text>()) {
        const engine::Vec2 size = text->renderedSize();
        label->rect().sizeDelta = {size.x + 75.0f, size.y};
    }
}

// ---- unveiling and upgrading with gold ----

void LandmarkController::completeLandmarkUpgrade(int32_t lmID) {
    // The first half of a gold payment: it works out the price, turns the player to the
    // out-of-gold dialog when the balance is short, and otherwise asks for confirmation. Nothing
    // is spent or stored in the record here. Landmarks not yet built and those at the top level
    // have nothing to buy.
    if (GameModel::runningOB) return;
    const Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (!p || !db || !recordHolds(*p, lmID)) return;
    const int32_t level = db->landmarkProductionLevel(lmID);
    if (level < 0 || level >= kTopLevel) return;
    const LandmarkElement& lm = *db->element(lmID);
    const int32_t cost = std::max(0, entry(lm.buildCost, level) - p->lmAC[static_cast<size_t>(lmID - 1)]);
    const std::string message =
        level == 0 ? "Are you sure you wish to unveil " + lm.name + " for " + std::to_string(cost) + " coins?"
                   : "Are you sure you wish to upgrade " + lm.name + " to Level " +
                         std::to_string(level + 1) + " for " + std::to_string(cost) + " coins?";
    if (GameModel::myGold < cost) {
        if (UIController* u = ui()) u->showOutOfGoldDialog();
        return;
    }
    // The id and the price wait here while the dialog is open; confirmLandmarkUpgrade takes no
    // arguments and works from these two, so they must be set before the dialog is shown.
    lmUpgradeID = lmID;
    lmUpgradeCost = cost;
    requestConfirmLandmarkUpgrade(message);
}

void LandmarkController::requestConfirmLandmarkUpgrade(const std::string& message) {
    if (!landmarkConfirmDialog) return;
    setText(landmarkConfirmDialog, "Message", message);
    landmarkConfirmDialog->setActive(true);
}

void LandmarkController::cancelLandmarkUpgrade() {
    if (landmarkConfirmDialog) landmarkConfirmDialog->setActive(false);
}

void LandmarkController::confirmLandmarkUpgrade() {
    const int32_t id = lmUpgradeID;
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (!p || !db || !recordHolds(*p, id)) return;
    // Read before the state is raised, and kept as the old level through the rest of the method.
    // It therefore remains the index of the cost being paid, of the new level's rate and of the
    // spend code, which is 301 for an unveiling and 302 or 303 for the upgrades.
    const int32_t level = db->landmarkProductionLevel(id);
    if (level < 0 || level >= kTopLevel) return;
    const LandmarkElement& lm = *db->element(id);
    const auto slot = static_cast<size_t>(id - 1);

    cancelLandmarkUpgrade();
    GameCore::consumeVirtualCurrencyImmediate(lmUpgradeCost, kSpendUnveil + level, id);
    if (goldIndicator)
        if (auto* gold = goldIndicator->getComponent<CurrencyController>()) gold->updateBalance("gp", -1);
    const uint32_t now = GameModel::timestamp();
    if (level >= 1) {
        // The coins already waiting stay waiting, counted at the new level's rate.
        const int32_t pending = db->landmarkCurReward(id);
        // The collection time is moved back so that the waiting coins reappear at the new rate.
        // With 50 coins waiting and a new rate of 200 a day, it becomes 21600 seconds before now.
        // The amount has to be read before the state changes below, or it would be worked out for
        // the new level.
        p->lmLCT[slot] = before(now, productionSeconds(pending, entry(lm.cpd, level)));
    } else {
        p->lmLCT[slot] = now;
    }
    // The gold paid goes through the bank and the full cost is then taken out of it. With 120
    // banked and a cost of 500, 380 is added and 500 removed, leaving 0. With 600 banked the price
    // was 0, and 100 stays for the next upgrade.
    p->lmAC[slot] += lmUpgradeCost;
    p->lmSt[slot] = static_cast<int16_t>(p->lmSt[slot] + 1);
    p->lmAC[slot] -= entry(lm.buildCost, level);
    GameModel::SavePrefs(true, true);
    GameModel::updateCloudGameScores(false);

    if (engine::GameObject* card = cardFor(id)) {
        // The particles are cleared first so that a reveal still running from an earlier purchase
        // starts afresh.
        if (engine::GameObject* reveal = card->findQuiet("RevealPS"))
            if (auto* ps = reveal->getComponent<engine::ParticleSystem>()) {
                ps->clear();
                ps->play();
            }
        updateLandmarkCard(card);
        if (p->sfxOn == 1)
            if (engine::GameObject* audio = card->findQuiet("UpgradeAudio"))
                if (auto* src = audio->getComponent<engine::AudioSource>()) src->play();
    }
    sendEvent(level == 0 ? "lm_unveil" : "lm_upgrade" + std::to_string(level + 1), id);
}

// ---- collecting ----

int32_t LandmarkController::takeCollectorCoins(int32_t id) {
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (!p || !db || !recordHolds(*p, id) || !db->landmarkIsProducing(id)) return 0;
    const int32_t amount = db->landmarkCurReward(id);
    if (amount <= 0) return 0;
    const auto slot = static_cast<size_t>(id - 1);
    const uint32_t now = GameModel::timestamp();
    if (amount == db->landmarkCollectorSize(id)) {
        // Time spent with a full collector is lost.
        p->lmLCT[slot] = now;
    } else {
        // The part of the next coin already made stays made.
        p->lmLCT[slot] += productionSeconds(amount, db->landmarkCoinsPerDay(id));
    }
    return amount;
}

void LandmarkController::resetCollector(engine::GameObject* card) {
    // This changes only the drawing, so the card shows an empty collector at once instead of at
    // the next timed refresh. The collection time must already have been moved by
    // takeCollectorCoins, or that refresh would bring the coins back. A null card is harmless.
    setSprite(card, "CollectorProgress/ProgressGlobe", std::string(kFixedAtlas) + "LMCGlobe00");
    setText(card, "CollectorProgress/CollectorPBText", "0");
}

void LandmarkController::flyCoins(engine::GameObject* from, int32_t amount) {
    if (!from || !goldIndicator) return;
    if (auto* gold = goldIndicator->getComponent<CurrencyController>()) {
        const engine::Vec3 at = from->worldPosition();
        gold->rewardAnimation(amount, at.x, at.y, at.z, false, 0, GameModel::myGold);
    }
}

void LandmarkController::collectLandmarkCoins(int32_t id) {
    // A single collector cannot be emptied during onboarding, whereas collectAllLandmarkCoins
    // remains open there and moves the onboarding on.
    if (GameModel::runningOB) return;
    const int32_t amount = takeCollectorCoins(id);
    if (amount <= 0) return;
    GameModel::awardVC(true, amount, kSourceCollector, true);
    if (engine::GameObject* card = cardFor(id)) {
        flyCoins(card->findQuiet("CollectorProgress/ProgressGlobe"), amount);
        resetCollector(card);
    }
    // Saved after both the collection time and the award are in place, so that the two go into the
    // record together.
    GameModel::SavePrefs(true, true);
    lmPanelCoinsCollected = true;
}

void LandmarkController::collectAllLandmarkCoins() {
    if (GameModel::runningOB)
        if (OnboardingController* ob = onboarding()) ob->advanceState();
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    int32_t total = 0;
    const auto count = static_cast<int32_t>(p->lmLCT.size());
    // Collectors are emptied one by one but paid as a single award with a single coin flight from
    // the button. Landmarks without coins add nothing, and when the total is zero the method ends
    // before any award, save or upload.
    for (int32_t id = 1; id <= count; ++id) {
        const int32_t coins = takeCollectorCoins(id);
        if (coins <= 0) continue;
        total += coins;
        resetCollector(cardFor(id));
    }
    if (total == 0) return;
    GameModel::awardVC(true, total, kSourceCollector, false);
    flyCoins(child(landmarksPane, "CollectAllRewards"), total);
    GameModel::SavePrefs(true, true);
    GameModel::updateCloudGameScores(false);
}

// ---- discovery at main-scene start ----

engine::Routine LandmarkController::checkForDiscoveredLandmarks() {
    co_await waitForTwoSeconds;
    discoverLandmarks();
}

void LandmarkController::discoverLandmarks() {
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (!p || !db) return;
    bool found = false;
    const auto count = static_cast<int32_t>(p->lmSt.size());
    // Takes in one pass each landmark whose mosNum has been passed. The discoveries are queued in
    // landmarkUpdates instead of being shown from here. Moving the state from 0 to 1 makes a
    // repeated run find nothing new, and the record is saved once at the end if something was
    // found.
    for (int32_t id = 1; id <= count; ++id) {
        const LandmarkElement* lm = db->element(id);
        auto& state = p->lmSt[static_cast<size_t>(id - 1)];
        if (!lm || state != 0 || lm->mosNum >= p->mMax) continue;
        engine::Log::info("Discovered Landmark " + std::to_string(id));
        GameModel::landmarkUpdates.push_back(updateCode(id, 0, 1, 1, 1, entry(lm->stgLevels, 0), 0));
        state = 1;
        found = true;
        sendEvent("lm_disc", id, "lm_id");
    }
    if (found) GameModel::SavePrefs(false, true);
}

// ---- steps after a level ----

std::string LandmarkController::updateCode(int32_t id, int32_t before, int32_t after, int32_t title,
                                           int32_t status, int32_t number, int32_t reward) {
    char buf[96];
    // Packs a step into 19 digits, in fields of 2, 2, 2, 2, 2, 5 and 4. Landmark 3 going from
    // state 1 to 2 with title 2, status 1, number 12 and reward 50 becomes 0301020201000120050.
    // Negative values are raised to 0, since a minus sign would take up a digit. The widths are
    // minimums: a larger value lengthens the code, which showLandmarkUpdateAfterDelay detects.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%05d%04d", std::max(id, 0), std::max(before, 0),
                  std::max(after, 0), std::max(title, 0), std::max(status, 0), std::max(number, 0),
                  std::max(reward, 0));
    return buf;
}

void LandmarkController::checkForLandmarksUpdate() {
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    const auto count = p ? static_cast<int32_t>(p->lmLev.size()) : 0;
    // Takes at most one step per call, for the lowest id that has one due, then returns. Once its
    // card is dismissed, advanceAfterLandmarkUpdate calls back here after a delay, and this
    // repeats until no step is due and the interface is told that the rewards are complete. A
    // missing record or database skips the loop and ends the chain the same way, so the player is
    // not held up.
    for (int32_t id = 1; p && db && id <= count; ++id) {
        const LandmarkElement* lm = db->element(id);
        if (!lm || !recordHolds(*p, id)) continue;
        const auto slot = static_cast<size_t>(id - 1);
        const int32_t stages = static_cast<int32_t>(lm->stgLevels.size());
        const int32_t s = p->lmSt[slot];
        const uint32_t now = GameModel::timestamp();
        std::string code;
        std::string event;
        if (s >= 1 && s <= stages && p->lmLev[slot] >= entry(lm->stgLevels, s - 1)) {
            // The count starts again for the next stage; levels finished beyond the requirement
            // are not carried over.
            p->lmLev[slot] = 0;
            int32_t next = s + 1;
            if (s < stages) {
                // The number sent is what the coming stage needs: that is stage s + 1, whose entry
                // is at index s. Status 2 marks the coming stage as the last one; with 3 stages
                // this happens on the step from 2 to 3.
                code = updateCode(id, s, next, 2, next == stages ? 2 : 1, entry(lm->stgLevels, s),
                                  lm->stgReward);
                event = "lm_build" + std::to_string(s);
            } else if (entry(lm->buildCost, 0) != 0) {
                // The last stage is finished but the unveiling still has a price. The landmark
                // moves to the built state, and the card receives what is left to pay after the
                // bank.
                code = updateCode(id, s, next, 3, 3, std::max(0, entry(lm->buildCost, 0) - p->lmAC[slot]),
                                  lm->stgReward);
                event = "lm_built";
            } else {
                // Nothing to pay for the unveiling: straight into production.
                next = s + 2;
                p->lmLCT[slot] = id == 1 ? before(now, kFirstLandmarkHeadStart) : now;
                code = updateCode(id, s, next, 3, 4, std::max(0, entry(lm->buildCost, 1) - p->lmAC[slot]),
                                  lm->stgReward);
                event = "lm_built";
            }
            p->lmSt[slot] = static_cast<int16_t>(next);
            if (lm->stgReward > 0) GameModel::awardVC(true, lm->stgReward, kSourceBuildStage, true);
        } else if (s > stages && s < stages + 4 && p->lmAC[slot] >= entry(lm->buildCost, s - stages - 1)) {
            // A step paid wholly from the bank, without asking the player. The state lies between
            // stages + 1 and stages + 3 here, so the level is 0-2: with 3 stages, state 5 is level
            // 1 and pays buildCost[1]. What remains in the bank counts towards the next step,
            // which a later pass of the chain may take at once.
            const int32_t level = s - stages - 1;
            p->lmSt[slot] = static_cast<int16_t>(s + 1);
            p->lmAC[slot] -= entry(lm->buildCost, level);
            if (level >= 1) {
                // Counted after the step: the new level's rate and capacity from the old collection time.
                const int32_t pending = db->landmarkCurReward(id);
                p->lmLCT[slot] = before(now, productionSeconds(pending, entry(lm->cpd, level)));
            } else {
                p->lmLCT[slot] = now;
            }
            // From level 2 the landmark reaches the top, so there is no further cost to announce
            // and the number is 0. For the other levels it is the next cost less what the bank
            // still holds.
            if (level == 2)
                code = updateCode(id, s, s + 1, 5, 6, 0, 0);
            else
                code = updateCode(id, s, s + 1, level == 0 ? 4 : 5, level == 0 ? 4 : 5,
                                  std::max(0, entry(lm->buildCost, level + 1) - p->lmAC[slot]), 0);
            event = level == 0 ? "lm_unveil" : "lm_upgrade" + std::to_string(level + 1);
        } else {
            continue;
        }
        // This path only marks the record as changed, unlike the gold purchase, which saves at
        // once. The flag has to be set before the return, as the step has already been taken.
        GameModel::prefsChanged = true;
        startRoutine(showLandmarkUpdateAfterDelay(static_cast<float>(kStepDelay), code));
        sendEvent(event, id);
        return;
    }
    // Nothing pending: the post-level rewards end here.
    if (UIController* u = ui()) u->externalRewardsComplete(static_cast<float>(kStepDelay));
}

engine::Routine LandmarkController::showLandmarkUpdateAfterDelay(float delay, std::string code) {
    // The code is taken by value because the routine resumes after its caller's string has gone.
    co_await engine::wait(delay);
    if (code.size() != 19) {
        // A table value too wide for its field: the step is taken, its card cannot be shown, and
        // the chain goes on as if it had been dismissed.
        engine::Log::error("Landmark update code " + code + " does not fit its fields; no card");
        // Without this call the chain would stop here: with no card there is no dismissal, and the
        // interface would never hear that the rewards are complete.
        advanceAfterLandmarkUpdate();
        co_return;
    }
    if (UIController* u = ui()) u->showLandmarksUpdate(code, kCallbackLandmarkLogic);
}

void LandmarkController::advanceAfterLandmarkUpdate() {
    // Continues the chain after a step's card. The next check runs in a routine of its own after
    // the delay, and it reads the record afresh, so it sees the state and bank left by the step
    // before.
    startRoutine(checkForLandmarksUpdateAfterDelay(static_cast<float>(kStepDelay)));
}

engine::Routine LandmarkController::checkForLandmarksUpdateAfterDelay(float delay) {
    co_await engine::wait(delay);
    checkForLandmarksUpdate();
}
