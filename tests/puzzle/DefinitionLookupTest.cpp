// The definition lookup: the pane's text built from dictionary answers, and lookups against the game's own
// dictionary service on loopback, a dead one, a slow one and the in-process one.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"
#include "platform/AsyncTestSupport.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/net/HttplibClient.h"
#include "puzzle/DefinitionLookup.h"

namespace {

using engine::HttpFailure;
using engine::HttpResponse;

// Leaves the failure field as constructed, so the status and body alone decide what
// buildDefinition makes of it.
HttpResponse reply(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The counterpart of reply for a request that got no answer: only the failure is set, and status
// and body keep their defaults.
HttpResponse noReply(HttpFailure failure) {
    HttpResponse r;
    r.failure = failure;
    return r;
}

// The exact text expected for "gleam" from the dictionary in VANTORIL_WORDNET_DIR, so other data
// there means changing this constant too. The last line also ends in a line break, as
// buildDefinition closes each sense with one.
const std::string kGleamText =
    "<b>noun</b>\n"
    "1. an appearance of reflected light\n"
    "2. a flash of light (especially reflected light)\n"
    "<b>verb</b>\n"
    "1. be shiny, as if wet<i> eg. His eyes were glistening</i>\n"
    "2. shine brightly, like a star or a light\n"
    "3. appear briefly<i> eg. A terrible thought gleamed in her mind</i>\n";

TEST(DefinitionTextTest, EntriesBecomeBoldPartsAndNumberedSenses) {
    struct Case {
        const char* what;
        std::string body, text;
    };
    // A sense's number is its position in the list, not a count of printed definitions. With an
    // example-only sense, an empty one and then "third", the first two give their line breaks
    // without a number and the last still reads "3. third".
    for (const Case& c : std::vector<Case>{
             {"numbering restarts for every entry",
              R"({"entries": [{"partOfSpeech": "noun", "senses": [{"definition": "a"}, {"definition": "b"},
                  {"definition": "c"}]}, {"partOfSpeech": "verb", "senses": [{"definition": "d"}]}]})",
              "<b>noun</b>\n1. a\n2. b\n3. c\n<b>verb</b>\n1. d\n"},
             {"only the first example, in italics",
              R"({"entries": [{"senses": [{"definition": "shine", "examples": ["one", "two"]}]}]})",
              "1. shine<i> eg. one</i>\n"},
             {"a sense without a definition keeps its example, line break and number",
              R"({"entries": [{"senses": [{"examples": ["only"]}, {}, {"definition": "third"}]}]})",
              "<i> eg. only</i>\n\n3. third\n"},
             {"an empty examples list adds nothing",
              R"({"entries": [{"partOfSpeech": "adverb", "senses": [{"definition": "x", "examples": []}]}]})",
              "<b>adverb</b>\n1. x\n"},
             {"an entry without senses is its part of speech alone",
              R"({"entries": [{"partOfSpeech": "noun"}, {}]})", "<b>noun</b>\n"},
             {"keys beyond the read ones are ignored",
              R"({"word": "w", "entries": [{"senses": [{"definition": "d", "synonyms": ["s"]}]}], "x": 1})",
              "1. d\n"},
             {"no entries is an empty text", R"({"entries": []})", ""},
             {"an empty body is an empty text", "", ""},
         }) {
        const auto r = DefinitionLookup::buildDefinition("WORD", reply(200, c.body));
        // An empty list and an empty body with status 200 count as answers without text, not as
        // failures, so the failure text must not appear for them.
        EXPECT_FALSE(r.failed()) << c.what;
        EXPECT_EQ(r.definition, c.text) << c.what;
        EXPECT_EQ(r.word, "WORD");
    }
}

TEST(DefinitionTextTest, EveryUnusableAnswerEndsOnTheFailureText) {
    // Spelled out once here, because the other checks compare against the constant itself and
    // would not notice a change to its wording.
    EXPECT_EQ(DefinitionLookup::kFailureText, "<align=\"center\">\nNo definition found");
    struct Case {
        const char* what;
        HttpResponse response;
        DefinitionFailure failure;
    };
    // A body that would parse under status 200. Paired with 500 it shows that the status is judged
    // before the body, since nothing in the body could cause the failure.
    const std::string good = R"({"entries": [{"partOfSpeech": "noun"}]})";
    for (const Case& c : std::vector<Case>{
             {"404", reply(404, R"({"title": "No Definitions Found"})"), DefinitionFailure::NotFound},
             {"500 with entries", reply(500, good), DefinitionFailure::ServiceError},
             {"timeout", noReply(HttpFailure::Timeout), DefinitionFailure::Timeout},
             {"refused", noReply(HttpFailure::Connection), DefinitionFailure::Connection},
             {"bad address", noReply(HttpFailure::InvalidUrl), DefinitionFailure::NoService},
             {"not JSON", reply(200, "<html>gleam</html>"), DefinitionFailure::Malformed},
             {"an array", reply(200, R"([{"partOfSpeech": "noun"}])"), DefinitionFailure::Malformed},
             {"no entries key", reply(200, R"({"meanings": []})"), DefinitionFailure::Malformed},
             {"entries not a list", reply(200, R"({"entries": {"noun": 1}})"), DefinitionFailure::Malformed},
             {"an entry not an object", reply(200, R"({"entries": ["noun"]})"), DefinitionFailure::Malformed},
             {"part of speech a number", reply(200, R"({"entries": [{"partOfSpeech": 3}]})"),
              DefinitionFailure::Malformed},
             {"senses not a list", reply(200, R"({"entries": [{"senses": "x"}]})"),
              DefinitionFailure::Malformed},
             {"definition null", reply(200, R"({"entries": [{"senses": [{"definition": null}]}]})"),
              DefinitionFailure::Malformed},
             {"example a number", reply(200, R"({"entries": [{"senses": [{"examples": [7]}]}]})"),
              DefinitionFailure::Malformed},
         }) {
        const auto r = DefinitionLookup::buildDefinition("WORD", c.response);
        EXPECT_EQ(r.failure, c.failure) << c.what;
        EXPECT_EQ(r.definition, DefinitionLookup::kFailureText) << c.what;
    }
}

