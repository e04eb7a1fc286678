// The landmarks' production rules over the live player record: level, waiting coins, names.
#include <algorithm>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "platform/Log.h"

namespace {
constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kTopLevel = 3;

// The landmark's slot in the player record's landmark arrays, or -1.
int32_t slotOf(int32_t id) {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || id < 1 || static_cast<size_t>(id) > p->lmSt.size()) return -1;
    return id - 1;
}

int32_t entry(const std::vector<int32_t>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
    return list[static_cast<size_t>(index)];
}
}  // namespace

int32_t LandmarksDB::landmarkProductionLevel(int32_t id) const {
    const auto it = landmarks.find(id);
    const int32_t slot = slotOf(id);
    if (it == landmarks.end() || slot < 0) return -1;
    Prefs& p = *GameModel::gamePrefs;
    const int32_t stages = static_cast<int32_t>(it->second.stgLevels.size());
    const int32_t level = p.lmSt[static_cast<size_t>(slot)] - stages - 1;
    if (level <= kTopLevel) return level;
    engine::Log::error("Landmark " + std::to_string(id) + " state " +
                       std::to_string(p.lmSt[static_cast<size_t>(slot)]) + " past its top level; corrected");
    p.lmSt[static_cast<size_t>(slot)] = static_cast<int16_t>(stages + 1 + kTopLevel);
    GameModel::prefsChanged = true;
    return kTopLevel;
}

int32_t LandmarksDB::landmarkCurReward(int32_t id) const {
    const int32_t level = landmarkProductionLevel(id);
    if (level < 1) return 0;
    const LandmarkElement& lm = landmarks.at(id);
    const Prefs& p = *GameModel::gamePrefs;
    if (p.lmLCT.size() < static_cast<size_t>(id)) return 0;
    const uint32_t now = GameModel::timestamp();
    const uint32_t last = p.lmLCT[static_cast<size_t>(id - 1)];
    // A collection time in the future (a clock set back) has nothing waiting yet.
    const double days = now > last ? static_cast<double>(now - last) / kSecondsPerDay : 0.0;
    const double coins = std::min<double>(entry(lm.colSize, level - 1), days * entry(lm.cpd, level - 1));
    return std::max(0, static_cast<int32_t>(coins));
}

int32_t LandmarksDB::allLandmarkRewards() const {
    int32_t total = 0;
    for (const auto& [id, lm] : landmarks) total += landmarkCurReward(id);
    return total;
}

std::string LandmarksDB::landmarkName(int32_t id) const {
    const auto it = landmarks.find(id);
    return it == landmarks.end() ? "Unknown" : it->second.name;
}

int32_t LandmarksDB::landmarkMosaicNum(int32_t id) const {
    const auto it = landmarks.find(id);
    return it == landmarks.end() ? 0 : it->second.mosNum;
}
