// Landmark transitions after a level, coin collection in the landmarks pane and the discovery at
// main-scene start.
#include "progression/LandmarkController.h"

#include <algorithm>
#include <cstdio>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/Log.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

namespace {
constexpr double kCardDelay = 0.25;
constexpr double kDiscoveryDelay = 2.0;
constexpr double kSecondsPerDay = 86400.0;
// Landmark 1 starts producing with eight hours of coins already waiting.
constexpr uint32_t kFirstLandmarkHeadStart = 8 * 3600;
// Landmark card callback: back to the landmark logic.
constexpr int32_t kCallbackLandmarkLogic = 1;

int32_t entry(const std::vector<int32_t>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
    return list[static_cast<size_t>(index)];
}

bool landmarkArraysFit(const Prefs& p, size_t slot) {
    return slot < p.lmSt.size() && slot < p.lmLev.size() && slot < p.lmAC.size() && slot < p.lmLCT.size();
}
}  // namespace

bool LandmarkController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_);
}

void LandmarkController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
}

UIController* LandmarkController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

std::string LandmarkController::updateCode(int32_t id, int32_t before, int32_t after, int32_t title,
                                           int32_t status, int32_t number, int32_t reward) {
    // Each field is clamped to its width: a longer code would be ignored by the card.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%05d%04d", std::clamp(id, 0, 99),
                  std::clamp(before, 0, 99), std::clamp(after, 0, 99), std::clamp(title, 0, 99),
                  std::clamp(status, 0, 99), std::clamp(number, 0, 99999), std::clamp(reward, 0, 9999));
    return buf;
}

void LandmarkController::start() {
    startRoutine(discoverAfterStart());
}

engine::Routine LandmarkController::discoverAfterStart() {
    co_await engine::wait(kDiscoveryDelay);
    discoverLandmarks();
}

void LandmarkController::discoverLandmarks() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || !GameModel::theLandmarksDB) return;
    for (const auto& [id, lm] : GameModel::theLandmarksDB->landmarks) {
        const size_t slot = static_cast<size_t>(id - 1);
        if (id < 1 || slot >= p->lmSt.size() || p->lmSt[slot] != 0 || lm.mosNum >= p->mMax) continue;
        if (lm.stgLevels.empty()) continue;
        p->lmSt[slot] = 1;
        if (slot < p->lmLev.size()) p->lmLev[slot] = 0;
        GameModel::landmarkUpdates.push_back(updateCode(id, 0, 1, 1, 1, entry(lm.stgLevels, 0), 0));
        GameModel::prefsChanged = true;
    }
}

void LandmarkController::checkForLandmarksUpdate() {
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (p && db) {
        const uint32_t now = GameModel::timestamp();
        for (const auto& [id, lm] : db->landmarks) {
            const size_t slot = static_cast<size_t>(id - 1);
            if (id < 1 || !landmarkArraysFit(*p, slot)) continue;
            const int32_t stages = static_cast<int32_t>(lm.stgLevels.size());
            const int32_t state = p->lmSt[slot];
            if (state <= 0 || stages == 0) continue;
            std::string code;
            if (state <= stages) {
                if (p->lmLev[slot] < entry(lm.stgLevels, state - 1)) continue;
                p->lmLev[slot] = 0;
                if (lm.stgReward > 0)
                    GameModel::awardVC(true, lm.stgReward, AwardSource::LandmarkBuildStage, true);
                if (state < stages) {
                    const int32_t next = state + 1;
                    p->lmSt[slot] = static_cast<int16_t>(next);
                    code = updateCode(id, state, next, 2, next == stages ? 2 : 1,
                                      entry(lm.stgLevels, next - 1), lm.stgReward);
                } else if (entry(lm.buildCost, 0) == 0) {
                    // Nothing to pay for the unveiling: straight into production.
                    const int32_t next = state + 2;
                    p->lmSt[slot] = static_cast<int16_t>(next);
                    p->lmLCT[slot] =
                        id == 1 && now > kFirstLandmarkHeadStart ? now - kFirstLandmarkHeadStart : now;
                    code = updateCode(id, state, next, 3, 4, 0, lm.stgReward);
                } else {
                    const int32_t next = state + 1;
                    p->lmSt[slot] = static_cast<int16_t>(next);
                    const int32_t needed = std::max(0, entry(lm.buildCost, 0) - p->lmAC[slot]);
                    code = updateCode(id, state, next, 3, 3, needed, lm.stgReward);
                }
            } else {
                const int32_t level = db->landmarkProductionLevel(id);
                if (level < 0 || level >= 3) continue;
                const int32_t cost = entry(lm.buildCost, level);
                if (p->lmAC[slot] < cost) continue;
                const int32_t current = p->lmSt[slot];
                if (level == 0) {
                    p->lmLCT[slot] = now;
                    code = updateCode(id, current, current + 1, 4, 4, 0, 0);
                } else {
                    // The coins already waiting stay waiting, now counted at the new level's rate.
                    const int32_t waiting = db->landmarkCurReward(id);
                    const int32_t rate = entry(lm.cpd, level);
                    const uint32_t back =
                        rate > 0 ? static_cast<uint32_t>(waiting / static_cast<double>(rate) * kSecondsPerDay)
                                 : 0;
                    p->lmLCT[slot] = now > back ? now - back : 0;
                    code = updateCode(id, current, current + 1, 5, level + 1 == 3 ? 6 : 5, 0, 0);
                }
                p->lmSt[slot] = static_cast<int16_t>(current + 1);
                p->lmAC[slot] -= cost;
            }
            GameModel::prefsChanged = true;
            lastUpdateCode = code;
            startRoutine(showUpdateAfterDelay(code));
            return;
        }
    }
    // Nothing pending: the post-level rewards end here.
    if (UIController* u = ui()) u->externalRewardsComplete(static_cast<float>(kCardDelay));
}

engine::Routine LandmarkController::showUpdateAfterDelay(std::string code) {
    co_await engine::wait(kCardDelay);
    showLandmarksUpdate(code, kCallbackLandmarkLogic);
}

void LandmarkController::showLandmarksUpdate(const std::string& code, int32_t callback) {
    engine::Log::info("Landmark update " + code + " callback " + std::to_string(callback));
    shownCodes.push_back(code);
}

void LandmarkController::advanceAfterLandmarkUpdate() {
    startRoutine(checkAfterDelay());
}

engine::Routine LandmarkController::checkAfterDelay() {
    co_await engine::wait(kCardDelay);
    checkForLandmarksUpdate();
}

void LandmarkController::showLandmarksPane() {
    lmPanelCoinsCollected = false;
}

int32_t LandmarkController::collectLandmarkCoins(int32_t id) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || !GameModel::theLandmarksDB) return 0;
    const int32_t coins = GameModel::theLandmarksDB->landmarkCurReward(id);
    if (coins <= 0) return 0;
    p->lmLCT[static_cast<size_t>(id - 1)] = GameModel::timestamp();
    GameModel::awardVC(true, coins, AwardSource::LandmarkCoins, true);
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
    lmPanelCoinsCollected = true;
    return coins;
}
