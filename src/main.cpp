// The program's entry point: a scene in a window, or the headless run with --headless.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/ContentCheck.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SampleComponents.h"
#include "platform/SceneLoader.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/sdl/SdlBackend.h"

namespace {

const char* kUsage =
    "usage: vantoril [--headless] [--seconds N] [--scene NAME] [window options]\n"
    "  --headless        run with no window at a fixed 1/60 s time step, as fast as possible\n"
    "  --seconds N       how long to run, in seconds of game time (headless default 1; in a window,\n"
    "                    seconds of real time, default until the window is closed)\n"
    "  --scene NAME      the scene to load from Assets/Scenes (default Sample)\n"
    "  --scene-dir DIR   look for scenes in DIR first\n"
    "  --resources DIR   the folder of sprites, atlases and sounds\n"
    "  --check-content   resolve every name the game uses against the built content; lists what is missing\n"
    "  --help            this text\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "vantoril: %s\n%s%s", message.c_str(), kUsage, engine::kWindowUsage);
    return 2;
}

size_t countObjects(const engine::GameObject& go) {
    size_t n = 1;
    for (auto& ch : go.children()) n += countObjects(*ch);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    double seconds = 1;
    bool secondsGiven = false;
    std::string scene = "Sample";
    engine::WindowOptions window;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s%s", kUsage, engine::kWindowUsage);
            return 0;
        }
        if (arg == "--check-content") {
            const auto missing = contentcheck::run(contentcheck::defaultRoots());
            for (const auto& line : missing) std::fprintf(stderr, "missing: %s\n", line.c_str());
            std::printf("Content check: %zu missing.\n", missing.size());
            return missing.empty() ? 0 : 1;
        }
        std::string error;
        if (arg == "--headless") {
            headless = true;
        } else if (engine::parseWindowArgument(argc, argv, i, window, error)) {
            if (!error.empty()) return usageError(error);
        } else if (arg == "--seconds" || arg == "--scene" || arg == "--scene-dir" || arg == "--resources") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--scene") {
                scene = value;
                continue;
            }
            if (arg == "--scene-dir") {
                auto dirs = engine::SceneLoader::searchDirs();
                dirs.insert(dirs.begin(), value);
                engine::SceneLoader::setSearchDirs(dirs);
                continue;
            }
            if (arg == "--resources") {
                engine::Resources::setRoot(value);
                continue;
            }
            secondsGiven = true;
            char* end = nullptr;
            seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
                return usageError("--seconds needs a number from 0 to 86400");
        } else {
            return usageError("unknown argument " + arg);
        }
    }
    engine::registerSampleComponents();
    if (!headless) {
        window.scene = scene;
        if (secondsGiven) window.seconds = seconds;
        // Closing the window ends the run here; saving the player's progress joins it with the game model.
        window.onQuit = [] {};
        return engine::runWindowed(window);
    }

    engine::HeadlessDriver driver;
    if (!driver.loadScene(scene)) return 1;
    const int frames = driver.advanceSeconds(seconds);
    size_t objects = 0;
    for (auto& r : driver.engine().activeScene().roots()) objects += countObjects(*r);
    char line[160];
    std::snprintf(line, sizeof line, "Ran scene \"%s\" for %d frames (%.2f s), %zu objects.",
                  driver.engine().activeScene().name().c_str(), frames, frames * driver.frameSeconds(),
                  objects);
    engine::Log::info(line);
    return 0;
}
