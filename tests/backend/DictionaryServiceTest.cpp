// The dictionary web service over real HTTP on loopback: entries of a word, unknown and invalid words,
// case folding, a damaged database, and starting and stopping.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"

namespace {

using backend::DictionaryIndex;
using backend::DictionaryService;
using backend::LookupResult;
using backend::LookupStatus;

// The suite shares one index, opened once, while a new service is built and started for each test.
// The lookup handed to the service notes the word before it answers, so a test can tell from
// asked_ whether a request got as far as the dictionary or was turned away earlier.
class DictionaryServiceTest : public ::testing::Test {
  protected:
    // Opening reports failure as a text, so std::nullopt means the index is ready.
    static void SetUpTestSuite() {
        index_ = new DictionaryIndex;
        ASSERT_EQ(index_->open(VANTORIL_WORDNET_DIR), std::nullopt);
    }
    // googletest calls this after the last fixture object is destroyed, so no service is left
    // whose lookup could still read index_.
    static void TearDownTestSuite() {
        delete index_;
        index_ = nullptr;
    }

    void SetUp() override {
        // get() blocks the test's thread until the reply arrives, so both callbacks run on other
        // threads. That is why they lock before touching the recorders.
        service_ = std::make_unique<DictionaryService>(
            [this](const std::string& word) {
                {
                    // The inner scope gives the mutex back before the lookup starts, so requests
                    // do not wait for each other's lookups.
                    std::lock_guard lock(mutex_);
                    asked_.push_back(word);
                }
                // An empty answer_ means the real index. A test that sets it does so before its
                // first request, because the mutex does not cover it.
                return answer_ ? answer_(word) : index_->lookup(word);
            },
            [this](const std::string& line) {
                std::lock_guard lock(mutex_);
                errors_.push_back(line);
            });
        ASSERT_EQ(service_->start(), std::nullopt);
        ASSERT_GT(service_->port(), 0);
    }

