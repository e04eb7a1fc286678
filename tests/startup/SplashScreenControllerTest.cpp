// The first scene on a stepped clock: the gate after the first reachability result, the loader chain,
// the issues it raises (skins database, other databases, lost profile, watchdog) and the hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/AssetDelivery.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Presentation.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/headless/HeadlessServices.h"
#include "startup/GameComponents.h"
#include "startup/SplashScreenController.h"
#include "storage/CustCrypto.h"
#include "support/GameTestFixture.h"

namespace {

namespace fs = std::filesystem;

// A network check whose answer never comes.
class SilentReachability : public engine::ReachabilityService {
  public:
    int addListener(Listener) override { return 1; }
    void removeListener(int) override {}
    void check() override {}
};

class SplashTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Every type the game registers: the hand-over loads the main scene with its controllers.
        registerGameComponents();
        engine::SceneLoader::setSearchDirs({VANTORIL_SOURCE_ASSETS "/Scenes"});
        engine::MainThread::clear();
        engine::AssetDelivery::reset();
        engine::Resources::clear();
        // The shipped databases, in a folder of the test's own so that a case can take one away.
        fs::create_directories(resources());
        // Art folders are linked, not copied: no case takes art away.
        for (const auto& e : fs::directory_iterator(VANTORIL_BUILD_ASSETS "/Resources")) {
            if (e.is_directory()) {
                fs::create_directory_symlink(e.path(), resources() / e.path().filename());
            } else {
                fs::copy_file(e.path(), resources() / e.path().filename());
            }
        }
        engine::Resources::setRoot(resources().string());
        engine::AssetDelivery::setRoot(delivered_.path().string());
        for (int pack = 1; pack <= 40; ++pack) deliverPack(pack);
    }
    void TearDown() override {
        driver_.reset();
        engine::AssetDelivery::waitForReads();
        engine::AssetDelivery::reset();
        engine::MainThread::clear();
        engine::Resources::clear();
        engine::SceneLoader::resetSearchDirs();
        GameTest::TearDown();
    }

    // A tiny pack of one word whose id is unique to the pack.
    void deliverPack(int pack) {
        const std::string source = R"({"wds": [{"wd": "WORD", "tr": 1, "cy": 63, "pk": 1, "id": )" +
                                   std::to_string(900000 + pack) +
                                   R"(, "cloc": [{"ci": 1, "cl": "Clue", "cp": 1, "cy": 63}]}]})";
        delivered_.write("Assets/Words/wrd" + std::to_string(pack) + ".bytes",
                         *contentpack::pack(*contentpack::buildWordPack(source, pack)));
    }
    void removeResource(const char* name) { fs::remove(resources() / name); }

    // A player record on disk before the scene starts.
    void storePrefs(const std::function<void(Prefs&)>& edit) {
        GameModel::gamePrefs = std::make_shared<Prefs>();
        edit(*GameModel::gamePrefs);
        GameModel::SavePrefs(false, true);
        GameModel::gamePrefs.reset();
    }

    engine::HeadlessReachability& reach() {
        return static_cast<engine::HeadlessReachability&>(engine::Services::reachability());
    }

    void startScene() {
        driver_ = std::make_unique<engine::HeadlessDriver>();
        ASSERT_TRUE(driver_->loadScene("Startup"));
        splash_ = driver_->component<SplashScreenController>("SplashController");
        ASSERT_NE(splash_, nullptr);
    }
    // One frame; every file read asked for is in before the next frame, so runs repeat exactly.
    void frame() {
        driver_->advanceFrames(1);
        engine::AssetDelivery::waitForReads();
    }
    void runSeconds(double seconds) {
        const double end = engine::Time::realtimeSinceStartup() + seconds;
        while (engine::Time::realtimeSinceStartup() < end && !splash_->sceneRequested) frame();
    }
    // Answers every login the backend was asked for.
    void answerLogins() {
        for (size_t i : backend().callsOf("reconnect"))
            backend().succeed(i, R"({"data": {"profileId": "P1"}})");
    }
    // Runs until the hand-over asked for the main scene, answering logins; the time it took.
    double runToHandOver(double limit = 20) {
        const double start = engine::Time::realtimeSinceStartup();
        while (!splash_->sceneRequested && engine::Time::realtimeSinceStartup() - start < limit &&
               splash_->gameIssue == 0) {
            answerLogins();
            frame();
        }
        return engine::Time::realtimeSinceStartup() - start;
    }
    bool paneShown(const char* path) {
        engine::GameObject* go = driver_->engine().findQuiet(path);
        return go && go->activeInHierarchy();
    }

    testsupport::TempFolder delivered_;
    fs::path resources() const { return delivered_.path() / "Resources"; }
    std::unique_ptr<engine::HeadlessDriver> driver_;
    SplashScreenController* splash_ = nullptr;
};

