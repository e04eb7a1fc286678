// Benchmarks of the main scene's frame step: idle with a board in play, and while the critical loop keeps
// the next level board building on the worker (the frame itself must stay far below a frame's budget).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ShippedLibrary.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "ui/UIController.h"

namespace {

// The game's records in a data folder of the benchmark's own, with the shipped base library.
struct MainSceneRig {
    std::filesystem::path dir;
    engine::ScopedManualClock clock{1735689600.0};
    engine::Engine eng;
    GameSetupController* setup = nullptr;

    MainSceneRig() {
        engine::Log::setSink([](const engine::LogLine&) {});
        dir = std::filesystem::temp_directory_path() / ("vantoril-bench-main-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::DataFolder::setRoot(dir.string());
        engine::Services::installHeadless();
        GameModel::ResetForTests();
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::gameScores->local.tgp = 30;  // past the first game, so no play request starts
        static const auto lib = bench::shippedBaseLibrary();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(*lib);
        auto* root = eng.activeScene().createRoot("GameSetup");
        auto* ui = root->addComponent<UIController>();
        ui->moveToUIState(UIController::UI_IN_MAIN, 0, false);
        setup = root->addComponent<GameSetupController>();
        setup->theUIController = ui;
        eng.step(1.0f / 60.0f);
    }
    ~MainSceneRig() {
        engine::MainThread::clear();
        std::filesystem::remove_all(dir);
    }
    bool building() const { return setup->buildState == 0 || setup->buildState == 1; }
};

void BM_MainSceneIdle(benchmark::State& state) {
    MainSceneRig rig;
    // Let the start-up batch finish and hand its board over; then nothing is left to build.
    for (int i = 0; i < 200000 && (rig.building() || !GameModel::nextPlayboard.empty()); ++i) {
        rig.eng.step(1.0f / 60.0f);
        if (!GameModel::nextPlayboard.empty()) GameModel::gamePrefs->pDone = false;
    }
    for (auto _ : state) rig.eng.step(1.0f / 60.0f);
    state.counters["building"] = rig.building() ? 1 : 0;
}
BENCHMARK(BM_MainSceneIdle)->Unit(benchmark::kMicrosecond);

// Every frame while a batch runs on the worker; each finished batch is put into play at once so that the
// critical loop starts the next one.
void BM_FrameWhileNextBoardBuilds(benchmark::State& state) {
    MainSceneRig rig;
    int64_t frames = 0, buildingFrames = 0, handOvers = 0;
    for (auto _ : state) {
        if (!GameModel::nextPlayboard.empty() && !GameModel::gamePrefs->pDone) {
            GameModel::gamePrefs->pDone = true;
            ++handOvers;
        }
        rig.eng.step(1.0f / 60.0f);
        ++frames;
        if (rig.building()) ++buildingFrames;
    }
    state.counters["building_share"] =
        frames ? static_cast<double>(buildingFrames) / static_cast<double>(frames) : 0;
    state.counters["hand_overs"] = static_cast<double>(handOvers);
}
BENCHMARK(BM_FrameWhileNextBoardBuilds)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
