// The game backend under load: logins and "UpdateUser" uploads per second with the standalone service
// pinned to one core and eight kept-alive loopback clients on the other cores, on SQLite and PostgreSQL;
// receipt verifications on SQLite; and the embedded service's start plus the game's first login.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/PostgresServer.h"
#include "common/HttpTuning.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/desktop/LocalStore.h"
#include "platform/net/HttpBackend.h"
#include "service/GameService.h"
#include "service/ReceiptToken.h"
#include "service/Storage.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
// Measures the service from outside over loopback HTTP. For each load benchmark a child process is
// started, waited for and given one login per client; the client threads then send requests until
// a shared deadline, and the latencies and the child's CPU time become counters. If the child does
// not start or a login fails, the benchmark is skipped. The last benchmark instead runs storage,
// service and client in this process and times a first start by hand.
constexpr int kClients = 8;
constexpr double kSeconds = 2.0;

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Numbers past the last core wrap around: with 4 cores, 5 becomes 1 and 4 becomes 0, so
    // clients may then share core 0 with the service.
    CPU_SET(cpu % static_cast<int>(std::thread::hardware_concurrency()), &set);
    // Process id 0 means the calling thread, so each client thread pins itself alone.
    sched_setaffinity(0, sizeof set, &set);
}

// Owns the child process and its folder. The process is ended and waited for before the folder
// goes, so it is not still writing there.
struct Standalone {
    pid_t pid = -1;
    int port = 0;
    std::filesystem::path dir;
    ~Standalone() {
        // -1 would make kill signal every process it may reach, so a child that was never forked
        // is left out.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

// The service on core 0 only, as its own process.
bool startStandalone(Standalone& s, const std::string& db) {
    // Derived from this process's id, so two runs at once seldom meet: 41234 gives 20000 + 1234 =
    // 21234, and the range ends at 39999.
    s.port = 20000 + static_cast<int>(::getpid() % 20000);
    s.pid = ::fork();
    if (s.pid == 0) {
        // Pinned before execl, as the affinity carries over to the new program.
        pinTo(0);
        ::freopen("/dev/null", "w", stdout);
        const std::string port = std::to_string(s.port);
        ::execl(VANTORIL_BACKEND_BINARY, "vantoril-backend", "--db", db.c_str(), "--port", port.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    httplib::Client c("127.0.0.1", s.port);
    for (int i = 0; i < 2500; ++i) {
        // A 404 for an unknown path shows that the server answers. While connections are refused,
        // the 2500 waits of 2 ms give it at least 5 s.
        if (auto r = c.Post("/none", "{}", "application/json"); r && r->status == 404) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// CPU seconds the process has used (user and system), from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or ")", so the fields are counted from the
    // last one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    // Field 3 is the first after the name; 14 and 15 are user and system time in clock ticks. 150
    // and 50 ticks at 100 a second make 2 s.
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::stod(f);
        if (i == 15) {
            stime = std::stod(f);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Device {
    std::string anonymousId, profileId, token;
};

// Runs `request` from kClients threads (cores 1 to 8) for kSeconds; reports requests a second, p50, p99.
// On a shared machine the service's one core is not all its own: requests per CPU second of the service
// ("req_per_core_s") is what one dedicated core would answer.
template <class Request>
void load(benchmark::State& state, pid_t service, int port, std::vector<Device>& devices, Request request) {
    const double cpuBefore = cpuSeconds(service);
    // One list per thread, so recording needs no lock; they are merged after the joins.
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<long> failures{0};
    const auto end = Clock::now() + std::chrono::duration<double>(kSeconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            pinTo(1 + t);
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            backend::tuneClient(c);
            for (long n = 0; Clock::now() < end; ++n) {
                const auto start = Clock::now();
                // A failed request is counted and its latency still enters the figures, so read
                // them together with "failures".
                if (!request(c, devices[t], n)) ++failures;
                latencies[t].push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        });
    for (auto& th : threads) th.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    state.counters["req_per_s"] = static_cast<double>(all.size()) / kSeconds;
    // Index into the sorted list: of 1000 samples, 500 is the median and 990 the 99th percentile.
    state.counters["p50_us"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["p99_us"] = all.empty() ? 0 : all[all.size() * 99 / 100];
    state.counters["failures"] = static_cast<double>(failures.load());
    const double cpu = cpuSeconds(service) - cpuBefore;
    // 20000 requests for 1.6 CPU seconds give 12500. No measured CPU time gives 0 instead of a
    // division by zero.
    state.counters["req_per_core_s"] = cpu > 0 ? static_cast<double>(all.size()) / cpu : 0;
}

std::vector<Device> makeDevices(int port) {
    std::vector<Device> devices;
    httplib::Client c("127.0.0.1", port);
    backend::tuneClient(c);
    for (int i = 0; i < kClients; ++i) {
        const auto r = c.Post("/authenticateAnonymous", "{}", "application/json");
        // One failed login gives up the whole list, since load() indexes a device for each of the
        // kClients threads.
        if (!r || r->status != 200) return {};
        const Json d = Json::parse(r->body)["data"];
        devices.push_back({d["anonymousId"], d["profileId"], d["loginToken"]});
    }
    return devices;
}

// A player record of the size a fresh game uploads (about 2.5 KB) and its score record.
std::string uploadBody(long n) {
    Json prefs = {{"timestamp", n}, {"nickname", "Player"}, {"pbrd", std::string(1800, 'A')}};
    for (int i = 0; i < 40; ++i) prefs["f" + std::to_string(i)] = i;
    const Json scores = {{"timestamp", n}, {"tgp", n}, {"twf", 3 * n},
                         {"gps", 3},       {"gpc", 1}, {"ldb", {{"TWF", 3 * n}, {"MWF", 3}, {"DWF", 3}}}};
    return Json{{"prefs", prefs}, {"scores", scores}}.dump();
}

enum class Work { Login, Upload, Verify };

// A new order's receipt for gold pack 1, signed as the local store signs it.
std::string verifyBody(long n, int client) {
    // Client and count together make each order new within a run; a repeated token would be
    // answered from the ledger without a credit.
    const std::string order = "GPA.BENCH-" + std::to_string(client) + "-" + std::to_string(n);
    const std::string product = "com.kestrelvale.vantoril.gold1";
    // The service is started without --receipt-key and so checks against the local store's public
    // key.
    const auto token = backend::receipts::signToken(engine::LocalStore::kBuiltInSigningKey, {product, order});
    return Json{{"storeId", "googlePlay"},
                {"receipt",
                 {{"productId", product},
                  {"orderId", order},
                  {"token", token.value_or("")},
                  {"developerPayload", ""}}}}
        .dump();
}

void run(benchmark::State& state, const std::string& kind, Work work) {
    std::string db;
    Standalone s;
    char pattern[] = "/tmp/vantoril-bench-XXXXXX";
    // mkdtemp fills in the pattern in place, hence an array. With the folder held by `s`, it is
    // removed on each early return too.
    s.dir = ::mkdtemp(pattern);
    if (kind == "sqlite") {
        db = "sqlite:" + (s.dir / "backend.db").string();
    } else {
        auto& pg = testsupport::PostgresServer::shared();
        if (!pg.running()) {
            state.SkipWithError(("PostgreSQL cannot start here: " + pg.why()).c_str());
            return;
        }
        db = pg.address();
    }
    if (!startStandalone(s, db)) {
        state.SkipWithError("the service did not start");
        return;
    }
    auto devices = makeDevices(s.port);
    if (devices.empty()) {
        state.SkipWithError("no login");
        return;
    }
    // Registered with one iteration: the body calls load() once per benchmark, and load() itself
    // lasts kSeconds.
    for (auto _ : state) {
        if (work == Work::Verify) {
            load(state, s.pid, s.port, devices, [&](httplib::Client& c, Device& d, long n) {
                const int client = static_cast<int>(&d - devices.data());
                const auto r = c.Post("/verifyPurchase", {{"Authorization", "Bearer " + d.token}},
                                      verifyBody(n, client), "application/json");
                return r && r->status == 200;
            });
        } else if (work == Work::Upload)
            load(state, s.pid, s.port, devices, [](httplib::Client& c, Device& d, long n) {
                // Counting from 1 gives each upload of a client a later timestamp than the one
                // before.
                const auto r = c.Post("/script/UpdateUser", {{"Authorization", "Bearer " + d.token}},
                                      uploadBody(n + 1), "application/json");
                return r && r->status == 200;
            });
        else
            load(state, s.pid, s.port, devices, [](httplib::Client& c, Device& d, long) {
                // Both ids from makeDevices are sent, so the same player logs in again and again.
                const Json body = {
                    {"anonymousId", d.anonymousId}, {"profileId", d.profileId}, {"appVersion", "1.0.0"}};
                const auto r = c.Post("/authenticateAnonymous", body.dump(), "application/json");
                return r && r->status == 200;
            });
    }
}

void BM_BackendLoginSqlite(benchmark::State& state) {
    run(state, "sqlite", Work::Login);
}
void BM_BackendUpdateUserSqlite(benchmark::State& state) {
    run(state, "sqlite", Work::Upload);
}
void BM_BackendLoginPostgres(benchmark::State& state) {
    run(state, "postgresql", Work::Login);
}
void BM_BackendUpdateUserPostgres(benchmark::State& state) {
    run(state, "postgresql", Work::Upload);
}
// Receipt verifications, each a new order: signature check, ledger row, credit, commit synced to disk.
void BM_BackendVerifyPurchaseSqlite(benchmark::State& state) {
    run(state, "sqlite", Work::Verify);
}
// Wall time is reported because the work happens in other threads and in the child; the result
// lies in the counters, as the time is about kSeconds by design.
BENCHMARK(BM_BackendLoginSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendVerifyPurchaseSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendUpdateUserSqlite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendLoginPostgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackendUpdateUserPostgres)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game's first run: the in-process service opens a new backend.db and the client logs in, as the
// first scene's reconnect, its refusal and the forced login do.
void BM_EmbeddedStartAndFirstLogin(benchmark::State& state) {
    for (auto _ : state) {
        // A new folder each time, so each iteration creates the database and runs all schema
        // steps.
        char pattern[] = "/tmp/vantoril-bench-XXXXXX";
        const std::filesystem::path dir = ::mkdtemp(pattern);
        engine::DataFolder::setRoot(dir.string());
        const auto start = Clock::now();
        std::string error;
        auto storage = backend::openStorage("sqlite:" + (dir / "backend.db").string(), error);
        backend::GameService service(*storage);
        service.start(0);
        engine::HttpBackend::Options o;
        o.baseUrl = service.address();
        engine::HttpBackend client(o);
        int answers = 0;
        client.reconnect([&](const std::string&) { ++answers; },
                         [&](const engine::BackendError&) { ++answers; });
        client.authenticateAnonymous([&](const std::string&) { ++answers; },
                                     [&](const engine::BackendError&) { ++answers; });
        // Each of the two calls adds one answer, whether it succeeds or fails; the loop keeps
        // draining the main-thread queue until both are in.
        while (answers < 2) {
            engine::MainThread::drain();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        // Taken before the folder is removed, so the cleanup is not timed.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::filesystem::remove_all(dir);
    }
}
BENCHMARK(BM_EmbeddedStartAndFirstLogin)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