// Lookups through the desktop web client against a dictionary service on loopback, whose address is the
// setting. The service's word source can be held back to make it slow.
class DefinitionLookupTest : public ::testing::Test {
  protected:
    // The index is opened once and shared by the tests of this suite. An empty optional from open
    // means success.
    static void SetUpTestSuite() {
        index_ = new backend::DictionaryIndex;
        ASSERT_EQ(index_->open(VANTORIL_WORDNET_DIR), std::nullopt);
    }
    static void TearDownTestSuite() {
        delete index_;
        index_ = nullptr;
    }

    void SetUp() override {
        engine::MainThread::clear();
        engine::Settings::reset();
        http_ = std::make_shared<engine::HttplibClient>();
        engine::Services::installHeadless();
        // Set after installHeadless so that the real client is the one in place, whatever the
        // headless set installed.
        engine::Services::setHttp(http_);
        // Runs while the test's own thread goes on, so the shared fields are guarded by mutex_.
        // The word is recorded before the wait, so a held lookup already counts as asked. The wait
        // gives up the mutex, which lets release() and asked() get in, and it ends after 5 s even
        // if nobody releases it. With holding_ false it does not wait at all.
        service_ = std::make_unique<backend::DictionaryService>([this](const std::string& word) {
            std::unique_lock lock(mutex_);
            asked_.push_back(word);
            released_.wait_for(lock, std::chrono::seconds(5), [this] { return !holding_; });
            return index_->lookup(word);
        });
        ASSERT_EQ(service_->start(), std::nullopt);
        useAddress(service_->address());
    }
    void TearDown() override {
        // Released first, because a test may end with the source still held, as the timeout test
        // does, and the shutdown below would then meet a lookup waiting out its 5 s. The main
        // thread queue is cleared last, to drop answers queued during the shutdown.
        release();
        http_->waitIdle();
        service_->stop();
        DefinitionLookup::stopEmbeddedService();
        engine::Services::installHeadless();
        engine::Settings::reset();
        engine::MainThread::clear();
    }

    // The address goes into the JSON unescaped, so it must hold no quotes or backslashes.
    void useAddress(const std::string& address) {
        folder_.write("settings.json", "{\"dictionaryBaseUrl\": \"" + address + "\"}");
        ASSERT_TRUE(engine::Settings::load((folder_.path() / "settings.json").string()));
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        // Notified after the lock is dropped, so the woken word source can take the mutex at once.
        released_.notify_all();
    }
    std::vector<std::string> asked() {
        // Returns a copy made under the lock, since the word source may append at the same time.
        std::lock_guard lock(mutex_);
        return asked_;
    }

    // Runs a lookup to its end; the answer must come on the main thread, in a later frame.
    DefinitionResult lookUp(DefinitionLookup& lookup, const std::string& word) {
        std::optional<DefinitionResult> result;
        int answers = 0;
        EXPECT_TRUE(lookup.lookUp(word, [&](const DefinitionResult& r) {
            ++answers;
            result = r;
        }));
        // Holds for words refused without a request too: even their answer waits for a drain of
        // the main thread.
        EXPECT_FALSE(result.has_value()) << "answered before a frame ran";
        EXPECT_TRUE(testsupport::drainUntil([&] { return result.has_value(); }));
        // One more drain after the answer, so that a second callback already queued would raise
        // the count to 2.
        engine::MainThread::drain();
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(lookup.gettingDef());
        // If no answer came in time, the checks above have failed and a default result is returned
        // instead of reading an empty optional.
        return result.value_or(DefinitionResult{});
    }

    static backend::DictionaryIndex* index_;
    testsupport::TempFolder folder_;
    std::shared_ptr<engine::HttplibClient> http_;
    // Declared before mutex_, released_ and asked_, so it is destroyed after them. Its word source
    // uses all three, which is why TearDown stops the service rather than leaving that to
    // destruction.
    std::unique_ptr<backend::DictionaryService> service_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    std::vector<std::string> asked_;
};

