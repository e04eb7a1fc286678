// Content loading: every container round-trips through its encoder and loader; missing, empty, damaged,
// foreign-key and wrong-type containers fail with the database left as it was; word packs merge in
// completion order on the main thread without touching a library a board job holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/AssetDelivery.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "storage/CustCrypto.h"
#include "support/GameTestFixture.h"

namespace {

// The second skin has a skintp and the first has none, so the round trip covers a field left at
// its default as well as one that is set.
constexpr const char* kSkinsSource = R"({"skins": [
  {"skinid": 0, "skinnm": "Default", "skinds": "0000", "skinde": "0000", "skinrg": 99,
   "skincs": {"stbg": "052101164121176224", "pric": "052101164"}},
  {"skinid": 901, "skinnm": "Winter", "skintp": 2, "skinds": "1201", "skinde": "0105", "skinrg": 99,
   "skincs": {"ctxt": "020030045", "lcp": "1100"}}]})";
// Level data comes in separate fields and is gathered into lists: "4/6/8" becomes {4, 6, 8}, and
// l1cpd, l2cpd and l3cpd become {24, 48, 96}.
constexpr const char* kLandmarksSource = R"({"landmarks": [
  {"id": 1, "name": "Lighthouse", "loc": "Harbour Point", "cc": "US", "mos": 12, "stgs": "4/6/8", "srwd": 100,
   "l1bc": 500, "l1cpd": 24, "l1cs": 48, "l2bc": 1500, "l2cpd": 48, "l2cs": 120,
   "l3bc": 4000, "l3cpd": 96, "l3cs": 288}]})";
constexpr const char* kTournamentSource = R"({"tourns": [
  {"id": 3, "tstart": "2026-07-03 06:00:00", "tend": "2026-07-06 06:00:00", "pbrds": ["b1", "b2"],
   "midx": 9003, "msze": 4, "lb": "T3", "lbv": 1, "cr": 400, "wps": [1, 21]}]})";
constexpr const char* kAvatarSource =
    R"({"avatars": [{"id": 4001, "reqFlag": 0}, {"id": 4002, "reqFlag": 1}]})";
// locs is a list by locale index: 0 gives "Play", 1 gives "Jouer".
constexpr const char* kTextSource = R"({"gametext": [{"code": "play", "locs": ["Play", "Jouer"]}]})";
constexpr const char* kMosDescSource = R"({"mosdesc": [{"id": "0007", "desc": "Seven"}]})";

// A container of the right form under a key that is not the game's.
std::string sealedUnderOtherKey(const std::string& plain) {
    // The result is dereferenced unchecked, which relies on encryption succeeding with this
    // sixteen-character key.
    return *CustCrypto::encrypt("0123456789abcdef", plain).bytes;
}

