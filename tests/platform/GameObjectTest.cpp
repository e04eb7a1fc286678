// Scene graph lookups, activation and cloning.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace {

// Builds small object trees and checks lookup, activation, cloning and reparenting, with
// components that note each life-cycle call in a vector owned by the test. That vector is declared
// before the scene or engine, so it is still there when teardown disables components. The early
// tests need only a scene or a bare object; those about start and routines need an engine to step
// frames.
struct Recorder : engine::Behaviour<Recorder> {
    explicit Recorder(std::vector<std::string>* c) : calls(c) {}
    std::vector<std::string>* calls;
    engine::GameObject* target = nullptr;
    const char* typeName() const override { return "Recorder"; }
    void awake() override { calls->push_back("awake"); }
    void onEnable() override { calls->push_back("enable"); }
    void onDisable() override { calls->push_back("disable"); }
    // The copy begins with the original's pointer, so this must swap it for the matching object in
    // the copy; otherwise the copy would go on pointing into its template.
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override {
        target = remap(target);
    }
};

TEST(GameObjectTest, PathLookupIsExactAndMissLogsWholePath) {
    engine::Scene scene;
    auto* canvas = scene.createRoot("Canvas");
    auto* pane = canvas->createChild("LeaderboardPane");
    auto* list = pane->createChild("Scroll View")->createChild("Viewport")->createChild("LBScoreList");
    // Both kinds of lookup must still find objects below a switched-off parent.
    pane->setActive(false);
    EXPECT_EQ(scene.find("Canvas/LeaderboardPane/Scroll View/Viewport/LBScoreList"), list);
    EXPECT_EQ(scene.findGlobal("LBScoreList"), list);
    engine::LogCapture log;
    EXPECT_EQ(scene.find("Canvas/LeaderboardPane/Scroll/Viewport"), nullptr);
    EXPECT_TRUE(log.containsError("Canvas/LeaderboardPane/Scroll/Viewport"));
}

TEST(GameObjectTest, ActivationRunsAwakeOnceAndEnableOnEveryChange) {
    std::vector<std::string> calls;
    engine::Scene scene;
    auto* root = scene.createRoot("Root");
    auto* child = root->createChild("Child");
    child->addComponent<Recorder>(&calls);
    root->setActive(false);
    root->setActive(true);
    // Only the root is switched, yet the child's component follows, because activity depends on
    // the whole chain of parents. Awake is not repeated the second time.
    EXPECT_EQ(calls, (std::vector<std::string>{"awake", "enable", "disable", "enable"}));
}

TEST(GameObjectTest, CloneRemapsReferencesIntoTheCopy) {
    std::vector<std::string> calls;
    engine::GameObject tmpl("Tile");
    auto* label = tmpl.createChild("Label");
    auto* rec = tmpl.addComponent<Recorder>(&calls);
    rec->target = label;
    auto copy = tmpl.clone();
    auto* copied = copy->getComponent<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target, copy->find("Label"));
    EXPECT_TRUE(calls.empty());  // nothing wakes outside a scene
}

}  // namespace

namespace {

// Records start as well, which comes from a frame step and not from activation.
struct Starter : engine::Behaviour<Starter> {
    explicit Starter(std::vector<std::string>* c) : calls(c) {}
    std::vector<std::string>* calls;
    const char* typeName() const override { return "Starter"; }
    void awake() override { calls->push_back("awake"); }
    void onEnable() override { calls->push_back("enable"); }
    void start() override { calls->push_back("start"); }
    void onDisable() override { calls->push_back("disable"); }
};

engine::Routine everyFrame(int* n) {
    for (;;) {
        co_await engine::nextFrame();
        ++*n;
    }
}

TEST(GameObjectTest, ACopyOfALiveObjectRunsItsOwnLifeCycle) {
    std::vector<std::string> calls;
    engine::Engine engine;
    auto* original = engine.activeScene().createRoot("Card");
    original->addComponent<Starter>(&calls);
    engine.step(0.1f);
    // Original and copy share this vector, so clearing it leaves only what happens from the
    // copying onwards.
    calls.clear();
    engine.activeScene().instantiate(*original);
    engine.step(0.1f);
    // The copy gets a start of its own even though the original had already started, and the
    // original adds nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"awake", "enable", "start"}));
}

TEST(GameObjectTest, ReparentingKeepsRoutinesUnlessItMovesUnderAnInactiveParent) {
    std::vector<std::string> calls;
    engine::Engine engine;
    auto* shown = engine.activeScene().createRoot("Shown");
    auto* hidden = engine.activeScene().createRoot("Hidden");
    hidden->setActive(false);
    auto* piece = shown->createChild("Piece");
    auto* starter = piece->addComponent<Starter>(&calls);
    int n = 0;
    auto h = starter->startRoutine(everyFrame(&n));
    // A null parent makes the piece a root. It stays active throughout, so it sees no disable or
    // enable and its routine keeps running.
    piece->setParent(nullptr);
    engine.step(0.1f);
    EXPECT_TRUE(h.running());
    EXPECT_EQ(n, 1);
    // The move disables the piece at once, without a frame, and that ends its routine.
    piece->setParent(hidden);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(calls, (std::vector<std::string>{"awake", "enable", "start", "disable"}));
    piece->setParent(shown);
    // Moving back under an active parent enables it again at once.
    EXPECT_EQ(calls.back(), "enable");
}

}  // namespace