    // A new client for each call takes the address from the service, so it follows the port even
    // after a restart. The five-second limit turns a hang into an empty result, which callers must
    // test before they use ->.
    httplib::Result get(const std::string& path) {
        httplib::Client client(service_->address());
        client.set_read_timeout(5);
        return client.Get(path);
    }
    // The copy is made under the lock, so callers can loop over it without holding the mutex.
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    static DictionaryIndex* index_;
    std::unique_ptr<DictionaryService> service_;
    std::function<LookupResult(const std::string&)> answer_;
    // Guards asked_ and errors_, which the service's callbacks write and the tests read.
    std::mutex mutex_;
    std::vector<std::string> asked_, errors_;
};

DictionaryIndex* DictionaryServiceTest::index_ = nullptr;

TEST_F(DictionaryServiceTest, AKnownWordIsAnsweredWithItsEntries) {
    const auto res = get("/api/v1/entries/en/gleam");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const auto j = nlohmann::json::parse(res->body);
    EXPECT_EQ(j["word"], "gleam");
    // Asserted rather than expected, because indexing a const json array past its end is undefined
    // and the next lines use both entries.
    ASSERT_EQ(j["entries"].size(), 2u);
    EXPECT_EQ(j["entries"][0]["partOfSpeech"], "noun");
    EXPECT_EQ(j["entries"][1]["partOfSpeech"], "verb");
    EXPECT_EQ(j["entries"][1]["senses"].size(), 3u);
    EXPECT_EQ(j["entries"][1]["senses"][0]["examples"][0], "His eyes were glistening");
}

// The wire shape of a word's first definition, key order included, as the game's lookup reads it.
TEST_F(DictionaryServiceTest, TheFirstDefinitionOfAWordKeepsItsShape) {
    const auto res = get("/api/v1/entries/en/gleam");
    ASSERT_TRUE(res);
    // The raw text is compared, since nlohmann::json sorts keys when parsing and would hide a
    // changed order. The snapshot breaks off after the first sense, so later senses are left open.
    const std::string snapshot =
        R"({"word":"gleam","entries":[{"partOfSpeech":"noun","senses":[{"definition":)"
        R"("an appearance of reflected light","examples":[],"synonyms":["gleaming","glow","lambency"]},)";
    EXPECT_EQ(res->body.substr(0, snapshot.size()), snapshot);
}

TEST_F(DictionaryServiceTest, LookupIgnoresTheCaseOfTheWord) {
    const auto plain = get("/api/v1/entries/en/gleam");
    ASSERT_TRUE(plain);
    // Comparing whole bodies also shows that the "word" field comes back folded, whatever case was
    // asked for.
    for (const std::string& word : std::vector<std::string>{"GLEAM", "Gleam", "gLeAm"}) {
        const auto res = get("/api/v1/entries/en/" + word);
        ASSERT_TRUE(res) << word;
        EXPECT_EQ(res->status, 200) << word;
        EXPECT_EQ(res->body, plain->body) << word;
    }
    // This checks the words that reached the lookup, not how many did.
    for (const auto& w : asked()) EXPECT_EQ(w, "gleam");
}

TEST_F(DictionaryServiceTest, AnUnknownWordIsNotFoundWithAnErrorObject) {
    const auto res = get("/api/v1/entries/en/zzzxq");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    const auto j = nlohmann::json::parse(res->body);
    EXPECT_EQ(j["title"], "No Definitions Found");
    EXPECT_TRUE(j["message"].is_string());
}

TEST_F(DictionaryServiceTest, AnythingButOneToFortyLettersIsRefusedBeforeTheLookup) {
    // The list covers an empty word, a digit, a hyphen, an encoded space, a plain and an encoded
    // slash, a letter outside ASCII, an encoded NUL, an encoded line break and 41 letters, one
    // more than the limit.
    for (const std::string& word : std::vector<std::string>{
             "", "a1", "sun-flower", "two%20words", "x/y", "..%2F..%2Fetc%2Fpasswd", "caf%C3%A9", "gle%00am",
             "word%0D%0AX-Injected:%201", std::string(41, 'a')}) {
        const auto res = get("/api/v1/entries/en/" + word);
        ASSERT_TRUE(res) << word;
        EXPECT_EQ(res->status, 400) << word;
        EXPECT_EQ(nlohmann::json::parse(res->body)["title"], "Invalid Word") << word;
        // The encoded CR LF in one of the words must not become a header line of the reply.
        EXPECT_FALSE(res->has_header("X-Injected"));
    }
    // asked_ gathers over the whole loop, so one check covers every word in it.
    EXPECT_TRUE(asked().empty()) << "the database was asked about a refused word";

    const auto longest = get("/api/v1/entries/en/" + std::string(40, 'a'));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->status, 404) << "40 letters is a word, just not a known one";
}

TEST_F(DictionaryServiceTest, ADamagedDatabaseIsAServerErrorThatKeepsItsDetailsToTheLog) {
    // The shared index is intact, so the failure is made here. The word itself is valid, which
    // leaves the lookup's status as the cause of the 500.
    answer_ = [](const std::string&) {
        LookupResult r;
        r.status = LookupStatus::Unreadable;
        r.error = "/usr/share/wordnet/data.noun: no synset at 42";
        return r;
    };
    const auto res = get("/api/v1/entries/en/gleam");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(nlohmann::json::parse(res->body)["title"], "Dictionary Unavailable");
    // The path in the error text contains "wordnet", so finding it in the body would mean the
    // detail reached the client.
    EXPECT_EQ(res->body.find("wordnet"), std::string::npos);
    std::lock_guard lock(mutex_);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("no synset at 42"), std::string::npos);
}

