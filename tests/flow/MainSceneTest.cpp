// The main scene as shipped: its crossword pane for phone or tablet, a new player's first game starting by
// itself, and the pause, resume and reachability callbacks of its controller.
#include <gtest/gtest.h>

#include "flow/GameSetupController.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/headless/HeadlessDriver.h"
#include "startup/GameComponents.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"

namespace {

// Runs the Setup_Main scene on a headless driver and checks the GameSetupController found in it.
// SetUp puts new preferences, scores and a synthetic word library into GameModel. Every test then
// calls load(), moves time on with advanceFrames or advanceSeconds, and reads the outcome from the
// scene's objects, GameModel and the recording headless services. GameModel's fields are static
// and shared with the game code, so a test sets a value such as deviceType, musOn or runningOB
// before the step that reads it.
class MainSceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        // The worker is shared by the whole process, so this switch outlives the test object;
        // TearDown has to turn it off again.
        engine::Worker::shared().setInline(true);
        GameModel::InitGameModel();
        // Default-constructed records stand for a new player, which the first-game test depends
        // on.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::loadWordFreq();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        driver_->setWaitForBackground(true);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the driver goes while the worker setting
        // and the base fixture are still in place.
        driver_.reset();
        engine::Worker::shared().setInline(false);
        GameTest::TearDown();
    }
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The reference belongs to the scene just loaded, so the device-type loop
    // calls load() again for each case instead of keeping it.
    GameSetupController& load() {
        EXPECT_TRUE(driver_->engine().loadSceneNow("Setup_Main")) << driver_->engine().lastLoadError();
        engine::GameObject* setup = driver_->engine().findGlobal("GameSetup");
        EXPECT_NE(setup, nullptr);
        return *setup->getComponent<GameSetupController>();
    }
    engine::HeadlessReachability& reachability() {
        return static_cast<engine::HeadlessReachability&>(engine::Services::reachability());
    }
    // Counts since the recorded calls began, so a test has to compare with a count it took
    // earlier.
    size_t reconnects() { return backend().callsOf("reconnect").size(); }

    std::unique_ptr<engine::HeadlessDriver> driver_;
};

TEST_F(MainSceneTest, CrosswordPaneIsMadeFromThePhoneOrTabletTemplate) {
    struct Case {
        int32_t deviceType;
        const char* layout;
    };
    for (const Case c : {Case{0, "PhoneLayout"}, Case{1, "TabletLayout"}}) {
        // Has to be set before load(), because the pane is expected right after the load, with no
        // frame run in between.
        GameModel::deviceType = c.deviceType;
        GameSetupController& setup = load();
        ASSERT_NE(setup.crosswordSolverPane, nullptr) << c.layout;
        // The pane is neither of the two templates themselves, and the UI controller must point at
        // the same instance.
        EXPECT_NE(setup.crosswordSolverPane, setup.crosswordSolverPane0);
        EXPECT_NE(setup.crosswordSolverPane, setup.crosswordSolverPane1);
        EXPECT_NE(setup.crosswordSolverPane->findQuiet(c.layout), nullptr) << c.layout;
        EXPECT_FALSE(setup.crosswordSolverPane->activeSelf());
        EXPECT_EQ(setup.theUIController->crosswordSolverPane, setup.crosswordSolverPane);
        EXPECT_NE(setup.adController, nullptr);
        EXPECT_FALSE(GameModel::goingToPlay);
    }
}

TEST_F(MainSceneTest, ANewPlayersFirstGameStartsOnceTheMainScreenIsUpAndTheBoardBuilt) {
    GameSetupController& setup = load();
    // Stops at the first frame that shows the crossword. After 600 frames it gives up, and the
    // expectation below reports the state reached.
    for (int i = 0; i < 600 && GameModel::theUIState != UIController::UI_IN_CROSSWORD; ++i)
        driver_->advanceFrames(1);
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_CROSSWORD);
    EXPECT_FALSE(GameModel::gamePrefs->pbrd.empty()) << "the first board went into play";
    EXPECT_FALSE(GameModel::gamePrefs->pDone);
    EXPECT_NE(setup.buildState, 3) << "the next board is being built ahead";
}

TEST_F(MainSceneTest, ResumeOfflinePollsEverySecondThenReconnectsOnce) {
    // Offline before the load, with the count taken two frames later, so that whatever start-up
    // sends stays out of the comparisons below.
    reachability().setConnected(false);
    GameSetupController& setup = load();
    driver_->advanceFrames(2);
    const size_t before = reconnects();
    // The platform's life-cycle events reach the main scene's controller.
    engine::Application::onPause.raise(true);
    // Pausing sets -1, so the 0 after the resume can only come from a new check and not from a
    // value left over.
    EXPECT_EQ(GameModel::internetState, -1);
    engine::Application::onPause.raise(false);
    driver_->advanceFrames(1);
    EXPECT_EQ(GameModel::internetState, 0) << "the forced check reports offline";
    EXPECT_EQ(setup.lastGTP, GameModel::timestamp());
    // Long enough for several polls; while offline they send nothing and leave the poller running.
    driver_->advanceSeconds(3.0);
    EXPECT_EQ(reconnects(), before);
    EXPECT_TRUE(setup.reconnectRunning);

    reachability().setConnected(true);
    reachability().check();
    driver_->advanceFrames(1);
    EXPECT_EQ(GameModel::internetState, 1);
    // The poller looks once a second, so a little over one second is enough for it to see the
    // connection.
    driver_->advanceSeconds(1.1);
    EXPECT_EQ(reconnects(), before + 1);
    EXPECT_FALSE(setup.reconnectRunning);
    // A poller that had not ended would send a second reconnect in this time.
    driver_->advanceSeconds(3.0);
    EXPECT_EQ(reconnects(), before + 1);
}