// Three places feed these tests. Shipped containers and their JSON sources are registered as
// in-memory resources, encoders write their output to the data folder of GameTest, and word packs
// are delivered from a temporary folder. Loaders put their result into static members of
// GameModel, so the base fixture and the clearing below keep tests apart.
class ContentLoadingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Resources::clear();
        engine::Resources::setRoot("");
        engine::MainThread::clear();
        engine::AssetDelivery::reset();
        engine::AssetDelivery::setRoot(delivered_.path().string());
    }
    void TearDown() override {
        // Pack reads still running have to end before delivery is reset and before delivered_ is
        // deleted with the fixture.
        engine::AssetDelivery::waitForReads();
        engine::AssetDelivery::reset();
        engine::MainThread::clear();
        engine::Resources::clear();
        GameTest::TearDown();
    }

    // Registering a name again replaces its content; several tests use this to feed one loader
    // different bytes in turn.
    static void resource(const char* name, std::string bytes) {
        engine::Resources::registerText(name, std::move(bytes));
    }

    // Writes the JSON source of a word pack from tuples of id, word and tier. Each word gets a
    // single clue at position 1 for all six locales (mask 63), whose id is the word's id times ten
    // plus one, so word 100 has clue 1001. Words go in unescaped and must not contain quotes or
    // backslashes.
    std::string wordSource(std::initializer_list<std::tuple<int, const char*, int>> words) {
        std::string s = R"({"wds": [)";
        bool first = true;
        for (const auto& [id, word, tier] : words) {
            if (!first) s += ",";
            first = false;
            s += R"({"wd": ")" + std::string(word) + R"(", "tr": )" + std::to_string(tier) +
                 R"(, "cy": 63, "pk": 1, "id": )" + std::to_string(id) + R"(, "cloc": [{"ci": )" +
                 std::to_string(id * 10 + 1) + R"(, "cl": "Clue", "cp": 1, "cy": 63}]})";
        }
        return s + "]}";
    }
    void deliverPack(int n, const std::string& bytes) {
        delivered_.write("Assets/Words/wrd" + std::to_string(n) + ".bytes", bytes);
    }
    // Builds real container bytes through the same functions the encoder side offers. Both results
    // are dereferenced unchecked, so the words given must make a valid pack. The number passed is
    // 1 whatever pack the bytes are delivered as later.
    std::string packBytes(std::initializer_list<std::tuple<int, const char*, int>> words) {
        return *contentpack::pack(*contentpack::buildWordPack(wordSource(words), 1));
    }

    // Loads packs in the given order and collects the events until all have reported.
    std::vector<std::pair<int32_t, bool>> loadPacks(std::initializer_list<int32_t> packs) {
        std::vector<std::pair<int32_t, bool>> events;
        const auto token =
            GameModel::GMWordPackLoaded.subscribe([&](int32_t p, bool ok) { events.emplace_back(p, ok); });
        for (int32_t p : packs) GameModel::loadWordLibraryPack(p);
        // An EXPECT, because gtest's fatal assertions cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(testsupport::drainUntil([&] { return events.size() == packs.size(); }));
        // The callback refers to the local events list, which ends with this function. Left
        // subscribed, the next loadPacks() would call into a list that no longer exists.
        GameModel::GMWordPackLoaded.unsubscribe(token);
        return events;
    }

    testsupport::TempFolder delivered_;
};

// Each database: its encoder writes the container into the data folder, and its loader reads that same
// container back as the shipped resource, giving the database the encoder built.
TEST_F(ContentLoadingTest, EveryContainerRoundTripsThroughItsEncoderAndLoader) {
    resource("SkinsDB", kSkinsSource);
    resource("LandmarksDB", kLandmarksSource);
    resource("tdat", kTournamentSource);
    resource("AvatarDB", kAvatarSource);
    resource("GameTextDB", kTextSource);
    resource("MosDescDB", kMosDescSource);
    writeFile("/skntex.bytes", "old");  // the skins encoder only rebuilds an existing container

    engine::LogCapture log;
    ASSERT_TRUE(GameModel::encodeSkinsDB());
    ASSERT_TRUE(GameModel::encodeLandmarksDB());
    ASSERT_TRUE(GameModel::encodeTournamentsData());
    ASSERT_TRUE(GameModel::encodeAvatarDB());
    ASSERT_TRUE(GameModel::encodeGameTextDB());
    ASSERT_TRUE(GameModel::encodeMosDescDB());
    EXPECT_TRUE(log.contains("Adding landmark element = {\"id\":1,\"name\":\"Lighthouse\""));
    EXPECT_TRUE(log.contains("Encoding TournamentsData Complete"));

    // Copies of the values, not of the pointers, because ResetForTests() below empties the model
    // these would be compared with.
    const SkinsDB skins = *GameModel::theSkinsDB;
    const LandmarksDB landmarks = *GameModel::theLandmarksDB;
    const Tournaments tournaments = *GameModel::theTournaments;
    const AvatarDB avatars = *GameModel::theAvatarDB;
    const GameTextDB texts = *GameModel::theGameTextDB;
    const MosDescDB descs = *GameModel::theMosDescDB;
    EXPECT_EQ(landmarks.landmarks.at(1).stgLevels, (std::vector<int32_t>{4, 6, 8}));
    EXPECT_EQ(landmarks.landmarks.at(1).cpd, (std::vector<int32_t>{24, 48, 96}));

    // Clearing removes the JSON sources too. A loader that finds no container would otherwise
    // rebuild from its source, and the comparison would no longer show that the container can be
    // read.
    engine::Resources::clear();
    // The bytes the encoders wrote to the data folder are registered as resources, which is where
    // the loaders look.
    for (const char* name : {"skntex", "lmktex", "tdatex", "avttex", "gtxtex", "modtex"})
        resource(name, readFile(std::string("/") + name + ".bytes"));
    GameModel::ResetForTests();
    ASSERT_TRUE(GameModel::loadSkinsDB());
    ASSERT_TRUE(GameModel::loadLandmarksDB());
    ASSERT_TRUE(GameModel::loadTournaments());
    ASSERT_TRUE(GameModel::loadAvatarDB());
    ASSERT_TRUE(GameModel::loadGameTextDB());
    ASSERT_TRUE(GameModel::loadMosDescDB());
    EXPECT_EQ(*GameModel::theSkinsDB, skins);
    EXPECT_EQ(GameModel::theSkinsDB->skins.begin()->first, 0) << "source order survives the container";
    EXPECT_EQ(*GameModel::theLandmarksDB, landmarks);
    EXPECT_EQ(*GameModel::theTournaments, tournaments);
    EXPECT_EQ(*GameModel::theAvatarDB, avatars);
    EXPECT_EQ(*GameModel::theGameTextDB, texts);
    EXPECT_EQ(*GameModel::theMosDescDB, descs);
    EXPECT_EQ(GameModel::theGameTextDB->getLocText("play", 1, 0), "Jouer");
}

