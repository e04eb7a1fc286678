// Benchmarks of the dictionary: opening the WordNet files, looking a word up, and a whole request over
// loopback as the definition pane makes it.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/HttpTuning.h"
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

// The WordNet index and the service over it on a free loopback port; false, with the benchmark
// skipped, when either is missing.
struct LocalDictionary {
    backend::DictionaryIndex index;
    std::unique_ptr<backend::DictionaryService> service;
    bool start(benchmark::State& state) {
        if (index.open(backend::DictionaryIndex::defaultWordNetDir())) {
            state.SkipWithError("no WordNet database");
            return false;
        }
        service = std::make_unique<backend::DictionaryService>(
            [this](const std::string& w) { return index.lookup(w); });
        if (service->start()) {
            state.SkipWithError("the dictionary cannot start");
            return false;
        }
        return true;
    }
};

static void BM_DictionaryRequest(benchmark::State& state) {
    LocalDictionary local;
    if (!local.start(state)) return;
    backend::DictionaryService& service = *local.service;
    httplib::Client client(service.address());
    for (auto _ : state) {
        auto res = client.Get("/api/v1/entries/en/run");
        if (!res || res->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res);
    }
    service.stop();
}
BENCHMARK(BM_DictionaryRequest)->Unit(benchmark::kMicrosecond);

// Lookups a second over kept-alive connections: range(0) clients asking at once, each on its own
// connection, while range(1) slow clients hold connections open by trickling their request headers.
static void BM_DictionaryKeptAlive(benchmark::State& state) {
    LocalDictionary local;
    if (!local.start(state)) return;
    backend::DictionaryService& service = *local.service;
    const int clients = static_cast<int>(state.range(0));
    const int slowClients = static_cast<int>(state.range(1));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(service.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> slow;
    for (int i = 0; i < slowClients; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) continue;
        const char line[] = "GET /api/v1/entries/en/run HTTP/1.1\r\n";
        ::send(fd, line, sizeof line - 1, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> measuring{true};
    std::thread trickle([&] {
        // A header line every half second: never quite a request, never quite silent.
        while (measuring.load()) {
            for (int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    int64_t total = 0;
    for (auto _ : state) {
        std::atomic<int64_t> done{0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&] {
                httplib::Client client(service.address());
                backend::tuneClient(client);
                client.set_keep_alive(true);
                while (std::chrono::steady_clock::now() < until) {
                    auto res = client.Get("/api/v1/entries/en/gleam");
                    if (res && res->status == 200) done.fetch_add(1);
                }
            });
        }
        for (auto& t : threads) t.join();
        total += done.load();
    }
    measuring = false;
    trickle.join();
    for (int fd : slow) ::close(fd);
    state.SetItemsProcessed(total);
    service.stop();
}
BENCHMARK(BM_DictionaryKeptAlive)
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({1, 16})
    ->Args({16, 16})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
