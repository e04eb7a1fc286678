// Benchmarks of the dictionary: opening the WordNet files, looking a word up, and a whole request over
// loopback as the definition pane makes it.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <string>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"

static void BM_DictionaryOpen(benchmark::State& state) {
    for (auto _ : state) {
        backend::DictionaryIndex index;
        benchmark::DoNotOptimize(index.open(backend::DictionaryIndex::defaultWordNetDir()));
    }
}
BENCHMARK(BM_DictionaryOpen)->Unit(benchmark::kMicrosecond);

// "gleam" has five senses, "run" 57 over two parts of speech; "zzzxq" is a miss.
static void BM_DictionaryLookup(benchmark::State& state, const char* word) {
    backend::DictionaryIndex index;
    if (index.open(backend::DictionaryIndex::defaultWordNetDir())) {
        state.SkipWithError("no WordNet database");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(index.lookup(word));
}
BENCHMARK_CAPTURE(BM_DictionaryLookup, gleam, "gleam")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DictionaryLookup, run, "run")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DictionaryLookup, miss, "zzzxq")->Unit(benchmark::kMicrosecond);

static void BM_DictionaryRequest(benchmark::State& state) {
    backend::DictionaryIndex index;
    if (index.open(backend::DictionaryIndex::defaultWordNetDir())) {
        state.SkipWithError("no WordNet database");
        return;
    }
    backend::DictionaryService service([&index](const std::string& w) { return index.lookup(w); });
    if (service.start()) {
        state.SkipWithError("the dictionary cannot start");
        return;
    }
    httplib::Client client(service.address());
    for (auto _ : state) {
        auto res = client.Get("/api/v1/entries/en/run");
        if (!res || res->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res);
    }
    service.stop();
}
BENCHMARK(BM_DictionaryRequest)->Unit(benchmark::kMicrosecond);
