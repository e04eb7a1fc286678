// Benchmarks of the leaderboards: "GetLeaderboard" on a board of 100,000 players (SQLite, the service
// without its HTTP), and redrawing a page of 101 rows in the leaderboard pane.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "commerce/LeaderboardController.h"
#include "model/GameModel.h"
#include "online/Leaderboard.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Each iteration asks for a random player's page; p50 and p99 over all of them are reported.
void BM_GetLeaderboard100k(benchmark::State& state) {
    constexpr int kPlayers = 100'000;
    // The process id in the folder name keeps two runs on one machine from opening the same
    // database file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantoril-lbbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto storage = backend::openStorage("sqlite:" + (dir / "b.db").string(), error);
    if (!storage) {
        state.SkipWithError(error.c_str());
        return;
    }
    backend::GameService service(*storage);
    // One anonymous login before the loop supplies the token that every timed request carries, so
    // the cost of logging in stays out of the samples.
    const auto login = service.handle("/authenticateAnonymous", "", "{}");
    const std::string token = Json::parse(login.body)["data"]["loginToken"];
    std::vector<std::string> ids;
    // The tallies the service keeps beside the rows, as its posting would have left them.
    std::map<std::pair<int64_t, int64_t>, int64_t> tallies;
    // C++ division truncates toward zero, but the sort keys are negative, so the quotient is
    // lowered by one when there is a remainder and the signs differ. For -1500 and 1024 the
    // quotient is -1 with a remainder of -476, which gives -2. Plain division would put keys from
    // -1023 to 1023 into one bucket.
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    // All 300,000 row inserts and the tallies share one transaction. SQLite would otherwise commit
    // each statement by itself, which would make filling the board far slower.
    storage->transaction([&](backend::SqlSession& s) {
        // A fixed seed gives the same scores and posting times in every run, so results can be
        // compared.
        std::mt19937 random(7);
        for (int i = 0; i < kPlayers; ++i) {
            const std::string id = "bench-" + std::to_string(i);
            ids.push_back(id);
            s.execute("INSERT INTO profiles (profile_id, anonymous_hash, created_at) VALUES ($1, $2, 0)",
                      {id, "h" + std::to_string(i)});
            s.execute(
                "INSERT INTO player_faces (profile_id, name, name_key, picture) VALUES ($1, $2, $3, '4001')",
                {id, "Player " + std::to_string(i), "player " + std::to_string(i)});
            // Values run from 0 to 49,999 over 100,000 players, about two players to a value, so
            // ties are common on this board.
            const int64_t value = static_cast<int64_t>(random() % 50'000);
            // The sort key is the negated value, so ascending key order lists the highest score
            // first.
            s.execute(
                "INSERT INTO board_scores (board, period, profile_id, value, sort_key, posted_at) VALUES "
                "('TWF', 0, "
                "$1, $2, $3, $4)",
                {id, value, -value, static_cast<int64_t>(random() % 1'000'000)});
            // Each score is counted at three levels: its exact key, a bucket of 1024 keys, and a
            // bucket of 1024 of those buckets. A value of 3000 has key -3000, level 1 key -3 and
            // level 2 key -1. The keys must be derived from -value, as sort_key is, or the tallies
            // would not match the rows.
            const int64_t k1 = floorDiv(-value, 1024);
            ++tallies[{0, -value}];
            ++tallies[{1, k1}];
            ++tallies[{2, floorDiv(k1, 1024)}];
        }
        // The counts are complete only after the last player, so each level and key pair is
        // written once here instead of being updated per score.
        for (const auto& [at, n] : tallies)
            s.execute(
                "INSERT INTO board_tallies (board, period, level, tally_key, n) VALUES ('TWF', 0, $1, $2, "
                "$3)",
                {at.first, at.second, n});
    });
    // A second generator with its own seed makes the sequence of requested players repeatable and
    // independent of how many numbers the filling drew.
    std::mt19937 pick(11);
    std::vector<double> ms;
    for (auto _ : state) {
        const std::string body = Json{{"leaderboard", "TWF"}, {"player", ids[pick() % ids.size()]}}.dump();
        // Only the service call lies between the two clock readings; building the request body and
        // checking the status are left out.
        const auto t0 = Clock::now();
        const auto a = service.handle("/script/GetLeaderboard", token, body);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (a.status != 200) {
            state.SkipWithError("GetLeaderboard failed");
            break;
        }
        // Reached only by successful requests, so a failed call adds no sample to the percentiles.
        ms.push_back(took);
        // The library expects seconds here while the samples are in milliseconds: 2.5 ms is passed
        // as 0.0025.
        state.SetIterationTime(took / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    // With 2,000 sorted samples p50 is read at index 1000 and p99 at index 1980. When the first
    // request fails there are no samples, and the size minus one would wrap around, hence the
    // check.
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    // The storage is released before its folder is deleted, so the database is no longer open by
    // then. The service was built on this storage and must not be called afterwards.
    storage.reset();
    std::filesystem::remove_all(dir);
}
// The fixed count gives the percentiles a known sample size and also keeps the library from
// calling the function again with growing iteration counts, which would refill the board each
// time.
BENCHMARK(BM_GetLeaderboard100k)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pane's scene part with a page of ranks 1 to 100 and the player's row at 117 (the 101st slot).
void BM_LeaderboardRedraw101(benchmark::State& state) {
    engine::ScopedManualClock clock{1735689600.0};
    engine::Log::setSink([](const engine::LogLine&) {});
    engine::Services::installHeadless();
    GameModel::ResetForTests();
    GameModel::gamePrefs = std::make_shared<Prefs>();
    GameModel::myProfileID = "ME";
    registerGameComponents();
    engine::SceneLoader::setSearchDirs(
        {VANTORIL_SOURCE_ASSETS "/../bench/scenes", VANTORIL_SOURCE_ASSETS "/Scenes"});
    engine::Engine eng;
    // The pane's scene part under a canvas of its own.
    if (!eng.loadSceneNow("LeaderboardBench")) {
        state.SkipWithError(("the leaderboard scene part does not load: " + eng.lastLoadError()).c_str());
        return;
    }
    Leaderboard page;
    page.id = "DWF";
    page.timestamp = GameModel::timestamp();
    for (int32_t r = 1; r <= 101; ++r) {
        LeaderboardEntry e;
        // Slot 101 gets rank 117 and the id "ME", the same id set as the local profile above.
        // Entries are keyed by rank, so the page holds keys 1 to 100 and 117 with a gap between.
        e.rank = r == 101 ? 117 : r;
        e.playerID = r == 101 ? "ME" : "P" + std::to_string(r);
        e.name = "Player " + std::to_string(r);
        e.avatar = "4003";
        e.score = 5000 - r;
        page.entries[e.rank] = e;
    }
    // The redraw is given only the board's id, so the page has to be in the model under "DWF"
    // before the pane wakes.
    GameModel::leaderboards["DWF"] = page;
    engine::GameObject* pane = eng.findQuiet("Canvas/LeaderboardPane");
    auto* lb = pane ? pane->getComponent<LeaderboardController>() : nullptr;
    if (!lb) {
        state.SkipWithError("no leaderboard controller");
        return;
    }
    // Activating the pane and running one frame first keeps its start-up work out of the timed
    // redraws.
    pane->setActive(true);
    eng.step(1.0f / 60.0f);
    // The pool's size is taken before timing and subtracted afterwards; a difference of zero means
    // the redraws reused the rows they had.
    const size_t rows = lb->pooledEntries.size();
    for (auto _ : state) lb->redrawLeaderboard("DWF");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_made_while_redrawing"] = static_cast<double>(lb->pooledEntries.size() - rows);
    engine::SceneLoader::resetSearchDirs();
}
BENCHMARK(BM_LeaderboardRedraw101)->Unit(benchmark::kMicrosecond);

}  // namespace