TEST_F(ContentLoadingTest, JsonContainersHoldTheRecordsJsonUnderTheLocalDataCipher) {
    resource("MosDescDB", kMosDescSource);
    ASSERT_TRUE(GameModel::encodeMosDescDB());
    // The source is an array of records, but the container holds them as an object keyed by id,
    // written without spaces. Comparing the decrypted text pins that stored form exactly.
    EXPECT_EQ(opened(readFile("/modtex.bytes")), R"({"mosdesc":{"0007":{"id":"0007","desc":"Seven"}}})");
}

TEST_F(ContentLoadingTest, AMissingContainerFallsBackToItsEncoderWhichNeedsItsSource) {
    // In a shipped build neither container nor source is there: every loader says no.
    engine::LogCapture log;
    EXPECT_FALSE(GameModel::loadSkinsDB());
    EXPECT_FALSE(GameModel::loadLandmarksDB());
    EXPECT_FALSE(GameModel::loadTournaments());
    EXPECT_FALSE(GameModel::loadAvatarDB());
    EXPECT_FALSE(GameModel::loadGameTextDB());
    EXPECT_FALSE(GameModel::loadMosDescDB());
    // One expression over all six pointers: a loader that fails must not leave an empty database
    // behind, since other code tells a loaded database by its pointer.
    EXPECT_FALSE(GameModel::theSkinsDB || GameModel::theLandmarksDB || GameModel::theTournaments ||
                 GameModel::theAvatarDB || GameModel::theGameTextDB || GameModel::theMosDescDB);

    // With the source there, the loader builds the database and leaves its container behind.
    resource("GameTextDB", kTextSource);
    EXPECT_TRUE(GameModel::loadGameTextDB());
    EXPECT_TRUE(fileExists("/gtxtex.bytes"));
    // With 1 as the third argument the text comes back in capitals: "Play" is returned as "PLAY".
    EXPECT_EQ(GameModel::theGameTextDB->getLocText("play", 0, 1), "PLAY");
}

TEST_F(ContentLoadingTest, SkinsEncoderRebuildsOnlyAnExistingContainer) {
    resource("SkinsDB", kSkinsSource);
    // The source is registered, yet the load fails, because the skins encoder refuses to run when
    // the data folder holds no earlier container.
    EXPECT_FALSE(GameModel::loadSkinsDB());
    EXPECT_FALSE(GameModel::theSkinsDB);
    EXPECT_FALSE(fileExists("/skntex.bytes"));

    // What the old file contains does not matter, only that it exists. The loader itself reads the
    // resource, which is still not registered, and so turns to the encoder.
    writeFile("/skntex.bytes", "stale");
    EXPECT_TRUE(GameModel::loadSkinsDB());
    ASSERT_TRUE(GameModel::theSkinsDB);
    EXPECT_EQ(GameModel::theSkinsDB->skinName(901), "Winter");
    // The old bytes have been overwritten with a container that unpacks to the very database now
    // in the model.
    EXPECT_EQ(contentpack::unpackSkinsDB(readFile("/skntex.bytes")), *GameModel::theSkinsDB);
}

