// Opening the appearance pane: the control refresh over all fifteen seasonal banners and the owned-skin
// banners built for twenty owned skins, with the frame that runs them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"

namespace {

void BM_OpenAppearancePane(benchmark::State& state) {
    engine::Log::setSink([](const engine::LogLine&) {});
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantoril-bench-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::DataFolder::setRoot(dir.string());
    engine::ScopedManualClock clock{1735689600.0};
    engine::Services::installHeadless();
    registerGameComponents();
    engine::SceneLoader::setSearchDirs(
        {VANTORIL_SOURCE_ASSETS "/../bench/scenes", VANTORIL_SOURCE_ASSETS "/Scenes"});
    engine::Resources::setRoot(VANTORIL_BUILD_ASSETS "/Resources");
    GameModel::ResetForTests();
    if (!GameModel::loadSkinsDB()) {
        state.SkipWithError("no skins table");
        return;
    }
    GameModel::gamePrefs = std::make_shared<Prefs>();
    for (int id = 11; id <= 20; ++id) GameModel::gamePrefs->oSkin.push_back(id);
    for (int id = 901; id <= 910; ++id) GameModel::gamePrefs->oSkin.push_back(id);
    // The refresh waits for the skin's art; any loaded atlas stands for it.
    GameModel::skinMainAtlas = engine::Resources::loadAtlas("Atlases/FixedAtlas");
    engine::Engine eng;
    if (!eng.loadSceneNow("SettingsBench")) {
        state.SkipWithError(("scene did not load: " + eng.lastLoadError()).c_str());
        return;
    }
    engine::GameObject* pane = eng.findQuiet("Canvas/AppearancePane");
    int64_t banners = 0;
    for (auto _ : state) {
        pane->setActive(true);
        eng.step(1.0f / 60.0f);
        state.PauseTiming();
        banners = static_cast<int64_t>(
            eng.findQuiet("Canvas/AppearancePane/Scroll View/Viewport/Content/SkinsFrame")
                ->children()
                .size());
        pane->setActive(false);
        eng.step(1.0f / 60.0f);  // the old banners go at the end of this frame
        state.ResumeTiming();
    }
    state.counters["skinBanners"] = static_cast<double>(banners);
    engine::MainThread::clear();
    engine::SceneLoader::resetSearchDirs();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenAppearancePane)->Unit(benchmark::kMillisecond);

}  // namespace
