// Benchmarks of saving and loading a full player record (11 x 11 stored boards, long lists).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/headless/HeadlessServices.h"

namespace {

// The board text of an 11 x 11 daily puzzle with 24 words.
std::string boardText11() {
    // The ordered JSON type writes keys in the order they are added, where the plain type would
    // sort them by name.
    nlohmann::ordered_json b;
    b["sX"] = 11;
    b["sY"] = 11;
    b["playWords"] = nlohmann::ordered_json::array();
    for (int i = 0; i < 24; ++i)
        b["playWords"].push_back({{"w", "CROSSWORD" + std::to_string(i % 3)},
                                  {"id", 100000 + i},
                                  {"sX", 1 + i % 11},
                                  {"sY", 1 + i / 11},
                                  {"d", i % 2 ? 5 : 3},
                                  {"f", i % 4 == 0},
                                  {"c", i % 3},
                                  {"wp", 31}});
    std::string chars, controls;
    // Both texts get one character per cell of the 11 x 11 board. Letters repeat after 26 cells
    // and controls after 5: cell 27 gets 'B' and 'H'.
    for (int i = 0; i < 121; ++i) {
        chars += static_cast<char>('A' + i % 26);
        controls += "0XHI "[i % 5];
    }
    b["charArr"] = chars;
    b["conArr"] = controls;
    b["tWords"] = 24;
    b["bFit"] = 37.5;
    b["extraC"] = 3;
    return b.dump();
}

// Fills the long texts and lists of a record so that saving and loading handle a large one. The
// content is fixed, so the record is the same in every run.
Prefs fullRecord() {
    Prefs p;
    p.nickname = "Benchmark Player";
    p.pbrd = boardText11();
    p.dpBrd = boardText11();
    p.tcBrd = boardText11();
    // Cleared first so the text holds only the numbers added here. It becomes "-10000-10037-" and
    // so on up to "-24763-", each number with a dash on both sides.
    p.whst.clear();
    for (int i = 0; i < 400; ++i) p.whst += "-" + std::to_string(10000 + i * 37);
    p.whst += "-";
    for (int i = 0; i < 60; ++i) p.phst.push_back({static_cast<uint32_t>(i * 1000), 1, i, 300});
    // Seven lists get 100 entries each in this loop.
    for (int i = 0; i < 100; ++i) {
        p.gNotes.push_back("02" + std::to_string(12340000 + i) + "0100200TWF");
        p.oSkin.push_back(i);
        p.rCred.push_back("PROFILE" + std::to_string(i) + "^msg" + std::to_string(i));
        p.vcC.push_back("+GP00100010");
        p.vcS.push_back("-GP201001000050");
        p.oWPs.push_back(i);
        p.aWPs.push_back(i);
    }
    // Uses the same dash-enclosed form, with the 40 numbers 100 to 139.
    p.mHist = "-";
    for (int i = 0; i < 40; ++i) p.mHist += std::to_string(100 + i) + "-";
    p.mbrd = std::string(400, '1');
    p.mpce = std::string(400, '6');
    return p;
}

// Shared set-up of the benchmarks below: a fresh data folder with the full record both in memory
// and on disk. Each benchmark must keep its instance alive while it runs, because the destructor
// deletes the folder.
struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / "vantoril-bench-storage";
        // The folder name is fixed, so files from an earlier run are removed before the first
        // save.
        std::filesystem::remove_all(path);
        engine::DataFolder::setRoot(path.string());
        engine::Services::installHeadless();
        engine::Log::setSink([](const engine::LogLine&) {});
        GameModel::ResetForTests();
        GameModel::gamePrefs = std::make_shared<Prefs>(fullRecord());
        // This first save creates the file that the load benchmark reads and whose size two others
        // look up without checking that it exists.
        GameModel::SavePrefs(false, true);
    }
    ~Folder() {
        std::filesystem::remove_all(path);
        engine::Log::setSink(nullptr);
    }
    std::filesystem::path path;
};

void BM_SavePrefs(benchmark::State& state) {
    Folder folder;
    // The size comes from the set-up's save and is read before the loop, so the lookup is not
    // timed.
    state.counters["fileBytes"] =
        static_cast<double>(engine::DataFolder::read(GameModel::kPrefsV2File)->size());
    for (auto _ : state) GameModel::SavePrefs(false, true);
}
BENCHMARK(BM_SavePrefs)->Unit(benchmark::kMicrosecond);

// Every iteration loads the same file, since nothing in the loop saves.
void BM_LoadPrefs(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        GameModel::LoadPrefs();
        benchmark::DoNotOptimize(GameModel::gamePrefs->pbrd.size());
    }
}
BENCHMARK(BM_LoadPrefs)->Unit(benchmark::kMicrosecond);

// The same save without the disk: JSON and cipher only, to tell them from the flush to disk.
void BM_PrefsJsonAndCipher(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        // The record in memory is turned to JSON and encrypted without being written; comparing
        // this with BM_SavePrefs shows how much of a save is spent on the disk.
        auto [code, bytes] = GameModel::EncryptDataV2(recordjson::toJsonText(*GameModel::gamePrefs));
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_PrefsJsonAndCipher)->Unit(benchmark::kMicrosecond);

// The data folder's atomic write of a file that size on its own: the floor under every save.
void BM_AtomicWriteOfRecordSize(benchmark::State& state) {
    Folder folder;
    // Only the length is taken from the real file. The bytes are a plain filler and go to a file
    // of their own, so the saved record is left as it was.
    const std::string bytes(engine::DataFolder::read(GameModel::kPrefsV2File)->size(), 'x');
    for (auto _ : state) engine::DataFolder::write("/bench.dat", bytes);
}
BENCHMARK(BM_AtomicWriteOfRecordSize)->Unit(benchmark::kMicrosecond);

}  // namespace