// One way of spoiling a container. Good and plain bytes are both passed in, so an entry can cut
// the sealed form, seal the plain form anew or ignore both.
struct Damage {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    // The damaged bytes, given the good container and the plain bytes inside it.
    std::string (*bytes)(const std::string& good, const std::string& plain);
};

// The two cuts differ on purpose. Taking off 16 bytes leaves whole cipher blocks, so the length
// alone does not give the damage away, while taking off 5 leaves a broken last block. The final
// entry decrypts properly and has to be refused by the decoder.
const Damage kDamage[] = {
    {"Empty", [](const std::string&, const std::string&) { return std::string(); }},
    {"LastBlockMissing",
     [](const std::string& good, const std::string&) { return good.substr(0, good.size() - 16); }},
    {"CutMidBlock",
     [](const std::string& good, const std::string&) { return good.substr(0, good.size() - 5); }},
    {"OtherKey", [](const std::string&, const std::string& plain) { return sealedUnderOtherKey(plain); }},
    {"Garbage", [](const std::string& good, const std::string&) { return std::string(good.size(), '\x5a'); }},
    // Sealed under the right key: CBOR announcing an array of 2^63 elements.
    {"HugeCborArray",
     [](const std::string&, const std::string&) {
         // The length 9 is given explicitly so that exactly the array header is sealed, with no
         // element after it. A decoder that trusted the announced count would try to reserve room
         // for it.
         return *CustCrypto::encrypt(GameCore::ek(), std::string("\x9b\x7f\xff\xff\xff\xff\xff\xff\xff", 9))
                     .bytes;
     }},
};

class DamagedContainer : public ContentLoadingTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedContainer, FailsAndLeavesTheDatabaseAsItWas) {
    // Two empty databases are set up as the earlier state. Comparing pointers afterwards shows
    // that the very same objects are still in place and not equal copies.
    const auto prior = std::make_shared<SkinsDB>();
    const auto priorTexts = std::make_shared<GameTextDB>();
    GameModel::theSkinsDB = prior;
    GameModel::theGameTextDB = priorTexts;

    const std::string skins = *contentpack::pack(*contentpack::buildSkinsDB(kSkinsSource));
    const std::string textJson = R"({"locText":{"play":["Play"]}})";
    // Both kinds of container get the same damage: the packed binary form used for skins and the
    // sealed JSON used for game texts.
    resource("skntex", GetParam().bytes(skins, opened(skins)));
    resource("gtxtex", GetParam().bytes(*contentpack::sealJson(textJson), textJson));
    resource("SkinsDB", kSkinsSource);  // present, but a damaged container is no reason to rebuild
    // This file meets the skins encoder's condition for running. If the loader fell back to it,
    // the "x" would be overwritten, so finding it unchanged proves that no rebuild took place.
    writeFile("/skntex.bytes", "x");

    EXPECT_FALSE(GameModel::loadSkinsDB());
    EXPECT_FALSE(GameModel::loadGameTextDB());
    EXPECT_EQ(GameModel::theSkinsDB, prior);
    EXPECT_EQ(GameModel::theGameTextDB, priorTexts);
    EXPECT_EQ(readFile("/skntex.bytes"), "x") << "the encoder did not run";
}

INSTANTIATE_TEST_SUITE_P(Containers, DamagedContainer, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentLoadingTest, MalformedJsonInsideAJsonContainerIsLoggedByDatabase) {
    struct Case {
        const char* resource;
        bool (*load)();
        const char* line;
    };
    const Case cases[] = {{"avttex", &GameModel::loadAvatarDB, "Issue loading AvatarDB - "},
                          {"gtxtex", &GameModel::loadGameTextDB, "Issue loading GameTextDB - "},
                          {"modtex", &GameModel::loadMosDescDB, "Issue loading MosDescDB - "}};
    for (const Case& c : cases) {
        // The first text breaks off in the middle, so it does not parse. The second is valid JSON
        // with the wrong type under each database's key, so one text serves all three loaders.
        for (const char* text :
             {R"({"avatars": [{"id": 4001)", R"({"avatars": "none", "locText": 3, "mosdesc": 1})"}) {
            resource(c.resource, sealed(text));
            // A new capture on each pass, so that a line logged for the text before cannot satisfy
            // this check.
            engine::LogCapture log;
            EXPECT_FALSE(c.load()) << c.resource << " " << text;
            EXPECT_TRUE(log.containsError(c.line)) << c.resource << " " << text;
        }
    }
    EXPECT_FALSE(GameModel::theAvatarDB || GameModel::theGameTextDB || GameModel::theMosDescDB);
}

