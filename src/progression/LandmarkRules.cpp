// The landmarks' production rules over the live player record.
#include "content/LandmarksDB.h"

int32_t LandmarksDB::landmarkProductionLevel(int32_t) const {
    return -1;
}
int32_t LandmarksDB::landmarkCurReward(int32_t) const {
    return 0;
}
int32_t LandmarksDB::allLandmarkRewards() const {
    return 0;
}
std::string LandmarksDB::landmarkName(int32_t) const {
    return "Unknown";
}
int32_t LandmarksDB::landmarkMosaicNum(int32_t) const {
    return 0;
}
