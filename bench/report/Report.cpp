// The performance report: in one run, the engine's frame step, the player record's save and load, the
// generator by board size, the main scene's frame while boards build, and the play bot's pace.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../ShippedGame.h"
#include "../ShippedLibrary.h"
#include "bot/HeadlessPlay.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/WallClock.h"
#include "platform/headless/HeadlessServices.h"
#include "puzzle/BoardGenerator.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock, which runs apart from the manual clock that playBot sets up, so spans
// are real time even while the game's own time is simulated.
double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Mean seconds per call of `fn`, over at least `minSeconds` and `minCalls`.
double timePerCall(const std::function<void()>& fn, double minSeconds = 0.3, int minCalls = 5) {
    // Both floors must be passed: a call of 1 us repeats until 0.3 s are over, while a call of 1 s
    // still runs five times. The clock is not read until minCalls is reached; after that its small
    // cost is part of the mean.
    const auto start = Clock::now();
    int calls = 0;
    while (calls < minCalls || since(start) < minSeconds) {
        fn();
        ++calls;
    }
    return since(start) / calls;
}

// This is the high-water mark of the whole process and does not fall when a section frees its
// memory, so main prints it after all the sections have run.
long peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss counts kilobytes: 204800 gives 200, and the division drops a remainder.
    return u.ru_maxrss / 1024;
}

