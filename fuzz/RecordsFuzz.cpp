// Fuzz target: the JSON of the player and score records as their save files hold it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/GameModel.h"
#include "platform/Log.h"
#include "storage/Prefs.h"
#include "storage/RecordJson.h"
#include "storage/SaveFiles.h"
#include "storage/Scores.h"

namespace {

template <class R>
void readWriteRead(const std::string& text, const char* kind) {
    std::string why;
    if (!savefiles::ofKind<R>(text, kind, why)) return;
    recordjson::ReadReport report;
    auto record = recordjson::fromJsonText<R>(text, why, &report);
    if (!record) return;
    const std::string written = savefiles::textWithKind(*record, kind);
    auto again = recordjson::fromJsonText<R>(written, why);
    // What a save wrote must load as the same record.
    if (!again || !(*again == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](const engine::LogLine&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    readWriteRead<Prefs>(text, "Prefs");
    readWriteRead<GameScores>(text, "GameScores");
    std::string why;
    if (auto p = recordjson::fromJsonText<Prefs>(text, why)) p->repairAfterLoad(GameModel::itemInvInit);
    return 0;
}
