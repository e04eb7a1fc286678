// The landmarks' production rules over the live player record: level, waiting coins, collector, names.
#include <algorithm>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "platform/Log.h"

namespace {
// Elapsed time is counted in seconds and the tables in coins per day, so landmarkCurReward()
// divides by this.
constexpr float kSecondsPerDay = 86400.0f;
constexpr int32_t kTopLevel = 3;
// Reported for a landmark that does not produce yet, by landmarkCollectorSize() and
// landmarkCoinsPerDay().
constexpr int32_t kDefaultCollectorSize = 20;
constexpr int32_t kDefaultCoinsPerDay = 1;

// An index outside the table reads as 0, so a level with no table entry yields no coins instead of
// reading past the end.
int32_t entry(const std::vector<int32_t>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
    return list[static_cast<size_t>(index)];
}

// Landmark ids start at 1 and the record's lists at 0, so landmark `id` sits at index id - 1 and
// the list needs at least `id` entries.
template <class T>
bool holds(const std::vector<T>& list, int32_t id) {
    return id >= 1 && list.size() >= static_cast<size_t>(id);
}
}  // namespace

const LandmarkElement* LandmarksDB::element(int32_t id) const {
    const auto it = landmarks.find(id);
    return it == landmarks.end() ? nullptr : &it->second;
}

int32_t LandmarksDB::landmarkNumStages(int32_t id) const {
    const LandmarkElement* lm = element(id);
    return lm ? static_cast<int32_t>(lm->stgLevels.size()) : 0;
}

// Derives the level from the stored state: with 4 stages, state 5 is level 0 (built, not
// producing), 6 is level 1 and 8 is level 3. Lower states, unknown ids and a missing record give
// -1. Although const, it can write to the player record, through the reference into lmSt.
int32_t LandmarksDB::landmarkProductionLevel(int32_t id) const {
    const LandmarkElement* lm = element(id);
    Prefs* p = GameModel::gamePrefs.get();
    if (!lm || !p || !holds(p->lmSt, id)) return -1;
    const int32_t stages = static_cast<int32_t>(lm->stgLevels.size());
    int16_t& state = p->lmSt[static_cast<size_t>(id - 1)];
    const int32_t level = state - stages - 1;
    if (level < 0) return -1;
    if (level <= kTopLevel) return level;
    // With no stages in the content there is no basis for a corrected state, so the level is
    // capped and the record left alone.
    if (stages == 0) return kTopLevel;
    // With 4 stages the highest valid state is 4 + 1 + 3 = 8, so a stored 9 is rewritten to 8. The
    // message is built first because it quotes the old value.
    const int32_t top = stages + 1 + kTopLevel;
    engine::Log::error("Overupgraded Landmark id " + std::to_string(id) + " corrected from " +
                       std::to_string(state) + " to " + std::to_string(top));
    state = static_cast<int16_t>(top);
    return kTopLevel;
}

// The same limit as level 1 or higher, state 6 with 4 stages, but tested without correcting the
// record.
bool LandmarksDB::landmarkIsProducing(int32_t id) const {
    const LandmarkElement* lm = element(id);
    const Prefs* p = GameModel::gamePrefs.get();
    if (!lm || !p || !holds(p->lmSt, id)) return false;
    return p->lmSt[static_cast<size_t>(id - 1)] >= static_cast<int32_t>(lm->stgLevels.size()) + 2;
}

// A level of 1 or more already proves that the element and the record exist, which is why both are
// dereferenced unchecked below.
int32_t LandmarksDB::landmarkCurReward(int32_t id) const {
    const int32_t level = landmarkProductionLevel(id);
    if (level < 1) return 0;
    const LandmarkElement& lm = *element(id);
    const Prefs& p = *GameModel::gamePrefs;
    if (!holds(p.lmLCT, id)) return 0;
    const uint32_t now = GameModel::timestamp();
    const uint32_t last = p.lmLCT[static_cast<size_t>(id - 1)];
    // A last-collect time ahead of the clock (a clock set back, a record from another device) has
    // nothing waiting yet; the unsigned difference would fill the collector at once.
    if (last >= now) return 0;
    // Tables start at level 1, hence level - 1. At 10 coins per day, 36 hours give 1.5 x 10 = 15
    // coins; the cast below drops fractions, and the collector's size caps the result.
    const float coins =
        static_cast<float>(now - last) / kSecondsPerDay * static_cast<float>(entry(lm.cpd, level - 1));
    return std::max(0, std::min(static_cast<int32_t>(coins), entry(lm.colSize, level - 1)));
}

int32_t LandmarksDB::landmarkCollectorSize(int32_t id) const {
    const int32_t level = landmarkProductionLevel(id);
    if (level < 1) return kDefaultCollectorSize;
    return entry(element(id)->colSize, level - 1);
}

int32_t LandmarksDB::landmarkCoinsPerDay(int32_t id) const {
    const int32_t level = landmarkProductionLevel(id);
    if (level < 1) return kDefaultCoinsPerDay;
    return entry(element(id)->cpd, level - 1);
}

// Goes by the length of the last-collect list; ids without a content entry add 0.
int32_t LandmarksDB::allLandmarkRewards() const {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return 0;
    int32_t total = 0;
    const auto count = static_cast<int32_t>(p->lmLCT.size());
    for (int32_t id = 1; id <= count; ++id) total += landmarkCurReward(id);
    return total;
}

// Needs the landmarkIsProducing() test, since landmarkCollectorSize() answers 20 for an idle
// landmark and would inflate the total.
int32_t LandmarksDB::allLandmarkMaxRewards() const {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return 0;
    int32_t total = 0;
    const auto count = static_cast<int32_t>(p->lmLCT.size());
    for (int32_t id = 1; id <= count; ++id)
        if (landmarkIsProducing(id)) total += landmarkCollectorSize(id);
    return total;
}

std::string LandmarksDB::landmarkName(int32_t id) const {
    const LandmarkElement* lm = element(id);
    return lm ? lm->name : "Unknown";
}

std::string LandmarksDB::landmarkLoc(int32_t id) const {
    const LandmarkElement* lm = element(id);
    return lm ? lm->loc : "Unknown";
}

int32_t LandmarksDB::landmarkMosaicNum(int32_t id) const {
    const LandmarkElement* lm = element(id);
    return lm ? lm->mosNum : 0;
}

bool LandmarksDB::isLandmarkMosaic(int32_t mNum) const {
    return std::any_of(landmarks.begin(), landmarks.end(),
                       [mNum](const auto& e) { return e.second.mosNum == mNum; });
}

// State 0 means undiscovered, so one nonzero entry is enough.
bool LandmarksDB::hasDiscoveredLandmarks() const {
    const Prefs* p = GameModel::gamePrefs.get();
    return p && std::any_of(p->lmSt.begin(), p->lmSt.end(), [](int16_t s) { return s != 0; });
}

bool LandmarksDB::hasBuiltLandmark() const {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return false;
    const auto count = static_cast<int32_t>(p->lmSt.size());
    for (int32_t id = 1; id <= count; ++id) {
        const int32_t stages = landmarkNumStages(id);
        // Built means past the last stage: state 5 or more with 4 stages. Unknown ids report 0
        // stages and are skipped, or else any nonzero state would count as built.
        if (stages > 0 && p->lmSt[static_cast<size_t>(id - 1)] > stages) return true;
    }
    return false;
}