// Gives a section an empty folder of its own. The process id in the name keeps two reports running
// at once apart, and the path goes back to the caller for removal.
std::filesystem::path freshFolder(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("vantoril-report-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The root is a global setting: it outlives this call and holds until the next section's call
    // moves it.
    engine::DataFolder::setRoot(dir.string());
    return dir;
}

void engineStep() {
    engine::Engine eng;
    auto* root = eng.activeScene().createRoot("Root");
    for (int i = 0; i < 200; ++i) root->createChild("Child" + std::to_string(i));
    // The engine is told that a constant sixtieth of a second has passed, however long the step
    // really took, so each timed step gets the same input.
    const double t = timePerCall([&] { eng.step(1.0f / 60.0f); });
    std::printf("Engine frame step (200 objects): %.2f us\n", t * 1e6);
}

void recordSaveLoad() {
    const auto dir = freshFolder("storage");
    engine::Services::installHeadless();
    GameModel::ResetForTests();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    Prefs& p = *GameModel::gamePrefs;
    // Fixed filler: these three strings alone add 1700 characters to the record, so its size does
    // not depend on a real player's progress.
    p.pbrd = std::string(900, 'A');
    p.mbrd = std::string(400, '1');
    p.mpce = std::string(400, '6');
    // One save outside the timing, so that even the first timed save is made with an earlier one
    // behind it.
    GameModel::SavePrefs(false, true);
    const double save = timePerCall([] { GameModel::SavePrefs(false, true); });
    const double load = timePerCall([] { GameModel::LoadPrefs(); });
    // A file that cannot be read shows up as 0 bytes in the printed line.
    const auto bytes = engine::DataFolder::read(GameModel::kPrefsV2File).value_or("").size();
    std::printf("Player record (%zu bytes): save %.2f ms, load %.2f ms\n", bytes, save * 1e3, load * 1e3);
    std::filesystem::remove_all(dir);
}

void generator() {
    BoardBuildInput in;
    in.library = bench::shippedBaseLibrary();
    in.gamesPlayed = 50;
    // The word list cannot be made from an empty library, so the section ends before a board is
    // built.
    if (in.library->words.empty()) {
        std::printf("Generator: no word sources in the build\n");
        return;
    }
    std::printf("Generator, one job (list reused) by board size:");
    for (int32_t size = 4; size <= 11; ++size) {
        // Starting each size from the same seed makes its boards repeatable and independent of how
        // many boards the smaller sizes built.
        engine::Random seeds(1234);
        Playboard board(seeds);
        // This untimed build, with its fifth argument true, yields the word list that the timed
        // builds below reuse through `in`. It must come first, or they would run on the list of
        // the size before, and the first size on none.
        in.useWordsMaster = board.buildNewPlayboard(false, size, 1, 3, true, in).useWordsMaster;
        const double t = timePerCall([&] { board.buildNewPlayboard(false, size, 1, 3, false, in); }, 0.2);
        std::printf(" %dx%d %.2f ms;", size, size, t * 1e3);
    }
    std::printf("\n");
}

void playBot(int levels) {
    const auto dir = freshFolder("bot");
    // Game time starts at a fixed moment and is moved on in the loop below by one frame's length
    // per turn, so the run does not depend on the date or on the machine's speed.
    engine::ScopedManualClock clock(1735689600.0);
    bench::useShippedGameOffline();
    PlayBotOptions o;
    o.levels = levels;
    o.print = [](const std::string&) {};
    HeadlessPlay play(o);
    if (!play.start("Startup")) {
        std::printf("Play bot: the first scene does not load\n");
        return;
    }
    const double dt = play.driver().frameSeconds();
    // The main scene's frames timed one by one, apart while a batch of boards builds.
    double buildTime = 0, idleTime = 0;
    int64_t buildFrames = 0, idleFrames = 0;
    const auto began = Clock::now();
    while (play.bot().status() == PlayBot::Status::Running) {
        clock->advance(dt);
        // Looked up again each frame, since the object can be absent and a pointer kept from an
        // earlier frame could outlive it.
        engine::GameObject* setupObject = play.driver().engine().findGlobal("GameSetup");
        auto* setup = setupObject ? setupObject->getComponent<GameSetupController>() : nullptr;
        // Read before the step, so a frame counts by the state it began in: the one in which a
        // batch finishes still counts as building.
        const bool building = setup && (setup->buildState == 0 || setup->buildState == 1);
        const auto t = Clock::now();
        play.step();
        const double spent = since(t);
        // Frames without the setup object belong to neither mean; they do count in the wall time
        // below.
        if (!setup) continue;
        (building ? buildTime : idleTime) += spent;
        ++(building ? buildFrames : idleFrames);
    }
    const double wall = since(began);
    const PlayBot::Status s = play.bot().status();
    const PlayBot& bot = play.bot();
    // A kind with no frames prints 0.0 instead of dividing by zero. As an example, 0.5 s over 1000
    // frames prints 500.0 us.
    std::printf(
        "Main scene frame: %.1f us while boards build (%lld frames), %.1f us otherwise (%lld frames)\n",
        buildFrames ? buildTime / static_cast<double>(buildFrames) * 1e6 : 0.0,
        static_cast<long long>(buildFrames),
        idleFrames ? idleTime / static_cast<double>(idleFrames) * 1e6 : 0.0,
        static_cast<long long>(idleFrames));
    // The last figure is the speed-up over real play: 60 simulated seconds in 2 s of wall time
    // print as 30.
    std::printf(
        "Play bot: %zu of %d levels %s in %.2f s wall, %.1f simulated s: %.0f simulated seconds per wall "
        "second\n",
        bot.results().size(), levels, s == PlayBot::Status::Done ? "played" : "(stopped)", wall,
        bot.simulatedSeconds(), wall > 0 ? bot.simulatedSeconds() / wall : 0.0);
    if (s != PlayBot::Status::Done) std::printf("  %s\n", bot.failure().c_str());
    engine::MainThread::clear();
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    int levels = 20;
    // Text that is no number reads as 0 and is raised to 1, as is a negative count, because a bot
    // with 0 levels stops at its first board.
    if (argc > 1) levels = std::max(1, std::atoi(argv[1]));
    engine::Log::setSink([](const engine::LogLine&) {});
    engineStep();
    recordSaveLoad();
    generator();
    playBot(levels);
    std::printf("Peak memory: %ld MB\n", peakMegabytes());
    return 0;
}
