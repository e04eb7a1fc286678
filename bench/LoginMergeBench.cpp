// Benchmark of merging a full login payload on the main thread: a newer cloud player record with its
// stored boards, the cloud score record, 50 tournament rewards and 50 inbox messages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/headless/HeadlessServices.h"
#include "storage/RecordJson.h"

namespace {

using Json = nlohmann::json;

// An 11 x 11 board text with 24 words, as a daily puzzle stores it.
std::string storedBoard() {
    Json b;
    b["sX"] = 11;
    b["sY"] = 11;
    b["playWords"] = Json::array();
    // Words start at successive cells, eleven to a row: word 23 gets sX 2 and sY 3. The value of
    // "d" alternates between 3 and 5.
    for (int i = 0; i < 24; ++i)
        b["playWords"].push_back({{"w", "CROSSWORD"},
                                  {"id", 100000 + i},
                                  {"sX", 1 + i % 11},
                                  {"sY", 1 + i / 11},
                                  {"d", i % 2 ? 5 : 3},
                                  {"f", false},
                                  {"c", 0},
                                  {"wp", 31}});
    // Both texts hold one character per cell, so their length of 121 must stay the product of sX
    // and sY.
    b["charArr"] = std::string(121, 'A');
    b["conArr"] = std::string(121, '0');
    b["tWords"] = 24;
    b["bFit"] = 37.5;
    b["extraC"] = 3;
    return b.dump();
}

// Builds the payload as text, since that is what the merge takes. The two records are written by
// the game's own serializer and parsed back, so they nest as JSON objects with the field names of
// real records rather than as quoted strings.
std::string fullPayload() {
    Prefs cloud;
    // This must stay above the timestamp of 100 that the benchmark gives the local record, or the
    // cloud record would no longer be the newer one.
    cloud.timestamp = 5000;
    cloud.nickname = "Cloud Player";
    cloud.pbrd = cloud.dpBrd = cloud.tcBrd = storedBoard();
    // The counter makes the 50 notes distinct, from 12340000 to 12340049, so none repeats another.
    for (int i = 0; i < 50; ++i) cloud.gNotes.push_back("02" + std::to_string(12340000 + i) + "0100200TWF");
    Json data;
    data["profileId"] = "0f6d2f1e-6a39-4c1b-9d7e-2b8f3f0c9a11";
    data["currency"] = {{"GP", {{"balance", 1200}}}, {"MT", {{"balance", 4}}}};
    data["prefs"] = Json::parse(recordjson::toJsonText(cloud));
    Scores scores;
    scores.timestamp = 4000;
    scores.tgp = 120;
    data["scores"] = Json::parse(recordjson::toJsonText(scores));
    Json tournaments = Json::array(), mess = Json::array();
    // Every reward has its own leaderboard id and every message its own id and sender, while tRank
    // wraps after 19: reward 45 has tRank 5.
    for (int i = 0; i < 50; ++i) {
        tournaments.push_back({{"score", 1000 + i},
                               {"tRank", i % 20},
                               {"leaderboardId", "T" + std::to_string(i)},
                               {"rewards", {{"currency", {{"GP", 100}}}}}});
        mess.push_back(
            {{"msgId", "m" + std::to_string(i)},
             {"message", {{"content", {{"text", "RACK"}}}, {"from", {{"id", "P" + std::to_string(i)}}}}}});
    }
    data["rewards"] = {{"rewardDetails", {{"tournaments", tournaments}}}};
    data["mess"] = mess;
    data["countryCode"] = "GB";
    data["timeZoneOffset"] = 0;
    return Json{{"data", data}}.dump();
}

// The payload is built once before the loop. Each iteration puts an old local state back with the
// timer paused and then times a single digest of the same text.
void BM_LoginPayloadMerge(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "vantoril-bench-merge";
    // The path is the same in every run, so anything an interrupted run left behind is deleted
    // before the data folder is pointed at it.
    std::filesystem::remove_all(path);
    engine::DataFolder::setRoot(path.string());
    engine::Services::installHeadless();
    engine::Log::setSink([](const engine::LogLine&) {});
    GameModel::ResetForTests();
    GameCore::ResetForTests();
    GameModel::internetState = 1;
    const std::string payload = fullPayload();
    for (auto _ : state) {
        // The merge changes the local records, so without fresh ones a second iteration would
        // merge into a record that already holds the cloud's data and measure a different case.
        state.PauseTiming();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gamePrefs->timestamp = 100;
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::lastPrefsSaveTime = GameModel::lastScoresSaveTime = 0;
        // Empties the headless backend so that nothing from the previous iteration builds up over
        // the run.
        engine::Services::headless<engine::HeadlessBackend>().clear();
        state.ResumeTiming();
        GameCore::DigestAuthData(payload);
        benchmark::DoNotOptimize(GameModel::gamePrefs->gNotes.size());
    }
    state.counters["payloadBytes"] = static_cast<double>(payload.size());
    // Taken from the record left by the last merge, this shows whether the 50 cloud notes reached
    // the local side.
    state.counters["notes"] = static_cast<double>(GameModel::gamePrefs->gNotes.size());
    engine::Log::setSink(nullptr);
    std::filesystem::remove_all(path);
}
// Each of the five repetitions runs the whole function, set-up included, and only the statistics
// over them are printed.
BENCHMARK(BM_LoginPayloadMerge)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