TEST_F(ContentLoadingTest, APackedContainerOfAnotherDatabaseIsRefused) {
    // The container itself is in order and sealed under the right key; only the database inside is
    // another one. The type name stored with it, read back by packedType(), is what the loaders
    // can refuse it by. Registered as lmktex at the end, the same bytes load.
    const std::string landmarks = *contentpack::pack(*contentpack::buildLandmarksDB(kLandmarksSource));
    resource("skntex", landmarks);
    resource("tdatex", landmarks);
    EXPECT_FALSE(GameModel::loadSkinsDB());
    EXPECT_FALSE(GameModel::loadTournaments());
    EXPECT_FALSE(GameModel::theSkinsDB);
    EXPECT_FALSE(GameModel::theTournaments);
    EXPECT_EQ(contentpack::packedType(landmarks), "LandmarksDB");
    resource("lmktex", landmarks);
    EXPECT_TRUE(GameModel::loadLandmarksDB());
}

TEST_F(ContentLoadingTest, WordPackSizesStopAtARepeatedPack) {
    EXPECT_FALSE(GameModel::loadWordPackInfo()) << "no resource";
    // Reading stops at the second entry for pack 1. Packs 1 and 13 stay as read, 4435 is not
    // replaced by 9, and pack 14 is never reached, so the call returns false with two entries in
    // the table.
    resource("wpinfo", R"({"wps": [{"wpid": 1, "tw": 4435}, {"wpid": 13, "tw": 300}, {"wpid": 1, "tw": 9},
                                  {"wpid": 14, "tw": 300}]})");
    EXPECT_FALSE(GameModel::loadWordPackInfo());
    ASSERT_EQ(GameModel::theWordPackInfo.size(), 2u);
    EXPECT_EQ(GameModel::theWordPackInfo.at(1).totWords, 4435);
    EXPECT_EQ(GameModel::theWordPackInfo.at(13).totWords, 300);

    // A failed load leaves entries behind, so the table is emptied here to make sure the next
    // check sees only what the new resource supplies.
    GameModel::theWordPackInfo.clear();
    resource("wpinfo", R"({"wps": [{"wpid": 21, "tw": 106}]})");
    EXPECT_TRUE(GameModel::loadWordPackInfo());
    EXPECT_EQ(GameModel::theWordPackInfo.at(21).wpid, 21);
    // The pack id is a string where a number is expected.
    resource("wpinfo", R"({"wps": [{"wpid": "x"}]})");
    GameModel::theWordPackInfo.clear();
    EXPECT_FALSE(GameModel::loadWordPackInfo());
}

TEST_F(ContentLoadingTest, WordPacksMergeInOrderAndTheFirstPackKeepsAWord) {
    // Word 101 is in both packs under different spellings. The two loadPacks() calls run one after
    // the other, each waiting for its event, so pack 1 is sure to be merged first; within one call
    // the order would be open.
    deliverPack(1, packBytes({{100, "EARN", 1}, {101, "STAR", 1}}));
    deliverPack(2, packBytes({{101, "LATER", 2}, {102, "WIN", 2}}));
    const auto events = loadPacks({1});
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, bool>>{{1, true}}));
    EXPECT_EQ(loadPacks({2}), (std::vector<std::pair<int32_t, bool>>{{2, true}}));

    const auto& words = GameModel::theWordLibrary->words;
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words.at(101).word, "STAR") << "the pack loaded first supplies the word";
    EXPECT_EQ(words.at(102).word, "WIN");
    // Clue id 1001 comes from wordSource(): 100 times ten plus one.
    EXPECT_EQ(words.at(100).clues.front().cid, 1001);
    EXPECT_EQ(engine::AssetDelivery::liveHandles(), 0u) << "delivered packs are let go once merged";
}

