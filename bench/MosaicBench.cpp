// Benchmarks of the mosaic screen without a window: its frame step with a 10 x 10 board and 40 pieces
// in the tray on screen, and that step together with the frame's draw list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "startup/GameComponents.h"
#include "ui/UIController.h"

namespace {

// Seconds per frame at 60 frames a second, used both to settle the screen and in the timed loops.
constexpr float kFrame = 1.0f / 60.0f;

// The mosaic screen's scene part, open on picture 120 cut 10 x 10: 60 pieces on the board, 40 in the
// tray, after every piece has popped in.
struct MosaicRig {
    std::filesystem::path dir;
    // Members are built in declaration order and destroyed in reverse, so the clock is already
    // fixed when the engine is constructed and outlives it.
    engine::ScopedManualClock clock{1735689600.0};
    engine::Engine eng;
    MosaicController* mosaic = nullptr;
    // Turns true only at the end of a complete set-up; a benchmark must check it before timing
    // anything.
    bool ok = false;

    MosaicRig() {
        engine::Log::setSink([](const engine::LogLine&) {});
        dir =
            std::filesystem::temp_directory_path() / ("vantoril-bench-mosaic-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::DataFolder::setRoot(dir.string());
        engine::Services::installHeadless();
        GameModel::ResetForTests();
        registerGameComponents();
        engine::SceneLoader::setSearchDirs(
            {VANTORIL_SOURCE_ASSETS "/../bench/scenes", VANTORIL_SOURCE_ASSETS "/Scenes"});
        engine::Screen::set(1080, 2340, 420);
        engine::Resources::setRoot(VANTORIL_BUILD_ASSETS "/Resources");
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        Prefs& p = *GameModel::gamePrefs;
        p.mImg = p.mMax = 120;
        p.mbrd.clear();
        p.mhld.clear();
        // Rows 1 to 6 go to the board and rows 7 to 10 to the tray, which gives 60 and 40 pieces.
        for (int32_t y = 1; y <= 10; ++y)
            for (int32_t x = 1; x <= 10; ++x) (y <= 6 ? p.mbrd : p.mhld) += mosaic::pieceName(x, y);
        // The 40 cells without a piece are filled with zeros, two characters to a cell.
        p.mbrd += std::string(80, '0');
        p.mpce = GameModel::jigsawCutPuzzle(10);
        // One character for each of the 100 cells of the 10 x 10 cut.
        p.mlck = std::string(100, '0');
        // Returning early still leaves a fully constructed rig, so its destructor runs and undoes
        // the global settings made above.
        if (!eng.loadSceneNow("MosaicBench")) return;
        eng.step(kFrame);
        engine::GameObject* solver = eng.findQuiet("MosaicSolver");
        mosaic = solver ? solver->getComponent<MosaicController>() : nullptr;
        if (!mosaic) return;
        // The screen is opened directly instead of through the menus, so the UI state is set by
        // hand before the puzzle is shown.
        GameModel::theUIState = UIController::UI_IN_MOSAIC;
        mosaic->externalShowPuzzle();
        // 150 frames make 2.5 seconds of game time, which lets the pop-in animations end before
        // anything is measured.
        for (int i = 0; i < 150; ++i) eng.step(kFrame);
        // Exactly one drawn board is accepted: zero means the puzzle never appeared, and more
        // means it was drawn again.
        ok = mosaic->boardsDrawn == 1;
    }
    // Search folders, screen size and queued main-thread work are shared by the whole process, so
    // they are put back for the benchmarks that follow. The engine member still exists while this
    // body runs.
    ~MosaicRig() {
        engine::MainThread::clear();
        engine::SceneLoader::resetSearchDirs();
        engine::Screen::reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_MosaicFrameStep(benchmark::State& state) {
    MosaicRig rig;
    if (!rig.ok) {
        state.SkipWithError("the mosaic screen does not open");
        return;
    }
    for (auto _ : state) rig.eng.step(kFrame);
}
BENCHMARK(BM_MosaicFrameStep)->Unit(benchmark::kMicrosecond);

// Runs the same step as the benchmark above, so the difference between the two results is the cost
// of building the draw list.
void BM_MosaicFrameStepAndDrawList(benchmark::State& state) {
    MosaicRig rig;
    if (!rig.ok) {
        state.SkipWithError("the mosaic screen does not open");
        return;
    }
    // One drawer and one list serve all iterations, so whatever they keep from frame to frame is
    // reused.
    engine::SceneDrawer drawer;
    engine::DrawList list;
    for (auto _ : state) {
        rig.eng.step(kFrame);
        drawer.build(rig.eng, list);
        benchmark::DoNotOptimize(list.items.size());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_MosaicFrameStepAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
