// Fuzz target: the stored board text, read, repaired, written and read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "puzzle/Playboard.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](const engine::LogLine&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto bundle = PlayboardBundle::read(text);
    if (!bundle) return 0;
    // Whatever reads must write back into a text that reads again, as a saved board is.
    if (!PlayboardBundle::read(bundle->write())) std::abort();
    bundle->key();
    Playboard board;
    if (!board.unBundlePlayboard(text)) std::abort();
    board.repairPlayboard();
    board.wordsRemaining();
    if (!PlayboardBundle::read(board.bundlePlayboard())) std::abort();
    return 0;
}