TEST_F(ContentLoadingTest, FailedPacksReportFalseAndKeepEveryWordAlreadyMerged) {
    deliverPack(1, packBytes({{100, "EARN", 1}}));
    // Each pack fails at a different step: 3 does not open under the game's key, 4 is empty, 5
    // opens but holds a skins database, and 6 is never delivered.
    deliverPack(3, sealedUnderOtherKey("{}"));
    deliverPack(4, "");
    deliverPack(5, *contentpack::pack(*contentpack::buildSkinsDB(kSkinsSource)));  // not a word library
    const auto events = loadPacks({1, 3, 4, 5, 6});
    ASSERT_EQ(events.size(), 5u);
    // Packs may finish in a different order than requested, so the events are sorted into a map
    // before comparing.
    std::map<int32_t, bool> byPack(events.begin(), events.end());
    EXPECT_EQ(byPack, (std::map<int32_t, bool>{{1, true}, {3, false}, {4, false}, {5, false}, {6, false}}));
    EXPECT_EQ(GameModel::theWordLibrary->words.size(), 1u);
    EXPECT_EQ(engine::AssetDelivery::liveHandles(), 0u);
}

TEST_F(ContentLoadingTest, AMergeNeverChangesTheLibraryABoardJobHolds) {
    deliverPack(1, packBytes({{100, "EARN", 1}}));
    deliverPack(2, packBytes({{200, "STAR", 2}}));
    loadPacks({1});
    // Shares the library just as a board job would. Merging pack 2 must build a new library and
    // put it in place of the old one, because words added to the shared object would change under
    // the job while it reads.
    const std::shared_ptr<const WordLibrary> snapshot = GameModel::theWordLibrary;
    loadPacks({2});
    EXPECT_EQ(snapshot->words.size(), 1u) << "the job's library is as it was handed over";
    EXPECT_NE(GameModel::theWordLibrary.get(), snapshot.get());
    EXPECT_EQ(GameModel::theWordLibrary->words.size(), 2u);
}

TEST_F(ContentLoadingTest, WordsWithoutLettersAndCluesOfUnknownLocalesAreLeftOut) {
    // Valid locale masks use bits 0 to 5. Clue 12 has mask 64, which is bit 6, and clue 41 has -1,
    // which sets the higher bits too, so both are dropped. Their words stay, word 4 without any
    // clue. Words 2 and 3 go, being empty or made only of digits and a dash.
    const std::string source = R"({"wds": [
      {"wd": "EARN", "tr": 1, "cy": 63, "pk": 1, "id": 1, "cloc": [
         {"ci": 11, "cl": "Gain", "cp": 1, "cy": 63}, {"ci": 12, "cl": "Odd", "cp": 2, "cy": 64}]},
      {"wd": "", "tr": 1, "cy": 63, "pk": 1, "id": 2},
      {"wd": "12-4", "tr": 1, "cy": 63, "pk": 1, "id": 3},
      {"wd": "ÉTÉ", "tr": 1, "cy": 63, "pk": 1, "id": 4, "cloc": [{"ci": 41, "cl": "Summer", "cp": 1, "cy": -1}]}]})";
    engine::LogCapture log;
    // The number 21 is what the log lines below name the pack by, as Words21.
    const auto pack = contentpack::buildWordPack(source, 21);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->words.size(), 2u);
    EXPECT_EQ(pack->words.at(1).clues.size(), 1u);
    EXPECT_TRUE(pack->words.at(4).clues.empty());
    EXPECT_TRUE(log.containsError("Words21: word 2 has no letters"));
    EXPECT_TRUE(log.containsError("Words21: word 3 has no letters"));
    EXPECT_TRUE(log.containsError("clue 12 of word 1 names an unknown locale"));
    EXPECT_TRUE(log.containsError("clue 41 of word 4 names an unknown locale"));
}

