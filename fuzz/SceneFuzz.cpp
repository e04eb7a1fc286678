// Fuzz target: scene files, built with the game's own components registered.
#include <cstdint>
#include <string>

#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "startup/GameComponents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](const engine::LogLine&) {});
    registerGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::SceneLoader::parse(text, "fuzz.json", error);
    return 0;
}
