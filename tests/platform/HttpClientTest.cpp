// The desktop HTTP client against a local server: replies, missing pages, refused connections, timeouts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "AsyncTestSupport.h"
#include "platform/MainThread.h"
#include "platform/net/HttplibClient.h"

namespace {

using engine::HttpFailure;
using engine::HttplibClient;
using engine::HttpRequest;
using engine::HttpResponse;

// A port on loopback that nothing listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one. getsockname() reads back which it
    // was, and closing the socket leaves that port without a listener.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Three parties work here: the server on thread_, the client's requests, and the test thread that
// drains the answers. mutex_ guards release_, the flag that lets the slow page finish early.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::MainThread::clear();
        server_.Get("/api/v1/entries/en/gleam", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"entries": [{"partOfSpeech": "noun"}]})", "application/json");
        });
        // Echoes content type, query parameter and body joined by "|", so one comparison in the
        // test covers all three.
        server_.Post("/api/v1/s2s/shorten_link", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                req.get_header_value("Content-Type") + "|" + req.get_param_value("a") + "|" + req.body,
                "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the reply back until TearDown sets release_, or for five seconds at most. The
            // predicate makes a wake-up without release_ go back to waiting.
            released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // Binding is separate from listening so that port_ is known, and can be checked, before
        // the server thread starts.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        ASSERT_TRUE(testsupport::drainUntil([this] { return server_.is_running(); }));
    }
    void TearDown() override {
        {
            // The flag changes under the mutex, so a handler that has just tested it cannot miss
            // the notify that follows.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        // The order matters: the slow handler is released first, then the client finishes its
        // requests, then the server stops and its thread can be joined. The queue is cleared last,
        // when nothing is left that could add to it.
        client_.waitIdle();
        server_.stop();
        if (thread_.joinable()) thread_.join();
        engine::MainThread::clear();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    HttpResponse send(const HttpRequest& request) {
        std::optional<HttpResponse> response;
        std::thread::id answeredOn;
        // The callback writes to locals by reference, so send() drains until the response is there
        // before it returns.
        client_.send(request, [&](const HttpResponse& r) {
            answeredOn = std::this_thread::get_id();
            response = r;
        });
        EXPECT_TRUE(testsupport::drainUntil([&] { return response.has_value(); }));
        EXPECT_EQ(answeredOn, std::this_thread::get_id()) << "answers arrive on the main thread";
        return response.value_or(HttpResponse{});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    // Declared last and therefore destroyed first, while the server and the lock still exist.
    HttplibClient client_;
};

TEST_F(HttpClientTest, GetReturnsTheStatusAndBody) {
    const HttpResponse r = send({"GET", url("/api/v1/entries/en/gleam"), "", "", 5});
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"entries": [{"partOfSpeech": "noun"}]})");
}

TEST_F(HttpClientTest, AMissingPageIsAReplyButNotASuccess) {
    // No handler is registered for this path, so the server itself answers 404. replied() and
    // succeeded() differ exactly here.
    const HttpResponse r = send({"GET", url("/api/v1/entries/en/zzzx"), "", "", 5});
    EXPECT_TRUE(r.replied());
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.status, 404);
}

TEST_F(HttpClientTest, PostSendsTheJsonBodyWithItsTypeAndQuery) {
    const std::string body = R"({"long_link": "https://example.test/?_dl=referral"})";
    const HttpResponse r =
        send({"POST", url("/api/v1/s2s/shorten_link?a=key_1234"), body, "application/json", 5});
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.body, "application/json|key_1234|" + body);
}

TEST_F(HttpClientTest, ARefusedConnectionIsAFailureWithoutStatus) {
    const HttpResponse r = send({"GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", "", "", 5});
    EXPECT_FALSE(r.replied());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.failure, HttpFailure::Connection);
}

TEST_F(HttpClientTest, AServerThatDoesNotAnswerInTimeIsATimeout) {
    // 0.2 seconds is far below the five the handler may wait, so the client gives up first.
    const HttpResponse r = send({"GET", url("/slow"), "", "", 0.2});
    EXPECT_FALSE(r.replied());
    EXPECT_EQ(r.failure, HttpFailure::Timeout);
}

TEST_F(HttpClientTest, AddressesThatAreNotPlainHttpAreRefusedWithoutSendingAndWithoutEchoingThem) {
    // In turn: another scheme, no host, no scheme, a space in the path, and a line break that
    // would otherwise end the request line and start a header.
    for (const std::string bad : {"ftp://127.0.0.1/x", "http://", "127.0.0.1/x", "http://127.0.0.1/a b",
                                  "http://127.0.0.1/x\r\nX-Evil: 1?a=secretkey"}) {
        const HttpResponse r = send({"GET", bad, "", "", 5});
        EXPECT_EQ(r.failure, HttpFailure::InvalidUrl) << bad;
        // Addresses can carry keys in their query, so the error text must not repeat them.
        EXPECT_EQ(r.error.find("secretkey"), std::string::npos);
    }
}

TEST(HttpAddressTest, SplitsIntoServerAndPath) {
    struct Case {
        std::string url, base, path;
    };
    for (const Case& c : std::vector<Case>{
             {"http://127.0.0.1:8080/api/v1/entries/en/word", "http://127.0.0.1:8080",
              "/api/v1/entries/en/word"},
             {"https://dict.example", "https://dict.example", "/"},
             {"http://host?a=1", "http://host", "/?a=1"},
             {"http://host/p#frag", "http://host", "/p"},
         }) {
        const auto a = HttplibClient::split(c.url);
        ASSERT_TRUE(a) << c.url;
        EXPECT_EQ(a->base, c.base);
        EXPECT_EQ(a->path, c.path);
    }
}

}  // namespace
