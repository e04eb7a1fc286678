// Benchmarks of the word-pack load on the main thread: opening a sealed pack of base-library size, and the
// copy-and-merge that keeps a board job's library untouched.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/SyntheticLibrary.h"
#include "content/ContentPack.h"
#include "platform/Log.h"

namespace {

// About the size of one base-library pack file, and of the library once the five base packs are in.
constexpr size_t kPackWords = 4435;
constexpr size_t kLibraryWords = 5 * kPackWords;

WordLibrary slice(size_t from, size_t count) {
    WordLibrary out;
    size_t i = 0;
    for (const auto& [id, w] : testlib::syntheticLibrary().words) {
        if (i++ < from) continue;
        if (out.words.size() == count) break;
        out.words.emplace(id, w);
    }
    return out;
}

void BM_WordPackOpen(benchmark::State& state) {
    engine::Log::setSink([](const engine::LogLine&) {});
    const std::string bytes = *contentpack::pack(slice(0, kPackWords));
    for (auto _ : state) {
        auto pack = contentpack::unpackWordLibrary(bytes);
        benchmark::DoNotOptimize(pack->words.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WordPackOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WordPackMergeByCopy(benchmark::State& state) {
    const auto library = std::make_shared<const WordLibrary>(slice(kPackWords, kLibraryWords));
    const WordLibrary pack = slice(0, kPackWords);
    for (auto _ : state) {
        auto merged = std::make_shared<WordLibrary>(*library);
        merged->merge(pack);
        benchmark::DoNotOptimize(merged->words.size());
    }
}
BENCHMARK(BM_WordPackMergeByCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
