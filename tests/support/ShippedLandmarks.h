// The landmark table as the game ships it, read from its authoring source.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "storage/RecordJson.h"

namespace testlib {

// Loads Assets/Sources/LandmarksDB.json into GameModel::theLandmarksDB.
inline void loadShippedLandmarks() {
    std::ifstream in(VANTORIL_SOURCE_ASSETS "/Sources/LandmarksDB.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    auto importer = recordjson::fromJsonText<LandmarksDBImporter>(text.str(), why);
    ASSERT_TRUE(importer) << why;
    auto db = importer->build(&why);
    ASSERT_TRUE(db) << why;
    GameModel::theLandmarksDB = std::make_shared<LandmarksDB>(*db);
}

}  // namespace testlib