backend::DictionaryIndex* DefinitionLookupTest::index_ = nullptr;

TEST_F(DefinitionLookupTest, AFoundWordShowsItsDefinitions) {
    DefinitionLookup lookup;
    const auto r = lookUp(lookup, "GLEAM");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.word, "GLEAM") << "the board word stays as the board spells it";
    EXPECT_EQ(r.definition, kGleamText);
    // The request carries the word in lower case, while the result above keeps the board's
    // capitals.
    EXPECT_EQ(asked(), std::vector<std::string>{"gleam"});
}

TEST_F(DefinitionLookupTest, AnAddressWithATrailingSlashReachesTheSameDictionary) {
    useAddress(service_->address() + "/");
    DefinitionLookup lookup;
    EXPECT_EQ(lookUp(lookup, "GLEAM").definition, kGleamText);
}

TEST_F(DefinitionLookupTest, AnUnknownWordShowsTheFailureText) {
    DefinitionLookup lookup;
    const auto r = lookUp(lookup, "ZZZXQ");
    EXPECT_EQ(r.failure, DefinitionFailure::NotFound);
    EXPECT_EQ(r.definition, DefinitionLookup::kFailureText);
}

TEST_F(DefinitionLookupTest, AWordOfOtherThanLettersIsNeverSent) {
    DefinitionLookup lookup;
    // The 41 letters are turned away for their length alone; the other words are empty or hold a
    // space, digit, punctuation or bytes outside ASCII.
    for (const std::string& word : std::vector<std::string>{
             "", "GLE AM", "G1EAM", "GLEAM/../ADMIN", "GLEAM?X=1", "CAF\xC3\x89", std::string(41, 'A')}) {
        const auto r = lookUp(lookup, word);
        EXPECT_EQ(r.failure, DefinitionFailure::InvalidWord) << word;
        EXPECT_EQ(r.definition, DefinitionLookup::kFailureText) << word;
    }
    // Lets any request that did go out finish first, or the empty list could merely mean that it
    // had not arrived yet.
    http_->waitIdle();
    EXPECT_TRUE(asked().empty());
}

TEST_F(DefinitionLookupTest, ADeadServiceShowsTheFailureText) {
    // The setting still names the stopped service, so the connection is refused. TearDown calls
    // stop again, so stop has to accept a second call.
    service_->stop();
    DefinitionLookup lookup;
    const auto r = lookUp(lookup, "GLEAM");
    EXPECT_EQ(r.failure, DefinitionFailure::Connection);
    EXPECT_EQ(r.definition, DefinitionLookup::kFailureText);
}

TEST_F(DefinitionLookupTest, ASlowServiceTimesOutToTheFailureText) {
    hold();
    // The client gives up after 0.2 s, well before the held word source would answer by itself at
    // 5 s.
    DefinitionLookup lookup(0.2);
    const auto r = lookUp(lookup, "GLEAM");
    EXPECT_EQ(r.failure, DefinitionFailure::Timeout);
    EXPECT_EQ(r.definition, DefinitionLookup::kFailureText);
}

TEST_F(DefinitionLookupTest, OnlyOneLookupRunsAtATime) {
    // Keeps the first lookup pending, so the second call surely comes while it is running.
    hold();
    DefinitionLookup lookup;
    int answers = 0;
    ASSERT_TRUE(lookup.lookUp("GLEAM", [&](const DefinitionResult&) { ++answers; }));
    EXPECT_TRUE(lookup.gettingDef());
    EXPECT_FALSE(lookup.lookUp("LUCID", [&](const DefinitionResult&) { ++answers; }));
    release();
    ASSERT_TRUE(testsupport::drainUntil([&] { return answers > 0; }));
    EXPECT_FALSE(lookup.gettingDef());
    EXPECT_EQ(lookUp(lookup, "LUCID").failure, DefinitionFailure::None) << "free again once answered";
    // The refused callback was dropped, not queued: it would have made this 2. The LUCID lookup
    // just above counts in its own helper.
    EXPECT_EQ(answers, 1);
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(asked(), (std::vector<std::string>{"gleam", "lucid"}));
}

TEST_F(DefinitionLookupTest, WithNoAddressSetTheGameStartsItsOwnDictionary) {
    // Drops the address SetUp stored, so serviceAddress has to start the in-process service, which
    // TearDown stops.
    engine::Settings::reset();
    const std::string address = DefinitionLookup::serviceAddress();
    // rfind with position 0 is a prefix test: it gives 0 only if the address starts with this
    // text, leaving the port free.
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    EXPECT_NE(address, service_->address());
    EXPECT_EQ(DefinitionLookup::serviceAddress(), address) << "started once";

    DefinitionLookup lookup;
    EXPECT_EQ(lookUp(lookup, "GLEAM").definition, kGleamText);
    EXPECT_TRUE(asked().empty()) << "the in-process dictionary answered, not the test's";
}

}  // namespace
