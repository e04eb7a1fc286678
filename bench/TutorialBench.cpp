// Benchmarks of the tutorial: the main scene's frame on a new player's first board with pane 402 up
// and its drag hand looping, and one check of the step rules.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ShippedGame.h"
#include "bot/HeadlessPlay.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/AssetDelivery.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/WallClock.h"
#include "platform/headless/HeadlessServices.h"
#include "puzzle/PlayboardController.h"
#include "startup/GameComponents.h"
#include "ui/UIController.h"

namespace {

void BM_MainSceneFrameWithTutorialPaneAndDragHand(benchmark::State& state) {
    engine::Log::setSink([](const engine::LogLine&) {});
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantoril-bench-tutorial-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::DataFolder::setRoot(dir.string());
    engine::ScopedManualClock clock(1735689600.0);
    bench::useShippedGameOffline();
    PlayBotOptions o;
    o.levels = 0;  // stops once the first board is on screen
    o.print = [](const std::string&) {};
    HeadlessPlay play(o);
    if (!play.start("Startup")) {
        state.SkipWithError("the first scene does not load");
        return;
    }
    const double dt = play.driver().frameSeconds();
    play.run([&] {
        clock->advance(dt);
        return false;
    });
    // A finger picks the Y up and stays: pane 402 comes, then its drag hand loops.
    const PlayboardController* view = play.bot().boardView();
    if (!view || !GameModel::runningOB) {
        state.SkipWithError("the first-game tutorial did not start");
        return;
    }
    engine::Input::injectTouch(1, PlayBot::cellScreenPoint(*view, {1, 4}), engine::TouchPhase::Began);
    engine::GameObject* hand = nullptr;
    for (int i = 0; i < 600; ++i) {
        clock->advance(dt);
        play.driver().advanceFrames(1);
        engine::GameObject* p = play.driver().engine().findGlobal("Pointer402");
        if (p && p->activeSelf()) hand = p;
    }
    engine::GameObject* pane = play.driver().engine().findGlobal("Pane402");
    if (!hand || !pane || !pane->activeSelf()) {
        state.SkipWithError("pane 402 and its drag hand did not come up");
        return;
    }
    for (auto _ : state) {
        clock->advance(dt);
        play.driver().advanceFrames(1);
    }
    state.counters["hand_showing"] = hand->activeSelf() ? 1 : 0;
    engine::MainThread::clear();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainSceneFrameWithTutorialPaneAndDragHand)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The rules walked to their end: a player far along on the idle main screen with nearly every step done.
void BM_TutorialRuleCheck(benchmark::State& state) {
    GameModel::ResetForTests();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::gameScores = std::make_shared<GameScores>();
    GameModel::gameScores->local.tgp = 500;
    GameModel::gamePrefs->obFlag = 0x07FFFFFF & ~(1 << GameModel::OB_LM_COLL_FULL);
    GameModel::theUIState = UIController::UI_IN_MAIN;
    for (auto _ : state) {
        GameModel::updateOBFlagState();
        benchmark::DoNotOptimize(GameModel::nextOBState);
    }
}
BENCHMARK(BM_TutorialRuleCheck)->Unit(benchmark::kNanosecond);

}  // namespace
