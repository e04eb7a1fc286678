// The standalone service killed with SIGKILL at random moments of a stream of score uploads: after each
// restart every acknowledged upload is there and none is half-written.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "common/HttpTuning.h"
#include "platform/AsyncTestSupport.h"
#include "service/Storage.h"
#include "support/PostgresServer.h"

namespace {

using Json = nlohmann::json;

pid_t startService(const std::string& db, int port) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string portText = std::to_string(port);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl(VANTORIL_BACKEND_BINARY, "vantoril-backend", "--db", db.c_str(), "--port", portText.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits until the service answers; false after 5 s.
bool waitReady(httplib::Client& client) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto r = client.Post("/nothing", "{}", "application/json"); r && r->status == 404) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::string uploadBody(int n) {
    // One gold per upload, the counter in both records: a half-written upload would show as a mismatch.
    const Json scores = {{"timestamp", n}, {"tgp", n}, {"gps", 1}, {"ldb", {{"MWF", 1}}}};
    return Json{{"prefs", {{"timestamp", n}, {"upload", n}, {"pad", std::string(2000, 'p')}}},
                {"scores", scores}}
        .dump();
}

// The child service, killed whatever way the test leaves.
struct Child {
    pid_t pid = -1;
    ~Child() { end(); }
    int end() {
        int status = 0;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
        return status;
    }
};

// What the stored records say, read as the next start reads them (the service is dead: the file is free).
struct Stored {
    int64_t gold = 0, tgp = 0, board = 0, upload = 0;
};
Stored readStored(const std::string& db) {
    Stored st;
    std::string error;
    auto storage = backend::openStorage(db, error);
    EXPECT_TRUE(storage) << error;
    if (!storage) return st;
    storage->transaction([&](backend::SqlSession& s) {
        const auto p = s.query("SELECT gold FROM profiles");
        if (p.size() == 1) st.gold = backend::columnInt(p[0][0]);
        const auto scores = s.query("SELECT data FROM score_records");
        if (!scores.empty()) st.tgp = Json::parse(*scores[0][0])["tgp"].get<int64_t>();
        const auto board = s.query("SELECT value FROM board_values");
        if (!board.empty()) st.board = backend::columnInt(board[0][0]);
        const auto prefs = s.query("SELECT data FROM entities");
        if (!prefs.empty()) st.upload = Json::parse(*prefs[0][0])["upload"].get<int64_t>();
    });
    return st;
}

TEST(BackendKill, EveryAcknowledgedUploadSurvivesFiftyKillsAndNoneIsHalfWritten) {
    testsupport::TempFolder folder;
    const std::string db = "sqlite:" + (folder.path() / "backend.db").string();
    std::mt19937 random(20261227);
    Json device = Json::object();  // the ids the client keeps
    int sent = 0, acknowledged = 0, total = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 50; ++round) {
        const int port = testsupport::freeLoopbackPort();
        Child child;
        child.pid = startService(db, port);
        ASSERT_GT(child.pid, 0);
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        backend::tuneClient(client);
        client.set_read_timeout(2, 0);
        ASSERT_TRUE(waitReady(client)) << "round " << round;

        // The restarted service hands back what it holds: the same balance and records.
        const auto login = client.Post("/authenticateAnonymous", device.dump(), "application/json");
        ASSERT_TRUE(login && login->status == 200) << "round " << round;
        const Json d = Json::parse(login->body)["data"];
        if (round == 0) device = {{"anonymousId", d["anonymousId"]}, {"profileId", d["profileId"]}};
        const int64_t tgp = d.contains("scores") ? d["scores"]["tgp"].get<int64_t>() : 0;
        EXPECT_EQ(d["currency"]["GP"]["balance"].get<int64_t>(), tgp) << "round " << round;
        EXPECT_EQ(d.contains("prefs") ? d["prefs"]["upload"].get<int64_t>() : 0, tgp) << "round " << round;
        EXPECT_GE(tgp, acknowledged) << "round " << round;
        sent = acknowledged = static_cast<int>(tgp);
        const httplib::Headers auth = {{"Authorization", "Bearer " + d["loginToken"].get<std::string>()}};

        // A stream of uploads; the service dies at a random moment of it.
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            while (!stop.load()) {
                const int n = sent + 1;
                sent = n;
                const auto r = client.Post("/script/UpdateUser", auth, uploadBody(n), "application/json");
                if (!r) return;
                if (r->status != 200 || Json::parse(r->body)["data"]["response"].contains("setf")) return;
                acknowledged = n;
                ++total;
            }
        });
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 30000)(random)));
        const int status = child.end();
        stop = true;
        writer.join();
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        // Every acknowledged upload is there; an unacknowledged one is there whole or not at all.
        const Stored st = readStored(db);
        EXPECT_GE(st.tgp, acknowledged) << "round " << round << ": an acknowledged upload was lost";
        EXPECT_LE(st.tgp, sent) << "round " << round;
        EXPECT_EQ(st.gold, st.tgp) << "round " << round << ": the balance and the score record disagree";
        EXPECT_EQ(st.board, st.tgp) << "round " << round << ": the board value and the score record disagree";
        EXPECT_EQ(st.upload, st.tgp) << "round " << round
                                     << ": the player record and the score record disagree";
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(total, 100);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
}

}  // namespace
