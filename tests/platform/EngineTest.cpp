// The frame loop: life-cycle order, changes during a frame, destruction, scene loads, hooks, pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Probe.h"
#include "platform/SceneTestComponents.h"
#include "platform/Time.h"

namespace {

using testing_support::Probe;
using Log = std::vector<std::string>;

// Steps an engine by hand, 0.1 s a frame unless told otherwise, and checks what its objects did in
// that frame. Most tests attach probes that append "tag:event" entries to one shared log, then
// compare the entire log, so a missing, extra or misplaced call fails. Other tests put engine
// calls inside an update or a hook, because the rules differ while a frame is running: destroys
// and scene loads are held back, and immediate loads are refused. Member order matters, since
// objects still log while the engine is being torn down.
class EngineTest : public ::testing::Test {
  protected:
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Adding the component to an active object wakes and enables it inside this call, so the log
    // already has two entries when the pointer comes back.
    Probe* probe(engine::GameObject* go, const std::string& tag) {
        return go->addComponent<Probe>(&log, tag);
    }

    Log log;  // outlives the engine, whose objects write to it when torn down
    engine::Engine engine;
};

TEST_F(EngineTest, AwakeAtOnceStartOnTheFirstFrameBeforeAnyUpdate) {
    auto* go = engine.activeScene().createRoot("Controller");
    Probe* a = probe(go, "a");
    Probe* off = probe(go, "off");
    off->setEnabled(false);
    // The counter already includes the call in progress, so the new probe joins in the third
    // frame, in the middle of the update pass.
    a->onUpdate = [&](Probe& self) {
        if (self.updates == 3) probe(go, "new");  // joins during a frame
    };
    // Disabling comes after the awake and enable that adding caused, but before any frame, so the
    // start of "off" stays pending until it is enabled again.
    EXPECT_EQ(log, (Log{"a:awake", "a:enable", "off:awake", "off:enable", "off:disable"}));
    log.clear();
    frames(2);
    EXPECT_EQ(log, (Log{"a:start", "a:update", "a:late", "a:update", "a:late"}))
        << "a disabled one never starts";
    log.clear();
    off->setEnabled(true);
    frames(2);
    EXPECT_EQ(log,
              (Log{"off:enable",
                   // frame 3: the newly enabled one starts before the updates
                   "off:start", "a:update", "new:awake", "new:enable", "off:update", "a:late", "off:late",
                   // frame 4: the one added during frame 3 starts now
                   "new:start", "a:update", "off:update", "new:update", "a:late", "off:late", "new:late"}));
}

TEST_F(EngineTest, ADestroyDuringUpdateTakesEffectAtTheEndOfTheFrame) {
    auto* first = engine.activeScene().createRoot("First");
    auto* second = engine.activeScene().createRoot("Second");
    Probe* killer = probe(first, "killer");
    probe(second, "victim");
    frames(1);
    log.clear();
    // The victim still gets its update and late update in this frame, so code running later in the
    // frame can go on using a destroyed object's pointer until the frame ends.
    killer->onUpdate = [&](Probe&) { second->destroy(); };
    frames(1);
    EXPECT_EQ(log, (Log{"killer:update", "victim:update", "killer:late", "victim:late", "victim:disable",
                        "victim:destroy"}));
    EXPECT_EQ(engine.findQuiet("Second"), nullptr);
}

TEST_F(EngineTest, AnObjectDroppedOutrightDuringAFrameIsSkipped) {
    auto* first = engine.activeScene().createRoot("First");
    auto* second = engine.activeScene().createRoot("Second");
    Probe* dropper = probe(first, "dropper");
    probe(second, "dropped");
    frames(1);
    log.clear();
    // The object dies inside this call, while the update pass still has it ahead. Its destroy
    // entry therefore falls between the dropper's update and late update, and no later pass may
    // touch it.
    dropper->onUpdate = [&](Probe&) { engine.activeScene().detachRoot(second); };  // no deferral at all
    frames(1);
    EXPECT_EQ(log, (Log{"dropper:update", "dropped:destroy", "dropper:late"}));
}

TEST_F(EngineTest, DestroyWithADelayWaitsForScaledTime) {
    auto* pane = engine.activeScene().createRoot("Pane");
    auto* card = pane->createChild("Card");
    probe(card, "card");
    auto* fx = engine.activeScene().createRoot("Effect");
    probe(fx, "fx");
    // At 0.1 s a step the card is due after ten frames and the effect after five.
    card->destroy(1.0f);
    fx->destroy(0.5f);
    frames(4);  // 0.4 s
    EXPECT_NE(engine.findQuiet("Effect"), nullptr);
    frames(1);  // 0.5 s
    EXPECT_EQ(engine.findQuiet("Effect"), nullptr);
    // The card's parent goes first; the card's own later destroy then finds nothing to do.
    pane->destroy();
    // Eleven frames have now run, 1.1 s in all, so the card's own 1.0 s deadline passes after it
    // has already gone with its parent. A count of one shows that the stale request did not
    // destroy it again.
    frames(6);
    EXPECT_EQ(engine.findQuiet("Pane"), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "card:destroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fx:destroy"), 1);
}

// Runs up to its first wait when started, then adds one on each frame that resumes it. It never
// finishes by itself, so the count also shows whether something stopped it.
engine::Routine countFrames(int* n) {
    for (;;) {
        co_await engine::nextFrame();
        ++*n;
    }
}

// Runs a replaceable function from its update, which lets a test call the engine in mid-frame. An
// empty function is skipped.
struct Host : engine::Behaviour<Host> {
    const char* typeName() const override { return "Host"; }
    std::function<void()> onUpdate;
    void update(float) override {
        if (onUpdate) onUpdate();
    }
};

