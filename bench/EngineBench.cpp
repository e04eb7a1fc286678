// Benchmarks of the engine layer.
#include <benchmark/benchmark.h>

#include "platform/MainThread.h"

static void BM_MainThreadPostDrain(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) engine::MainThread::post([] {});
        benchmark::DoNotOptimize(engine::MainThread::drain());
    }
}
BENCHMARK(BM_MainThreadPostDrain);
