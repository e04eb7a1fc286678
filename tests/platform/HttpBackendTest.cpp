// The game's backend client without a service to talk to, with a damaged identity file, and the in-process
// service it starts on the data folder.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/AsyncTestSupport.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/net/EmbeddedBackend.h"
#include "platform/net/HttpBackend.h"

namespace {

// Signs the game's client in against a dead port or the in-process service, inside a temporary
// data folder. login() drains the main thread until a callback fills the shared Answer: a body
// means success, otherwise error holds the reason. An identity file has to be written before the
// client is built, because the tests read the stored profile straight after construction.
struct Answer {
    bool done = false;
    std::optional<std::string> body;
    engine::BackendError error;
};

std::shared_ptr<Answer> login(engine::HttpBackend& c) {
    // Shared with both callbacks, so an answer that comes after the wait has given up still writes
    // to live memory.
    auto a = std::make_shared<Answer>();
    c.authenticateAnonymous([a](const std::string& b) { a->done = true, a->body = b; },
                            [a](const engine::BackendError& e) { a->done = true, a->error = e; });
    EXPECT_TRUE(testsupport::drainUntil([a] { return a->done; }, 10));
    return a;
}

class HttpBackendTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::DataFolder::setRoot(folder_.path().string()); }
    void TearDown() override {
        // The service keeps its database in folder_, so it is stopped before that member is
        // destroyed.
        engine::EmbeddedBackend::stop();
        engine::Settings::reset();
        engine::MainThread::clear();
    }
    testsupport::TempFolder folder_;
};

TEST_F(HttpBackendTest, NoServiceAnswersAFailureInTheServicesShapeAndKeepsTheIdentity) {
    folder_.write("backend.dat", R"({"profileId":"p-1","anonymousId":"a-1","authType":"Anonymous"})");
    engine::HttpBackend::Options o;
    o.baseUrl = "http://127.0.0.1:1";  // nothing listens there
    o.timeoutSeconds = 2;
    engine::HttpBackend client(o);
    EXPECT_EQ(client.storedProfileId(), "p-1");
    const auto a = login(client);
    ASSERT_FALSE(a->body);
    EXPECT_EQ(a->error.status, 503);
    // The client makes up this body itself, as JSON with a reason_code, so callers parse it like a
    // service's own refusal.
    EXPECT_EQ(nlohmann::json::parse(a->error.error).at("reason_code"), 0);
    EXPECT_EQ(client.storedProfileId(), "p-1");
    EXPECT_TRUE(engine::DataFolder::exists("/backend.dat"));
}

TEST_F(HttpBackendTest, AnIdentityFileThatDoesNotOpenIsKeptAsideAndANewProfileIsMade) {
    folder_.write("backend.dat", "sealed under another key");
    engine::HttpBackend::Options o;
    o.resolveBaseUrl = [] { return engine::EmbeddedBackend::serviceAddress(); };
    // Yields nothing for whatever it is given, so the file cannot be read as an identity.
    o.open = [](const std::string&) { return std::string(); };
    engine::HttpBackend client(o);
    EXPECT_EQ(client.storedProfileId(), "");
    EXPECT_TRUE(engine::DataFolder::exists("/backend.dat.damaged"));
    const auto a = login(client);
    ASSERT_TRUE(a->body) << a->error.error;
    EXPECT_EQ(nlohmann::json::parse(*a->body)["data"]["newUser"], "true");
    // The in-process service keeps its players in the data folder.
    EXPECT_TRUE(engine::DataFolder::exists("/backend.db"));
    // rfind with position 0 is a prefix test; the port after it is left open.
    EXPECT_EQ(engine::EmbeddedBackend::serviceAddress().rfind("http://127.0.0.1:", 0), 0u);
}

}  // namespace
