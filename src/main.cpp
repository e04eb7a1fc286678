// The program's entry point: the headless run of a scene, until the windowed back end exists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/ContentCheck.h"
#include "platform/Log.h"
#include "platform/SampleComponents.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

const char* kUsage =
    "usage: vantoril --headless [--seconds N] [--scene NAME]\n"
    "  --headless      run with no window at a fixed 1/60 s time step, as fast as possible\n"
    "  --seconds N     how long to run, in seconds of game time (default 1)\n"
    "  --scene NAME    the scene to load from Assets/Scenes (default Sample)\n"
    "  --check-content resolve every name the game uses against the built content; lists what is missing\n"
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

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    double seconds = 1;
    std::string scene = "Sample";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        if (arg == "--check-content") {
            const auto missing = contentcheck::run(contentcheck::defaultRoots());
            for (const auto& line : missing) std::fprintf(stderr, "missing: %s\n", line.c_str());
            std::printf("Content check: %zu missing.\n", missing.size());
            return missing.empty() ? 0 : 1;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--seconds" || arg == "--scene") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--scene") {
                scene = value;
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
    if (!headless) engine::Log::info("Vantoril: no windowed back end in this build; running headless.");

    engine::registerSampleComponents();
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
