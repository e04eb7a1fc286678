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

#include "platform/AsyncTestSupport.h"
#include "common/HttpTuning.h"
#include "service/Storage.h"

namespace {

using Json = nlohmann::json;

int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

pid_t startService(const std::string& db, int port) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string portText = std::to_string(port);
        ::freopen("/dev/null", "w", stdout);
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
    return Json{{"prefs", {{"timestamp", n}, {"upload", n}, {"pad", std::string(2000, 'p')}}}, {"scores", scores}}
        .dump();
}

TEST(BackendKill, EveryAcknowledgedUploadSurvivesFiftyKillsAndNoneIsHalfWritten) {
    testsupport::TempFolder folder;
    const std::string db = "sqlite:" + (folder.path() / "backend.db").string();
    std::mt19937 random(20261227);
    std::string token;
    int sent = 0, acknowledged = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 50; ++round) {
        const int port = freePort();
        const pid_t pid = startService(db, port);
        ASSERT_GT(pid, 0);
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        backend::tuneClient(client);
        client.set_read_timeout(2, 0);
        ASSERT_TRUE(waitReady(client)) << "round " << round;

        // What is stored now must hold every acknowledged upload, whole.
        if (round == 0) {
            const auto made = client.Post("/authenticateAnonymous", "{}", "application/json");
            ASSERT_TRUE(made && made->status == 200);
            token = Json::parse(made->body)["data"]["loginToken"];
        }
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        const auto entity = client.Post("/getEntitySingleton", auth, R"({"entityType":"settings"})", "application/json");
        ASSERT_TRUE(entity && entity->status == 200) << "round " << round;
        {
            std::string error;
            auto storage = backend::openStorage(db, error);
            ASSERT_TRUE(storage) << error;
            storage->transaction([&](backend::SqlSession& s) {
                const auto p = s.query("SELECT gold FROM profiles");
                ASSERT_EQ(p.size(), 1u);
                const int64_t gold = backend::columnInt(p[0][0]);
                const auto scores = s.query("SELECT data FROM score_records");
                const int64_t tgp = scores.empty() ? 0 : Json::parse(*scores[0][0])["tgp"].get<int64_t>();
                const auto board = s.query("SELECT value FROM board_values");
                const int64_t boardValue = board.empty() ? 0 : backend::columnInt(board[0][0]);
                const Json prefs = Json::parse(entity->body)["data"]["data"];
                const int64_t upload = prefs.is_null() ? 0 : prefs["upload"].get<int64_t>();
                EXPECT_GE(tgp, acknowledged) << "round " << round << ": an acknowledged upload was lost";
                EXPECT_LE(tgp, sent) << "round " << round;
                EXPECT_EQ(gold, tgp) << "round " << round << ": the balance and the score record disagree";
                EXPECT_EQ(boardValue, tgp) << "round " << round;
                EXPECT_EQ(upload, tgp) << "round " << round << ": the player record and the score record disagree";
                // The stream goes on from what the service holds.
                sent = acknowledged = static_cast<int>(tgp);
            });
        }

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
            }
        });
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 30000)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        stop = true;
        writer.join();
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
    }
    EXPECT_GT(acknowledged, 50);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
}

}  // namespace