struct FirstResult {
    const char* name;
    bool connected;
};

class SplashReachabilityTest : public SplashTest, public ::testing::WithParamInterface<FirstResult> {};

// Online or offline, the chain runs after the tracking step and the splash is left once 2 s of frame
// time have passed since the first result, with every database in.
TEST_P(SplashReachabilityTest, LeavesForTheMainSceneOnceEverythingIsIn) {
    reach().setConnected(GetParam().connected);
    engine::LogCapture log;
    startScene();
    runToHandOver();
    ASSERT_TRUE(splash_->sceneRequested) << "issue " << splash_->gameIssue;
    EXPECT_EQ(splash_->gameIssue, 0);
    EXPECT_GE(splash_->procsStarted, 3);
    EXPECT_GT(splash_->tTime, SplashScreenController::kMinSplashSeconds);
    EXPECT_EQ(paneShown("Canvas/NoNetworkText"), !GetParam().connected);
    EXPECT_EQ(backend().callsOf("reconnect").empty(), !GetParam().connected)
        << "offline, the reconnect takes the local records and starts no login";
    EXPECT_TRUE(log.contains("Word Library Loaded - Fully Successful = True"));
    EXPECT_TRUE(log.contains(GetParam().connected ? "Online Check Is Connected = True"
                                                  : "Online Check Is Connected = False"));

    // The hand-over takes 0.55 s; the next frame after it loads the main scene.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(driver_->engine().activeScene().name(), "Setup_Main");
    EXPECT_NE(driver_->engine().findQuiet("GameCore/Backend"), nullptr) << "the backend client lives on";
    EXPECT_NE(driver_->engine().findQuiet("NotificationController"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FirstResults, SplashReachabilityTest,
                         ::testing::Values(FirstResult{"Online", true}, FirstResult{"Offline", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ten words of the starter board and the fixed first boards, by the ids those boards carry.
const std::pair<int32_t, const char*> kFirstBoardWords[] = {
    {74849, "PLAY"}, {18368, "CLUE"},  {54171, "KEY"},   {30829, "EARN"}, {94970, "STAR"},
    {111310, "WIN"}, {53387, "JEWEL"}, {77844, "PRIZE"}, {42064, "GOAL"}, {104243, "TRY"}};

TEST_F(SplashTest, AFreshStartFindsTheFirstBoardsWordsOnceTheFirstPackHoldsThem) {
    struct Case {
        const char* what;
        bool pinned;
    };
    for (const Case c : {Case{"pack 5 holds the first boards' words", true}, Case{"it does not", false}}) {
        SCOPED_TRACE(c.what);
        std::string source =
            R"({"wds": [{"wd": "WORD", "tr": 1, "cy": 63, "pk": 1, "id": 900005, "cloc": [{"ci": 1, "cl": "Clue", "cp": 1, "cy": 63}]})";
        if (c.pinned)
            for (const auto& [id, word] : kFirstBoardWords)
                source += R"(, {"wd": ")" + std::string(word) + R"(", "tr": 1, "cy": 63, "pk": 1, "id": )" +
                          std::to_string(id) + R"(, "cloc": [{"ci": )" + std::to_string(id) +
                          R"(, "cl": "Clue of )" + word + R"(", "cp": 1, "cy": 63}]})";
        source += "]}";
        delivered_.write("Assets/Words/wrd5.bytes",
                         *contentpack::pack(*contentpack::buildWordPack(source, 5)));
        GameModel::ResetForTests();
        engine::LogCapture log;
        startScene();
        runToHandOver();
        ASSERT_TRUE(splash_->sceneRequested) << "issue " << splash_->gameIssue;
        EXPECT_EQ(log.contains("Initialized Word Library missing required words"), !c.pinned);
        // Without them packs 2, 3 and 4 are loaded as well, in search of the words.
        ASSERT_TRUE(GameModel::requiredWordPacks.has_value());
        const auto& packs = *GameModel::requiredWordPacks;
        EXPECT_EQ(std::count(packs.begin(), packs.end(), 2) == 1, !c.pinned);
        if (!c.pinned) continue;
        for (const auto& [id, word] : kFirstBoardWords) {
            const auto it = GameModel::theWordLibrary->words.find(id);
            ASSERT_NE(it, GameModel::theWordLibrary->words.end()) << word;
            EXPECT_EQ(it->second.word, word);
        }
        driver_.reset();
        engine::AssetDelivery::waitForReads();
        engine::MainThread::clear();
    }
}

TEST_F(SplashTest, NothingStartsBeforeTheFirstReachabilityResultAndTheWatchdogStillRuns) {
    engine::Services::set<engine::ReachabilityService>(std::make_shared<SilentReachability>());
    startScene();
    runSeconds(29);
    EXPECT_FALSE(splash_->modelInit);
    EXPECT_EQ(splash_->tTime, 0);
    EXPECT_EQ(splash_->gameIssue, 0);
    runSeconds(2.5);
    EXPECT_EQ(splash_->gameIssue, 99) << "30 s after the tracking step ended";
    EXPECT_TRUE(paneShown("Canvas/IssuePane/Image/Text1"));
    EXPECT_FALSE(paneShown("Canvas/IssuePane/Image/Text0"));

    // Continuing gives another 30 s.
    ASSERT_TRUE(driver_->pressButton("Canvas/IssuePane/ContinueButton"));
    EXPECT_EQ(splash_->gameIssue, 0);
    EXPECT_FALSE(paneShown("Canvas/IssuePane"));
    runSeconds(29);
    EXPECT_EQ(splash_->gameIssue, 0);
    runSeconds(1.5);
    EXPECT_EQ(splash_->gameIssue, 99);
}

// A login that never ends keeps the gate shut; the watchdog then shows issue 99.
TEST_F(SplashTest, ALoginRunningAtTheGateHoldsTheSplashUntilItEnds) {
    reach().setConnected(true);
    startScene();
    runSeconds(8);
    EXPECT_TRUE(GameModel::authenticating);
    EXPECT_FALSE(splash_->sceneRequested);
    EXPECT_EQ(splash_->procsStarted, 3) << "the chain is done; only the login holds the gate";
    answerLogins();
    runSeconds(1);
    EXPECT_TRUE(splash_->sceneRequested);
}

TEST_F(SplashTest, ALoginStartingDuringTheHandOverCancelsItAndTheGateReopensLater) {
    reach().setConnected(false);
    startScene();
    while (!splash_->loadingSetup) frame();
    GameModel::authenticating = true;  // a login began in the hand-over's first 0.15 s
    runSeconds(1);
    EXPECT_FALSE(splash_->sceneRequested);
    EXPECT_FALSE(splash_->loadingSetup);
    GameModel::authenticating = false;
    runSeconds(1);
    EXPECT_TRUE(splash_->sceneRequested);
}

TEST_F(SplashTest, AWatchdogWithALoginThatNeverEndsShowsIssue99) {
    reach().setConnected(true);
    startScene();
    runSeconds(31.5);
    EXPECT_EQ(splash_->gameIssue, 99);
    EXPECT_FALSE(splash_->sceneRequested);
}

// A long word library (the same bought pack listed 150 times) keeps the splash up past 2 s; the gate
// then opens as soon as the chain has finished.
TEST_F(SplashTest, ASlowWordLibraryHoldsTheGateUntilTheChainEnds) {
    storePrefs([](Prefs& p) { p.aWPs.assign(150, 21); });
    reach().setConnected(false);
    startScene();
    const double took = runToHandOver();
    ASSERT_TRUE(splash_->sceneRequested);
    EXPECT_GT(took, 3.5) << "150 packs take more than one frame each";
    EXPECT_EQ(std::count(GameModel::loadedWordPacks.begin(), GameModel::loadedWordPacks.end(), 21), 150);
    EXPECT_EQ(splash_->gameIssue, 0);
}

struct MissingPart {
    const char* name;
    const char* resource;  // shipped resource taken away
    int pack;              // or word pack taken away (0 none)
};

class SplashMissingTest : public SplashTest, public ::testing::WithParamInterface<MissingPart> {};

// Any of the six databases failing (a word pack counts for the word library) gives issue 2 once the
// chain has finished; continuing hands over without them.
TEST_P(SplashMissingTest, AFailedDatabaseGivesIssue2AndContinuingHandsOver) {
    if (GetParam().resource) removeResource(GetParam().resource);
    if (GetParam().pack)
        fs::remove(delivered_.path() / ("Assets/Words/wrd" + std::to_string(GetParam().pack) + ".bytes"));
    reach().setConnected(false);
    startScene();
    runToHandOver();
    ASSERT_EQ(splash_->gameIssue, 2);
    EXPECT_FALSE(splash_->sceneRequested);
    EXPECT_TRUE(paneShown("Canvas/IssuePane/Image/Text0"));
    EXPECT_GE(splash_->procsStarted, 3) << "the chain went on past the failure";

    ASSERT_TRUE(driver_->pressButton("Canvas/IssuePane/ContinueButton"));
    runSeconds(1);
    EXPECT_TRUE(splash_->sceneRequested);
    EXPECT_EQ(splash_->gameIssue, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SplashMissingTest,
    ::testing::Values(MissingPart{"Avatars", "avttex.bytes", 0}, MissingPart{"Texts", "gtxtex.bytes", 0},
                      MissingPart{"Pictures", "modtex.bytes", 0}, MissingPart{"Landmarks", "lmktex.bytes", 0},
                      MissingPart{"PackInfo", "wpinfo.json", 0}, MissingPart{"WordPack", nullptr, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, AMissingTournamentScheduleIsNotReported) {
    removeResource("tdatex.bytes");
    reach().setConnected(false);
    startScene();
    runToHandOver();
    EXPECT_TRUE(splash_->sceneRequested);
    EXPECT_FALSE(splash_->tournamentsSuccess);
}

// Going on past issue 2 while a login runs must not leave the player on a bare splash.
TEST_F(SplashTest, ContinuingPastIssue2DuringALoginHandsOverOnceTheLoginEnds) {
    removeResource("avttex.bytes");
    reach().setConnected(true);
    startScene();
    runSeconds(4);
    answerLogins();
    runSeconds(1);
    ASSERT_EQ(splash_->gameIssue, 2);
    GameModel::authenticating = true;
    ASSERT_TRUE(driver_->pressButton("Canvas/IssuePane/ContinueButton"));
    runSeconds(1);
    EXPECT_FALSE(splash_->sceneRequested) << "the hand-over waits for the login";
    GameModel::authenticating = false;
    runSeconds(1);
    EXPECT_TRUE(splash_->sceneRequested);
}

// A failed skins database stops the start at creation; continuing loads the records and runs the first
// frame without it, and the splash still reaches the main scene.
// 16 bytes: sealed CBOR announcing an array of 2^63 elements, which makes the CBOR reader throw.
std::string craftedContainer() {
    const std::string cbor("\x9b\x7f\xff\xff\xff\xff\xff\xff\xff", 9);
    return *CustCrypto::encrypt(GameCore::ek(), cbor).bytes;
}

TEST_F(SplashTest, CraftedContainersGiveTheIssuePaneInsteadOfEndingTheGame) {
    ASSERT_EQ(craftedContainer().size(), 16u);
    {
        std::ofstream(resources() / "skntex.bytes", std::ios::binary) << craftedContainer();
        reach().setConnected(false);
        startScene();
        runSeconds(3);
        EXPECT_EQ(splash_->gameIssue, 1);
        EXPECT_TRUE(paneShown("Canvas/IssuePane/Image/Text0"));
    }
}

TEST_F(SplashTest, ACraftedWordPackGivesIssue2) {
    delivered_.write("Assets/Words/wrd5.bytes", craftedContainer());
    reach().setConnected(false);
    startScene();
    runToHandOver();
    EXPECT_EQ(splash_->gameIssue, 2);
    EXPECT_TRUE(paneShown("Canvas/IssuePane/Image/Text0"));
}

TEST_F(SplashTest, AFailedSkinsDatabaseGivesIssue1AndContinuingGoesOnWithoutIt) {
    removeResource("skntex.bytes");
    storePrefs([](Prefs& p) { p.sPick = false; });
    reach().setConnected(false);
    engine::LogCapture log;
    startScene();
    runSeconds(3);
    EXPECT_EQ(splash_->gameIssue, 1);
    EXPECT_FALSE(GameModel::gamePrefs) << "the records wait for the player";
    EXPECT_FALSE(splash_->modelInit);
    EXPECT_TRUE(paneShown("Canvas/IssuePane/Image/Text0"));

    ASSERT_TRUE(driver_->pressButton("Canvas/IssuePane/ContinueButton"));
    EXPECT_TRUE(GameModel::gamePrefs);
    EXPECT_TRUE(log.contains("Prefs loaded"));
    runToHandOver();
    EXPECT_TRUE(splash_->sceneRequested);
    EXPECT_EQ(GameModel::theSkinsDB, nullptr);
}

TEST_F(SplashTest, TheBackgroundPickerFreezesTheClocksAndPickingRestartsTheWatchdog) {
    clock().set(1751328000.0);  // 2025-07-01: no seasonal skin stands in for the default backgrounds
    reach().setConnected(false);
    startScene();  // a new player: the picker is due
    ASSERT_TRUE(splash_->inSkinPicker);
    EXPECT_TRUE(paneShown("Canvas/SkinPicker"));
    runSeconds(40);
    EXPECT_EQ(splash_->tTime, 0);
    EXPECT_EQ(splash_->gameIssue, 0) << "no watchdog while the player picks";

    ASSERT_TRUE(driver_->pressButton("Canvas/SkinPicker/ShowPickerToggle"));
    EXPECT_FALSE(GameModel::gamePrefs->sPick);
    EXPECT_TRUE(GameModel::prefsChanged);
    ASSERT_TRUE(driver_->pressButton("Canvas/SkinPicker/Background2"));
    EXPECT_FALSE(splash_->inSkinPicker);
    EXPECT_EQ(GameModel::gamePrefs->dSkin, 2);
    runToHandOver();
    EXPECT_TRUE(splash_->sceneRequested);
}

TEST_F(SplashTest, ABackendProfileProblemShowsTheLostProfilePaneAgainUntilItIsSorted) {
    reach().setConnected(true);
    startScene();
    runSeconds(3);
    for (size_t i : backend().callsOf("reconnect"))
        backend().fail(i, {403, 40206, R"({"reason_code":40206,"message":"profile gone"})"});
    frame();
    EXPECT_EQ(splash_->gameIssue, 9);
    EXPECT_TRUE(paneShown("Canvas/LostProfilePane"));
    ASSERT_TRUE(driver_->pressButton("Canvas/LostProfilePane/ContinueButton"));
    frame();
    EXPECT_TRUE(paneShown("Canvas/LostProfilePane")) << "the pane returns while the problem stands";
}

TEST_F(SplashTest, TipsRotateAndWrapAfterTheLast) {
    storePrefs([](Prefs& p) {
        p.sPick = false;
        p.dyki = 13;
    });
    reach().setConnected(false);
    startScene();
    frame();
    EXPECT_EQ(driver_->component<engine::Text>("Canvas/LoadingText")->text,
              "Hold Mosaic piece still to zoom-in.");
    EXPECT_EQ(GameModel::gamePrefs->dyki, 0);
    EXPECT_EQ(SplashScreenController::didYouKnowText(14), "");
}

// The save files travel as Base64 inside a link: every sign that a mail program would read as part of
// the link is escaped, so the bytes arrive intact; the score file comes first.
TEST(SupportMail, CarriesBothSaveFilesIntactScoresFirst) {
    const std::string scores("\xfb\xff\xfe\x01", 4);  // Base64 "+//+AQ==" needs every escape
    const std::string prefs("\x3e\x3f", 2);
    const std::string link =
        SplashScreenController::supportMailLink("help@example.org", "ABC", scores, prefs);
    EXPECT_EQ(link.rfind("mailto:help@example.org?subject=vantoril%20Lost%20ProfileID%20(ABC)&body=", 0), 0u);
    const std::string marker = "----------------%0A";
    const std::string tail = link.substr(link.find(marker) + marker.size());
    EXPECT_EQ(tail.find_first_of("+/="), std::string::npos);
    const std::string sep = "%0A";
    const auto cut = tail.find(sep);
    auto unescape = [](std::string s) {
        for (auto [from, to] : {std::pair{"%2B", "+"}, {"%2F", "/"}, {"%3D", "="}})
            for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, 3, to);
        return s;
    };
    EXPECT_EQ(CustCrypto::fromBase64(unescape(tail.substr(0, cut))), scores);
    EXPECT_EQ(CustCrypto::fromBase64(unescape(tail.substr(cut + sep.size()))), prefs);
}

}  // namespace
