// Benchmarks of the landmarks: the coins waiting over fifteen producing landmarks (the main screen's
// badge asks every half second), and one refresh pass of the open landmarks pane over its cards.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "progression/LandmarkController.h"
#include "startup/GameComponents.h"
#include "storage/RecordJson.h"

namespace {

// The shipped table with every landmark producing, some at each level, a day since the last collection.
struct LandmarkRig {
    engine::ScopedManualClock clock{1735689600.0};

    LandmarkRig() {
        engine::Log::setSink([](const engine::LogLine&) {});
        engine::Services::installHeadless();
        GameModel::ResetForTests();
        std::ifstream in(VANTORIL_SOURCE_ASSETS "/Sources/LandmarksDB.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        auto importer = recordjson::fromJsonText<LandmarksDBImporter>(text.str(), why);
        GameModel::theLandmarksDB = std::make_shared<LandmarksDB>(*importer->build(&why));
        GameModel::gamePrefs = std::make_shared<Prefs>();
        Prefs& p = *GameModel::gamePrefs;
        for (int32_t id = 1; id <= 15; ++id) {
            const auto slot = static_cast<size_t>(id - 1);
            p.lmSt[slot] =
                static_cast<int16_t>(GameModel::theLandmarksDB->landmarkNumStages(id) + 2 + id % 3);
            p.lmLCT[slot] = GameModel::timestamp() - 86400;
        }
    }
};

void BM_AllLandmarkRewards(benchmark::State& state) {
    LandmarkRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(GameModel::theLandmarksDB->allLandmarkRewards());
}
BENCHMARK(BM_AllLandmarkRewards);

void BM_LandmarkPaneRefresh(benchmark::State& state) {
    LandmarkRig rig;
    registerGameComponents();
    engine::SceneLoader::setSearchDirs({VANTORIL_SOURCE_ASSETS "/Scenes"});
    engine::Engine eng;
    // The pane's own scene part: the pane, its fifteen cards, the dialog and the update card.
    if (!eng.loadSceneNow("Setup_Main.Landmarks")) {
        state.SkipWithError("the landmarks scene part does not load");
        return;
    }
    eng.step(1.0f / 60.0f);
    auto* controller = eng.activeScene().createRoot("LandmarkController")->addComponent<LandmarkController>();
    controller->landmarksPane = eng.findQuiet("LandmarksPane");
    controller->landmarksPane->setActive(true);
    eng.step(1.0f / 60.0f);
    for (auto _ : state) {
        controller->elTime = -1000;
        controller->update(0);
    }
    engine::SceneLoader::resetSearchDirs();
}
BENCHMARK(BM_LandmarkPaneRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