TEST_F(DictionaryServiceTest, OtherRequestsGetJsonErrorsToo) {
    // Without the slash after "en" no word is given at all, which is a 404. The empty word after
    // the slash, tested above, is a 400.
    for (const std::string& path :
         std::vector<std::string>{"/api/v1/entries/en", "/api/v1/entries/fr/gleam", "/"}) {
        const auto res = get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        // With exceptions off, a body that is not JSON parses to a discarded value, which is no
        // object, so the check fails instead of throwing.
        EXPECT_TRUE(nlohmann::json::parse(res->body, nullptr, false).is_object()) << path;
    }
    EXPECT_TRUE(asked().empty());
}

TEST_F(DictionaryServiceTest, OtherMethodsAreNotAllowedAndOversizedBodiesAreRefused) {
    httplib::Client client(service_->address());
    client.set_read_timeout(5);
    const std::string path = "/api/v1/entries/en/gleam";
    // The braces send all four requests, left to right, before the first check runs.
    for (const auto& res : {client.Post(path, "x", "text/plain"), client.Put(path, "x", "text/plain"),
                            client.Delete(path), client.Options(path)}) {
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 405);
        EXPECT_EQ(res->get_header_value("Allow"), "GET");
    }
    const std::string big(1024 * 1024, 'a');
    httplib::Client other(service_->address());
    other.set_read_timeout(5);
    // This GET declares 1048576 bytes and sends none of them, so the 413 has to come from the
    // header alone.
    const auto res = other.Get(path, {{"Content-Length", std::to_string(big.size())}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    // The service may close the connection while the body is still being sent, which leaves no
    // reply. Only a reply that does arrive is checked.
    const auto posted = other.Post(path, big, "text/plain");
    if (posted) {
        EXPECT_NE(posted->status, 200);
    }
    EXPECT_TRUE(asked().empty()) << "nothing refused reaches the dictionary";
    EXPECT_TRUE(get(path)) << "the service still answers";
}

// Clients that open a connection and trickle their request must not hold up anyone else.
TEST_F(DictionaryServiceTest, SlowClientsLeaveAFastOneAnsweredAtOnce) {
    std::vector<int> slow;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(service_->port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The request line without the blank line that ends the headers keeps the request
        // unfinished. The - 1 leaves out the string's closing NUL.
        const char line[] = "GET /api/v1/entries/en/gleam HTTP/1.1\r\n";
        ASSERT_GT(::send(fd, line, sizeof line - 1, 0), 0);
        slow.push_back(fd);
    }
    // Gives the service time to take up all 16 connections, so that they are already waiting when
    // the fast client asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    httplib::Client fast(service_->address());
    fast.set_read_timeout(5);
    for (int i = 0; i < 5; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const auto res = fast.Get("/api/v1/entries/en/gleam");
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // A request stuck behind the slow ones would pass 500 ms, or give no result at all after
        // five seconds.
        EXPECT_LT(took, std::chrono::milliseconds(500));
    }
    for (int fd : slow) ::close(fd);

    // sigaction with a null new action only reads the present one. The setting belongs to the
    // process, which the test shares with the service.
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_IGN) << "a client resetting mid-reply must not end the process";
}

TEST_F(DictionaryServiceTest, StartsAndStopsCleanlyAndRefusesASecondStartOrATakenPort) {
    EXPECT_NE(service_->start(), std::nullopt) << "already running";
    // Its lookup is never asked, since this service does not get to run.
    DictionaryService other([](const std::string&) { return LookupResult{}; });
    const auto taken = other.start(service_->port());
    ASSERT_NE(taken, std::nullopt);
    EXPECT_NE(taken->find(std::to_string(service_->port())), std::string::npos);
    EXPECT_FALSE(other.running());

    // Read before the stop, so that the client below aims at the port just given up.
    const std::string before = service_->address();
    service_->stop();
    EXPECT_FALSE(service_->running());
    httplib::Client client(before);
    client.set_connection_timeout(2);
    EXPECT_FALSE(client.Get("/api/v1/entries/en/gleam")) << "nothing listens after stop";

    ASSERT_EQ(service_->start(), std::nullopt) << "a stopped service starts again";
    const auto res = get("/api/v1/entries/en/gleam");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

}  // namespace
