// Benchmarks of the board generator over the shipped base library: one job per board size with the
// list reused, and one list rebuild.
#include <benchmark/benchmark.h>

#include <memory>

#include "ShippedLibrary.h"
#include "platform/Log.h"
#include "puzzle/BoardGenerator.h"

namespace {

BoardBuildInput benchInput() {
    BoardBuildInput in;
    static const auto lib = bench::shippedBaseLibrary();
    in.library = lib;
    in.gamesPlayed = 50;
    return in;
}

void quietLog() {
    static bool done = false;
    if (!done) engine::Log::setSink([](const engine::LogLine&) {});
    done = true;
}

void BM_BoardJob(benchmark::State& state) {
    quietLog();
    const int32_t size = static_cast<int32_t>(state.range(0));
    BoardBuildInput in = benchInput();
    engine::Random seeds(1234);
    Playboard board(seeds);
    // The batch's first job rebuilds the list; the measured jobs reuse it, as later jobs of a batch do.
    in.useWordsMaster = board.buildNewPlayboard(false, size, 1, 3, true, in).useWordsMaster;
    double words = 0, fit = 0;
    int64_t jobs = 0;
    for (auto _ : state) {
        board.buildNewPlayboard(false, size, 1, 3, false, in);
        words += board.tWords;
        fit += board.bFit;
        ++jobs;
    }
    state.counters["words"] = words / static_cast<double>(jobs);
    state.counters["bFit"] = fit / static_cast<double>(jobs);
    state.counters["list"] = static_cast<double>(in.useWordsMaster->size());
}
BENCHMARK(BM_BoardJob)
    ->DenseRange(4, 11)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WordListRebuild(benchmark::State& state) {
    quietLog();
    BoardBuildInput in = benchInput();
    for (auto _ : state) {
        WordListBuild wl = rebuildWordList(in, 11, 1, 3);
        benchmark::DoNotOptimize(wl.words->size());
    }
}
BENCHMARK(BM_WordListRebuild)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What taking a snapshot costs the main thread when the model keeps the library by value and copies it.
void BM_LibraryCopy(benchmark::State& state) {
    const auto shipped = bench::shippedBaseLibrary();
    const WordLibrary& lib = *shipped;
    for (auto _ : state) {
        auto copy = std::make_shared<const WordLibrary>(lib);
        benchmark::DoNotOptimize(copy->words.size());
    }
    state.counters["words"] = static_cast<double>(lib.words.size());
}
BENCHMARK(BM_LibraryCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
