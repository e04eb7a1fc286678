// Benchmarks of the gallery without a window: building the full grid (every main and path picture
// finished and the tournaments: 1,131 thumbnails), one pass of the lazy thumbnail window, and a scroll
// through the whole grid a row at a time with the pictures loading, the cache bound and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ShippedGame.h"
#include "model/GameModel.h"
#include "mosaic/GalleryController.h"
#include "mosaic/PopulateGallery.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/WallClock.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The gallery pane of the shipped scene, open, for a player who has finished everything.
struct GalleryRig {
    std::filesystem::path dir;
    engine::ScopedManualClock clock{1735689600.0};
    engine::Engine eng;
    GalleryController* gallery = nullptr;
    PopulateGallery* grid = nullptr;
    bool ok = false;
    std::string why = "the gallery scene does not load";

    GalleryRig() {
        engine::Log::setSink([](const engine::LogLine&) {});
        dir =
            std::filesystem::temp_directory_path() / ("vantoril-bench-gallery-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::DataFolder::setRoot(dir.string());
        bench::useShippedGameOffline();
        engine::SceneLoader::setSearchDirs(
            {VANTORIL_SOURCE_ASSETS "/../bench/scenes", VANTORIL_SOURCE_ASSETS "/Scenes"});
        engine::Screen::set(1080, 2340, 420);
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        Prefs& p = *GameModel::gamePrefs;
        p.mMax = GameModel::maxMosaics + 1;
        p.mImg = 500;
        for (size_t i = 0; i < p.mpIdx.size() && i < GameModel::mpMax.size(); ++i)
            p.mpIdx[i] = GameModel::mpMax[i];
        if (!eng.loadSceneNow("GalleryBench")) return;
        engine::GameObject* pane = eng.findQuiet("Canvas/GalleryPane");
        why = "no gallery pane";
        if (!pane) return;
        pane->setActive(true);
        eng.step(kFrame);
        gallery = pane->getComponent<GalleryController>();
        grid = gallery && gallery->galleryImageList
                   ? gallery->galleryImageList->getComponent<PopulateGallery>()
                   : nullptr;
        why = "the grid holds " + std::to_string(GameModel::galleryImgYVal.size()) + " thumbnails, not 1,131";
        ok = grid && GameModel::galleryImgYVal.size() == 1131;
    }
    ~GalleryRig() {
        GameModel::purgeMosaicSprites();
        engine::MainThread::clear();
        engine::SceneLoader::resetSearchDirs();
        engine::Screen::reset();
        std::filesystem::remove_all(dir);
    }
    // Pictures cached (loaded or on their way) besides the main and replay slots' pictures.
    static size_t cached() {
        size_t n = GameModel::mosaicSprites.size();
        const Prefs& p = *GameModel::gamePrefs;
        for (int32_t keep : {p.mImg, p.rpImg})
            if (keep != 0 && GameModel::mosaicSprites.count(GameModel::pictureKey(keep))) --n;
        return n;
    }
};

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_GalleryPopulate(benchmark::State& state) {
    GalleryRig rig;
    if (!rig.ok) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    for (auto _ : state) {
        rig.grid->Populate();
        state.PauseTiming();
        // The old thumbnails go at the end of the frame.
        rig.eng.step(kFrame);
        state.ResumeTiming();
    }
    state.counters["thumbnails"] = static_cast<double>(GameModel::galleryImgYVal.size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_GalleryPopulate)->Unit(benchmark::kMillisecond);

void BM_GalleryWindowPass(benchmark::State& state) {
    GalleryRig rig;
    if (!rig.ok) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    // Half way down, where the window holds a full set of thumbnails.
    rig.gallery->galleryImageList->rect().anchoredPosition = {0, 335.0f * 280};
    for (auto _ : state) {
        rig.gallery->lastIdx = -1;
        rig.gallery->windowPass();
    }
    state.counters["cached"] = static_cast<double>(GalleryRig::cached());
}
BENCHMARK(BM_GalleryWindowPass)->Unit(benchmark::kMicrosecond);

// One frame per row from the top to the bottom of the grid; each frame's time is one iteration.
void BM_GalleryScrollWholeGrid(benchmark::State& state) {
    GalleryRig rig;
    if (!rig.ok) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    engine::GameObject* list = rig.gallery->galleryImageList;
    const float end = list->rect().sizeDelta.y;
    size_t most = 0;
    float y = 0;
    for (auto _ : state) {
        list->rect().anchoredPosition = {0, y};
        rig.eng.step(kFrame);
        most = std::max(most, GalleryRig::cached());
        y += 335;
        if (y > end) y = 0;
    }
    state.counters["most_cached"] = static_cast<double>(most);
    state.counters["rows"] = end / 335;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_GalleryScrollWholeGrid)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