TEST_F(ContentLoadingTest, WordEncoderWritesEachPackWithASourceAndSkipsTheRest) {
    // Only packs 1 and 21 have a source. The encoder has to pass over the numbers between them and
    // still reach 21.
    resource("Words1", wordSource({{100, "EARN", 1}}));
    resource("Words21", wordSource({{200, "STAR", 1}}));
    engine::LogCapture log;
    GameModel::encodeWordLibrary();
    EXPECT_TRUE(log.contains("Encoding Word Library"));
    EXPECT_TRUE(log.contains("Encoding WordPack 21"));
    EXPECT_TRUE(fileExists("/wrd1.bytes"));
    EXPECT_TRUE(fileExists("/wrd21.bytes"));
    EXPECT_FALSE(fileExists("/wrd2.bytes"));
    const auto back = contentpack::unpackWordLibrary(readFile("/wrd21.bytes"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->words.at(200).word, "STAR");
}

TEST_F(ContentLoadingTest, TheShippedContainersLoad) {
    const std::filesystem::path assets = VANTORIL_BUILD_ASSETS;
    engine::Resources::setRoot((assets / "Resources").string());
    // Delivered paths begin with "Assets/", so the delivery root is the folder above, whereas the
    // resources root points inside it.
    engine::AssetDelivery::setRoot(assets.parent_path().string());
    EXPECT_TRUE(GameModel::loadSkinsDB());
    EXPECT_TRUE(GameModel::loadTournaments());
    EXPECT_TRUE(GameModel::loadAvatarDB());
    EXPECT_TRUE(GameModel::loadWordPackInfo());
    EXPECT_TRUE(GameModel::loadGameTextDB());
    EXPECT_TRUE(GameModel::loadMosDescDB());
    EXPECT_TRUE(GameModel::loadLandmarksDB());
    EXPECT_EQ(GameModel::theSkinsDB->skinName(0), "Default");
    // The size table and the list of pack files must cover the same number of packs; the loop
    // below then looks up each loaded pack with at(), which throws for one that is not listed.
    EXPECT_EQ(GameModel::theWordPackInfo.size(), GameModel::wordPackFiles().size());

    std::vector<int32_t> packs(GameModel::wordPackFiles().begin(), GameModel::wordPackFiles().end());
    std::vector<std::pair<int32_t, bool>> events;
    GameModel::GMWordPackLoaded.subscribe([&](int32_t p, bool ok) { events.emplace_back(p, ok); });
    for (int32_t p : packs) GameModel::loadWordLibraryPack(p);
    ASSERT_TRUE(testsupport::drainUntil([&] { return events.size() == packs.size(); }, 30));
    size_t listed = 0;
    for (const auto& [p, ok] : events) {
        EXPECT_TRUE(ok) << "pack " << p;
        listed += static_cast<size_t>(GameModel::theWordPackInfo.at(p).totWords);
    }
    // A word found in two packs is kept only once, so the totals agree only if every pack holds
    // its listed number and no word id is repeated across packs.
    EXPECT_EQ(GameModel::theWordLibrary->words.size(), listed) << "every listed word arrived";
}

TEST_F(ContentLoadingTest, EnabledWordPackIdsThatNameNoPackAreDroppedBeforeThePackRound) {
    deliverPack(1, packBytes({{100, "EARN", 1}}));
    // Packs 1 and 13 are the ones delivered. The ids -1, 999999 and 0 name no pack at all.
    deliverPack(13, packBytes({{200, "WITCH", 13}}));
    GameModel::gamePrefs = std::make_shared<Prefs>();
    struct Case {
        const char* what;
        bool basePack;
        std::vector<int32_t> enabled, kept;
    };
    // Dropping removes unknown ids but not repeats, so {13, 13} stays as it is. In the last case
    // pack 1 is gone too, which points to the delivery folder as the cause, and the player's list
    // is left alone even though it contains -1.
    const Case cases[] = {
        {"ids of no pack go, real ones stay", true, {13, -1, 999999, 0}, {13}},
        {"all known: nothing changes", true, {13, 13}, {13, 13}},
        {"without even the base pack the store is what is missing", false, {13, -1}, {13, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The base pack is not put back afterwards, so this case has to stay last in the list.
        if (!c.basePack) std::filesystem::remove(delivered_.path() / "Assets/Words/wrd1.bytes");
        GameModel::gamePrefs->aWPs = c.enabled;
        engine::LogCapture log;
        // Besides returning the packs to load, this call rewrites aWPs in the preferences, which
        // is why the list is compared only after it.
        const gamemodel::IntList required = GameModel::wordPacksRequired();
        EXPECT_EQ(GameModel::gamePrefs->aWPs, c.kept);
        // The error line must appear exactly when something was dropped, so a list that stays the
        // same is also expected to stay quiet.
        EXPECT_EQ(log.containsError("name no pack are dropped"), c.kept != c.enabled);
        if (!c.basePack) continue;
        for (int32_t bad : {-1, 999999, 0}) {
            EXPECT_EQ(std::count(required.begin(), required.end(), bad), 0) << bad;
        }
    }
}

}  // namespace