TEST_F(MainSceneTest, ResumeDuringATutorialStepDoesNotStartTheReconnect) {
    reachability().setConnected(true);
    GameSetupController& setup = load();
    reachability().check();
    // Lets the reconnect of start-up finish, since its flag would otherwise hide what the resume
    // does.
    driver_->advanceSeconds(2.0);
    ASSERT_FALSE(setup.reconnectRunning) << "the start-up reconnect is done";
    GameModel::runningOB = true;
    setup.onApplicationPause(true);
    setup.onApplicationPause(false);
    EXPECT_FALSE(setup.reconnectRunning);
}

TEST_F(MainSceneTest, MusicControlsReachThePlayerKeptFromTheFirstScene) {
    // The first scene's player, kept across the scene load, as the game starts.
    engine::GameObject* kept = driver_->engine().activeScene().createRoot("Soundtrack");
    auto* source = kept->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* player = kept->addComponent<SoundtrackController>();
    player->setVolume(SoundtrackController::kMusicOnVolume);
    // load() replaces the active scene. Without this call the object would go with it, and kept,
    // source and player would dangle.
    ASSERT_TRUE(driver_->engine().dontDestroyOnLoad(kept));

    // The source was set to the music-on volume above, so a volume of 0 after the load shows that
    // the mute took place.
    GameModel::gamePrefs->musOn = 0;
    GameSetupController& setup = load();
    driver_->advanceFrames(2);
    EXPECT_EQ(setup.soundtrack, kept);
    EXPECT_EQ(source->volume(), 0) << "music off: the first frame mutes what plays";

    GameModel::gamePrefs->musOn = 1;
    setup.restoreSoundtrack();
    driver_->advanceSeconds(0.6);
    // Target and actual volume are checked apart: the player takes its target first, and the
    // source reaches it during the next two seconds.
    EXPECT_FLOAT_EQ(player->stVolumeShouldBe, SoundtrackController::kMusicOnVolume);
    driver_->advanceSeconds(2.0);
    EXPECT_FLOAT_EQ(source->volume(), SoundtrackController::kMusicOnVolume) << "faded up";

    setup.muteSoundtrack();
    EXPECT_EQ(source->volume(), 0);
    // A fade still running would raise the volume again during this second.
    driver_->advanceSeconds(1.0);
    EXPECT_EQ(source->volume(), 0) << "and stays muted";
}

TEST_F(MainSceneTest, ADisabledControllerLetsTheNextReconnectPollerStart) {
    GameSetupController& setup = load();
    // Without a connection the poller keeps waiting, so the flag stays up until something cancels
    // it.
    reachability().setConnected(false);
    setup.onApplicationPause(true);
    setup.onApplicationPause(false);
    driver_->advanceFrames(1);
    ASSERT_TRUE(setup.reconnectRunning);
    // Leaving the scene's controller cancels its poller.
    setup.gameObject()->setActive(false);
    setup.gameObject()->setActive(true);
    // The flag must fall together with the cancelled poller, and reactivating alone starts no
    // other; the next resume does.
    EXPECT_FALSE(setup.reconnectRunning);
    setup.onApplicationPause(false);
    driver_->advanceFrames(1);
    EXPECT_TRUE(setup.reconnectRunning) << "a new poller starts";
}

}  // namespace

namespace {

// The main scene's notices: the update pane comes up once an update is required and its button opens
// the store page; the signed-in indicator is there for a login to name its identity.
TEST_F(MainSceneTest, AnUpdateRequiredInTheMainSceneShowsItsPaneWhoseButtonOpensTheStorePage) {
    load();
    driver_->advanceFrames(3);
    // The pane is looked up while it is still hidden, so the lookup has to find inactive objects
    // too.
    engine::GameObject* pane = driver_->engine().find("Canvas/UpdatePane");
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->activeSelf());
    ASSERT_NE(driver_->engine().find("Canvas/SIWARoot/SIWAIndicator/Text"), nullptr);
    GameModel::updateURL = "https://store.example/vantoril";
    GameModel::updateRequired = true;
    // Nothing here calls the pane; the running frames have to pick up the flag. The address is set
    // first so that it is there when the pane appears.
    driver_->advanceFrames(2);
    EXPECT_TRUE(pane->activeSelf());
    ASSERT_TRUE(driver_->pressButton("Canvas/UpdatePane/UpdateButton"));
    EXPECT_EQ(engine::Services::headless<engine::HeadlessUrlOpener>().last(),
              "https://store.example/vantoril");
}

}  // namespace
