// The program's entry point: the headless run of the game from its first scene (or any scene), and the
// tournament authoring mode.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AssetDelivery.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/Resources.h"
#include "platform/SampleComponents.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/headless/HeadlessServices.h"
#include "startup/SplashScreenController.h"
#include "startup/TournamentAuthoring.h"

namespace {

const char* kUsage =
    "usage: vantoril --headless [--seconds N] [--scene NAME] [--data DIR]\n"
    "       vantoril --author-tournament SCHEDULE.json [--data DIR]\n"
    "  --headless      run with no window at a fixed 1/60 s time step, as fast as possible\n"
    "  --seconds N     how long to run, in seconds of game time (default 1)\n"
    "  --scene NAME    the scene to load from Assets/Scenes (default Startup, the first scene)\n"
    "  --data DIR      the player's data folder (default $XDG_DATA_HOME/vantoril or\n"
    "                  ~/.local/share/vantoril)\n"
    "  --author-tournament SCHEDULE.json\n"
    "                  build the boards of the tournaments in a schedule and write tdat.json\n"
    "                  to the data folder\n"
    "  --help          this text\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "vantoril: %s\n%s", message.c_str(), kUsage);
    return 2;
}

size_t countObjects(const engine::GameObject& go) {
    size_t n = 1;
    for (auto& ch : go.children()) n += countObjects(*ch);
    return n;
}

std::string defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vantoril";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vantoril";
    return "vantoril-data";
}

// Roots of the built content, the data folder and the settings; false when the data folder cannot be made.
bool prepareGameRun(const std::string& dataDir) {
    if (!engine::Settings::loadShipped())
        engine::Log::error("Start-up: " + engine::Settings::error() + "; playing on the built-in settings");
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        engine::Log::error("Start-up: cannot use the data folder " + dataDir + ": " + ec.message());
        return false;
    }
    engine::DataFolder::setRoot(dataDir);
    engine::Resources::setRoot(std::string(VANTORIL_BUILD_ASSETS) + "/Resources");
    engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
    engine::Services::installHeadless();
    // No backend service runs with this build yet: logins are answered as unreachable, so the game
    // goes on with its local records.
    auto& backend = engine::Services::headless<engine::HeadlessBackend>();
    backend.setAutoReply([](const engine::HeadlessBackend::Call&) {
        return std::optional<engine::HeadlessBackend::Reply>(
            engine::BackendError{503, 0, "No backend service"});
    });
    engine::registerSampleComponents();
    engine::registerPresentationComponents();
    registerStartupComponents();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    double seconds = 1;
    std::string scene = "Startup";
    std::string dataDir = defaultDataFolder();
    std::string authorSchedule;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--seconds" || arg == "--scene" || arg == "--data" ||
                   arg == "--author-tournament") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--scene") {
                scene = value;
                continue;
            }
            if (arg == "--data") {
                if (value.empty()) return usageError("--data needs a folder");
                dataDir = value;
                continue;
            }
            if (arg == "--author-tournament") {
                authorSchedule = value;
                continue;
            }
            char* end = nullptr;
            seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
                return usageError("--seconds needs a number from 0 to 86400");
        } else {
            return usageError("unknown argument " + arg);
        }
    }
    if (!prepareGameRun(dataDir)) return 1;
    if (!authorSchedule.empty()) return runTournamentAuthoring(authorSchedule) ? 0 : 1;
    if (!headless) engine::Log::info("Vantoril: no windowed back end in this build; running headless.");

    engine::HeadlessDriver driver;
    engine::installPresentationSystems(driver.engine());
    if (!driver.loadScene(scene)) return 1;
    // Each frame waits for the files it asked for, so that a run goes the same way on any machine
    // however fast its frames are.
    int frames = 0;
    for (; frames * driver.frameSeconds() < seconds; ++frames) {
        driver.advanceFrames(1);
        engine::AssetDelivery::waitForReads();
    }
    size_t objects = 0;
    for (auto& r : driver.engine().activeScene().roots()) objects += countObjects(*r);
    char line[160];
    std::snprintf(line, sizeof line, "Ran scene \"%s\" for %d frames (%.2f s), %zu objects.",
                  driver.engine().activeScene().name().c_str(), frames, frames * driver.frameSeconds(),
                  objects);
    engine::Log::info(line);
    return 0;
}
