// The landmark table: one record per landmark, its authoring form and the conversion between them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/RecordJson.h"

// One landmark of the shipped table.
struct LandmarkElement {
    int32_t id = 0;  // 1 to 15
    std::string name;
    std::string loc;
    std::string cCode;
    int32_t mosNum = 0;              // the main-series picture that reveals it
    std::vector<int32_t> stgLevels;  // boards to solve in each build stage
    int32_t stgReward = 0;           // gold paid when a build stage is finished
    std::vector<int32_t> buildCost;  // coins to unveil, to reach level 2, to reach level 3
    std::vector<int32_t> cpd;        // coins per day at production levels 1, 2, 3
    std::vector<int32_t> colSize;    // collector size at production levels 1, 2, 3

    static const std::vector<recordjson::Field<LandmarkElement>>& jsonFields();
    bool operator==(const LandmarkElement&) const = default;
};

class LandmarksDB {
  public:
    std::map<int32_t, LandmarkElement> landmarks;

    // Production rules over the live player record (Prefs::lmSt, Prefs::lmLCT); an id outside the
    // table or a record array too short for it gives the neutral answer.
    // The table's record for `id`, or null.
    const LandmarkElement* element(int32_t id) const;
    // The number of build stages; 0 for an id not in the table.
    int32_t landmarkNumStages(int32_t id) const;
    // State - stages - 1: -1 while undiscovered or building, 0 waiting to be unveiled, 1-3
    // producing; a state past the top level is corrected to it in the live record and logged.
    int32_t landmarkProductionLevel(int32_t id) const;
    bool landmarkIsProducing(int32_t id) const;
    // Coins waiting in the landmark's collector now.
    int32_t landmarkCurReward(int32_t id) const;
    // Collector capacity and coins per day of the production level (20 and 1 when not producing).
    int32_t landmarkCollectorSize(int32_t id) const;
    int32_t landmarkCoinsPerDay(int32_t id) const;
    // Sums over the ids 1 to the length of Prefs::lmLCT: coins waiting, capacity of the producers.
    int32_t allLandmarkRewards() const;
    int32_t allLandmarkMaxRewards() const;
    // "Unknown" for an id not in the table.
    std::string landmarkName(int32_t id) const;
    std::string landmarkLoc(int32_t id) const;
    int32_t landmarkMosaicNum(int32_t id) const;
    // Some landmark is revealed by main picture `mNum`.
    bool isLandmarkMosaic(int32_t mNum) const;
    bool hasDiscoveredLandmarks() const;
    // Some landmark is built (waiting to be unveiled or producing).
    bool hasBuiltLandmark() const;

    // Packed form: {"landmarks": [LandmarkElement, ...]} in id order.
    recordjson::OrderedJson toPacked() const;
    static std::optional<LandmarksDB> fromPacked(const recordjson::Json& doc, std::string* why = nullptr);

    bool operator==(const LandmarksDB&) const = default;
};

// Authoring records of the landmarks source; keys are the member names.
struct LandmarkImporter {
    int32_t id = 0;
    std::string name;
    std::string loc;
    std::string cc;
    int32_t mos = 0;
    std::string stgs;  // stage lengths joined by "/"
    int32_t srwd = 0;
    int32_t l1bc = 0, l1cpd = 0, l1cs = 0;
    int32_t l2bc = 0, l2cpd = 0, l2cs = 0;
    int32_t l3bc = 0, l3cpd = 0, l3cs = 0;

    // Nothing (with `why`) when a stage length is not a whole number.
    std::optional<LandmarkElement> Convert(std::string* why = nullptr) const;
    static const std::vector<recordjson::Field<LandmarkImporter>>& jsonFields();
};

struct LandmarksDBImporter {
    std::vector<LandmarkImporter> landmarks;

    static const std::vector<recordjson::Field<LandmarksDBImporter>>& jsonFields();
    // The table; each element is logged as it is added. Nothing (with `why`) when an element does
    // not convert or an id repeats.
    std::optional<LandmarksDB> build(std::string* why = nullptr) const;
};