TEST_F(EngineTest, ASceneLoadsAtTheNextFrameAndKeptObjectsRunOnUndisturbed) {
    testing_support::FixtureScenes fixtures;
    Log markers;
    testing_support::Marker::log = &markers;
    ASSERT_TRUE(engine.loadSceneNow("First"));
    auto* core = engine.find("GameCore");
    ASSERT_NE(core, nullptr);
    // Must come before the load, which tears down what is still in the active scene.
    ASSERT_TRUE(engine.dontDestroyOnLoad(core));
    Host* host = core->addComponent<Host>();
    int counted = 0;
    host->startRoutine(countFrames(&counted));
    frames(1);
    host->onUpdate = [&] { engine::Engine::current()->loadScene("Second"); };
    frames(1);
    // Without this, the next update would ask for the scene again.
    host->onUpdate = nullptr;
    EXPECT_NE(engine.findQuiet("Splash"), nullptr) << "the load waits for the next frame";
    markers.clear();
    frames(1);
    EXPECT_EQ(engine.findQuiet("Splash"), nullptr);
    EXPECT_NE(engine.findQuiet("Main"), nullptr);
    EXPECT_EQ(engine.find("GameCore"), core);
    // One count for each of the three steps: the routine neither missed the frame of the load nor
    // started over.
    EXPECT_EQ(counted, 3);
    // The old scene is torn down completely before the new one wakes, and the new one also gets
    // its start within that same frame.
    EXPECT_EQ(markers, (Log{"splash:disable", "splash:destroy", "main:awake", "main:start"}));
    EXPECT_EQ(engine.activeScene().name(), "Second");
    // The marker log is a static pointer to a local vector. The engine outlives the test body, so
    // markers destroyed with it would otherwise write into a dead vector.
    testing_support::Marker::log = nullptr;
}

TEST_F(EngineTest, OnlyARootOfTheActiveSceneCanBeKept) {
    auto* root = engine.activeScene().createRoot("Canvas");
    auto* child = root->createChild("Pane");
    engine::LogCapture capture;
    EXPECT_FALSE(engine.dontDestroyOnLoad(child));
    EXPECT_TRUE(capture.containsError("Canvas/Pane"));
    EXPECT_TRUE(engine.dontDestroyOnLoad(root));
    // Keeping an object twice succeeds and adds no second entry, even though the first call has
    // already moved it out of the active scene.
    EXPECT_TRUE(engine.dontDestroyOnLoad(root));
    EXPECT_EQ(engine.keptScene().roots().size(), 1u);
}

TEST_F(EngineTest, AnImmediateLoadIsRefusedDuringAFrame) {
    testing_support::FixtureScenes fixtures;
    Host* host = engine.activeScene().createRoot("Host")->addComponent<Host>();
    // Starts as true so that only a refused call can make it false; an update that never ran would
    // fail the check below.
    bool loaded = true;
    host->onUpdate = [&] { loaded = engine.loadSceneNow("Second"); };
    engine::LogCapture capture;
    frames(1);
    EXPECT_FALSE(loaded);
    EXPECT_NE(engine.findQuiet("Host"), nullptr);
    EXPECT_TRUE(capture.containsError("cannot run during a frame"));
}

TEST_F(EngineTest, HooksRunEarlyAndLateAndMayBeRemovedFromInside) {
    auto* go = engine.activeScene().createRoot("Controller");
    probe(go, "c");
    int lateId = 0;
    engine.addEarlyHook([&](float) { log.push_back("input"); });
    // The hook needs its own id, which exists only once this call returns, so it captures the
    // variable by reference and reads it when it runs.
    lateId = engine.addLateHook([&](float dt) {
        // Adding 0.5 rounds to the nearest tenth: 0.1 * 10 + 0.5 is 1.5, cut to 1, which gives
        // "draw 1" whatever the float error.
        log.push_back("draw " + std::to_string(static_cast<int>(dt * 10 + 0.5f)));
        engine.removeHook(lateId);
    });
    frames(2);
    EXPECT_EQ(log, (Log{"c:awake", "c:enable", "input", "c:start", "c:update", "c:late", "draw 1", "input",
                        "c:update", "c:late"}));
    EXPECT_FALSE(engine.removeHook(lateId));
}

TEST_F(EngineTest, FramePacingSettingsAreKeptAndDrawEveryNthFrame) {
    engine::Application::setTargetFrameRate(60);
    engine::OnDemandRendering::setRenderFrameInterval(2);
    std::vector<bool> drawn;
    engine.addLateHook([&](float) { drawn.push_back(engine::OnDemandRendering::willRenderThisFrame()); });
    frames(4);
    // With an interval of 2 the first frame is skipped and the second drawn. An interval of 0, set
    // below, is raised to 1.
    EXPECT_EQ(drawn, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    engine::OnDemandRendering::setRenderFrameInterval(0);
    EXPECT_EQ(engine::OnDemandRendering::renderFrameInterval(), 1);
    // The settings are static, so they outlast any one engine; constructing a new engine puts the
    // frame rate back to -1.
    engine::Engine fresh;
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
}

TEST_F(EngineTest, WorkPostedFromAnotherThreadRunsInTheNextFrame) {
    int ran = 0;
    std::thread worker([&] { engine::MainThread::post([&] { ++ran; }); });
    // Joining first guarantees that the work has been posted, so the zero below shows it waiting
    // for a frame and not a slow thread.
    worker.join();
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
