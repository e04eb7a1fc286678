// Scene files: objects, fields, references, templates, and bad files that must not load.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/SceneTestComponents.h"

namespace {

using testing_support::Links;
using testing_support::Marker;

// Component types and the search directory are set up by `fixtures`, life-cycle notes gather in
// `markers`, and `engine` loads the scenes. Members are destroyed in reverse order, so the engine
// goes while the other two still exist.
class SceneLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { Marker::log = &markers; }
    // Runs before the members are destroyed, so components torn down with the engine write no more
    // notes.
    void TearDown() override { Marker::log = nullptr; }
    // Answers null both when the path finds no object and when the object has no `Links`.
    Links* links(const std::string& path) {
        auto* go = engine.find(path);
        return go ? go->getComponent<Links>() : nullptr;
    }

    // Declared first because its constructor must have registered the types before any scene is
    // loaded or parsed.
    testing_support::FixtureScenes fixtures;
    std::vector<std::string> markers;
    engine::Engine engine;
};

TEST_F(SceneLoaderTest, BuildsObjectsFieldsAndReferencesFromTheFile) {
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    auto* canvas = engine.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->rect().pivot, (engine::Vec2{0.5f, 0}));
    EXPECT_EQ(canvas->rect().anchoredPosition, (engine::Vec2{10, 20}));
    EXPECT_EQ(canvas->rect().sizeDelta, (engine::Vec2{768, 1024}));
    auto* board = engine.find("Canvas/Board");
    EXPECT_EQ(board->transform().localPosition, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(board->transform().localRotationZ, 45);
    EXPECT_EQ(board->transform().localScale, (engine::Vec3{2, 2, 1}));

    Links* c = links("Canvas");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 3);
    EXPECT_FLOAT_EQ(c->speed, 1.5f);
    EXPECT_TRUE(c->flag);
    EXPECT_EQ(c->label, "hello");
    // An alpha of 128 out of 255 is stored as a fraction, about 0.502.
    EXPECT_FLOAT_EQ(c->color.a, 128 / 255.0f);
    EXPECT_EQ(c->target, engine.find("Canvas/Board/Tile2/Letter")) << "a reference may point forward";
    // Comparing the vectors checks the order as well. The entries must be the very objects that
    // `find` returns, including one under another root and one that is inactive.
    EXPECT_EQ(c->targets, (std::vector<engine::GameObject*>{engine.find("HUD"), board,
                                                            engine.find("Canvas/Board/Hidden")}));
    EXPECT_EQ(links("Canvas/Board/Back")->target, engine.find("Canvas/Board/Hidden"));

    // Inactive objects and disabled components are built but do not run.
    EXPECT_FALSE(engine.find("Canvas/Board/Hidden")->activeSelf());
    // The object can be found by path although it never woke: being built and being awake are
    // separate.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), "hidden:awake"), 0);
    EXPECT_FALSE(engine.find("HUD")->getComponent<Marker>()->enabled());
}

TEST_F(SceneLoaderTest, TemplateInstancesAreDeepCopiesWithTheirOwnReferences) {
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    auto* board = engine.find("Canvas/Board");
    for (const char* tile : {"Canvas/Board/Tile1", "Canvas/Board/Tile2"}) {
        SCOPED_TRACE(tile);
        Links* l = links(tile);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->target, engine.find(std::string(tile) + "/Letter"));
        // `board` lies outside the template, so both copies share it. The letter lies inside, so
        // each copy must point to its own, not to the template's or its sibling's.
        EXPECT_EQ(l->targets, (std::vector<engine::GameObject*>{board, l->target}));
        EXPECT_EQ(engine.find(tile)->transform().localScale, (engine::Vec3{0.5f, 0.5f, 1}));
    }
    EXPECT_EQ(engine.find("Canvas/Board/Tile1")->transform().localPosition, (engine::Vec3{-1, 0}));

    // At run time: the copy wakes on its own, points into itself, and leaves the template alone.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), "tile:awake"), 2);
    // The copy wakes within this call, before any frame, as the count of 3 just below shows.
    // `start` comes later, with the first step.
    auto* made = engine.activeScene().instantiate("Tile", board);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), "tile:awake"), 3);
    Links* l = made->getComponent<Links>();
    EXPECT_EQ(l->target, made->findQuiet("Letter"));
    EXPECT_EQ(l->targets[0], board);
    // A write to the copy must not show in the template, or later instances would inherit it.
    l->label = "changed";
    EXPECT_EQ(engine.activeScene().findTemplate("Tile")->getComponent<Links>()->label, "tile");
    engine.step(0.1f);
    // The two loaded tiles and the new copy all get their `start` in this one step.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), "tile:start"), 3);

    engine::LogCapture capture;
    // An unknown template name gives null and a logged error that names it.
    EXPECT_EQ(engine.activeScene().instantiate("Nope"), nullptr);
    EXPECT_TRUE(capture.containsError("Nope"));
}

TEST_F(SceneLoaderTest, ABadFileFailsWithOneLineNamingFileAndObjectAndThePreviousSceneStays) {
    struct Case {
        const char* scene;
        std::vector<std::string> fragments;
    };
    // All fragments of a case must occur in the same log line. The last case names a path that
    // would lead back to a real scene file, and is refused for its form.
    const Case cases[] = {
        {"BadJson", {"BadJson.json", "malformed JSON at line 2, column"}},
        {"UnknownType", {"UnknownType.json", "Canvas/Pane", "unknown component type \"Sparkle\""}},
        {"WrongFieldType", {"WrongFieldType.json", "Canvas/Pane/Label", "'count' must be an integer"}},
        {"MissingRef", {"MissingRef.json", "Canvas/Button", "\"Canvas/Nope\" names no object"}},
        {"NoSuchScene", {"NoSuchScene.json", "fixtures/scenes"}},
        {"../scenes/Good", {"not a scene name"}},
    };
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    // Kept to compare the address after each failed load: a scene that had been thrown away and
    // rebuilt would have the right names but not necessarily this object.
    engine::GameObject* canvas = engine.find("Canvas");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // Drops the notes left by loading "Good", so anything found later comes from the failed
        // load.
        markers.clear();
        engine::LogCapture capture;
        EXPECT_FALSE(engine.loadSceneNow(c.scene));
        // Asserted rather than expected, because the next line reads the first entry.
        ASSERT_EQ(capture.lines().size(), 1u);
        const engine::LogLine& line = capture.lines()[0];
        EXPECT_TRUE(line.error);
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
        for (const auto& f : c.fragments) EXPECT_NE(line.text.find(f), std::string::npos) << line.text;
        // The caller can get the logged message, word for word, without capturing the log.
        EXPECT_EQ(engine.lastLoadError(), line.text);
        EXPECT_EQ(engine.activeScene().name(), "Good");
        EXPECT_EQ(engine.find("Canvas"), canvas);
        EXPECT_TRUE(markers.empty()) << "nothing of the old scene was disabled, nothing of the bad one woke";
    }
}

TEST_F(SceneLoaderTest, MalformedStructureIsRefusedWithTheObjectPath) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Builds 300 objects, each inside the one before, with all brackets closed. The JSON is well
    // formed, so the refusal comes from the depth limit and not from the syntax.
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 300; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 300; ++i) deep += "]}";
    deep += "]}";
    // Each template holds two copies of the next: 2^30 objects from a few hundred bytes.
    std::string doubling = R"({"templates": {"T0": {}, )";
    // For i = 1 this adds a T1 with two copies of T0; T2 then holds two of T1, which makes four of
    // T0, and so on. The text grows by one short entry a round while the object count doubles.
    for (int i = 1; i <= 30; ++i) {
        doubling += "\"T" + std::to_string(i) + R"(": {"children": [{"template": "T)" +
                    std::to_string(i - 1) + R"("}, {"template": "T)" + std::to_string(i - 1) + "\"}]}";
        // After T30 the templates object is closed instead of another entry being announced.
        doubling += i < 30 ? ", " : "}, ";
    }
    doubling += R"("objects": [{"template": "T30"}]})";
    // The last two entries point into `deep` and `doubling`, so those strings must stay alive and
    // unchanged while the cases run. The cases naming `Links` need that type registered, which the
    // fixture does.
    const Case cases[] = {
        {R"([])", "must hold a JSON object"},
        {R"({"objects": {}})", "'objects' must be a list"},
        {R"({"objects": [], "extra": 1})", "unknown key 'extra'"},
        {R"({"objects": [{"name": "A", "positon": [1, 2]}]})", "A: unknown key 'positon'"},
        {R"({"objects": [{"name": "A/B"}]})", "without '/'"},
        {R"({"objects": [{"name": "A", "active": "yes"}]})", "A: object: field 'active' must be a boolean"},
        {R"({"objects": [{"name": "A", "rect": {"size": [1]}}]})", "A: rect: field 'size' must be [x, y]"},
        {R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})", "A: a component needs a 'type'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Links", "enabled": 1}]}]})",
         "'enabled' must be"},
        {R"({"objects": [{"name": "A", "children": [{"template": "Tile"}]}]})", "unknown template \"Tile\""},
        {R"({"templates": {"T": {"children": [{"template": "T"}]}}, "objects": [{"template": "T"}]})",
         "template \"T\" contains itself"},
        {R"({"templates": {"T": {"children": [{"name": "L", "components": [{"type": "Links", "target": "./X"}]}]}}})",
         "template T: T/L: Links: reference \"./X\" names no object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Links", "targets": ["A", "B"]}]}]})",
         "A: Links: reference \"B\" names no object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Links", "target": "../../X"}]}]})",
         "reference \"../../X\""},
        {deep.c_str(), "nested deeper than"},
        {doubling.c_str(), "builds more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        std::string error;
        // Parsing works on the text alone. The second argument is no file to open but the name
        // that must lead the error.
        EXPECT_FALSE(engine::SceneLoader::parse(c.json, "inline.json", error));
        EXPECT_NE(error.find("inline.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace

namespace {

TEST_F(SceneLoaderTest, IncludedFilesSpliceTheirObjectsAndTemplatesInPlace) {
    ASSERT_TRUE(engine.loadSceneNow("Split")) << engine.lastLoadError();
    auto* canvas = engine.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // Asserted because the children are then read by index. An include that stayed behind as an
    // object of its own would change the count or the order.
    ASSERT_EQ(canvas->childCount(), 3u);
    EXPECT_EQ(canvas->child(0)->name(), "Pane") << "included objects stand where the include was";
    EXPECT_EQ(canvas->child(1)->name(), "Row1");
    EXPECT_EQ(canvas->child(2)->name(), "Hud");
    EXPECT_NE(engine.find("Canvas/Pane/Inner"), nullptr) << "includes nest";
    EXPECT_NE(engine.find("Canvas/Row1/Label"), nullptr) << "an included file's templates serve it";
    EXPECT_NE(engine.find("Extra"), nullptr) << "an include among the roots adds roots";
    // The target stands in a different file from the object that refers to it, so references must
    // be resolved against the joined scene.
    EXPECT_EQ(links("Canvas/Pane")->target, engine.find("Canvas/Hud")) << "references cross files";

    // A file that includes itself by a detour and one that is merely included a second time are
    // refused with the same message.
    for (const char* bad : {"SplitCycle", "SplitTwice"}) {
        SCOPED_TRACE(bad);
        engine::LogCapture capture;
        EXPECT_FALSE(engine.loadSceneNow(bad));
        EXPECT_NE(engine.lastLoadError().find("included twice or in a cycle"), std::string::npos)
            << engine.lastLoadError();
    }
    std::string error;
    EXPECT_FALSE(
        engine::SceneLoader::parse(R"({"objects": [{"include": "NoSuchPart"}]})", "inline.json", error));
    EXPECT_NE(error.find("'NoSuchPart' not found"), std::string::npos) << error;
    // An entry with `include` is replaced by the file's objects, so there is nothing for a further
    // key such as `name` to apply to, and it is refused.
    EXPECT_FALSE(engine::SceneLoader::parse(R"({"objects": [{"include": "SplitInner", "name": "X"}]})",
                                            "inline.json", error));
    EXPECT_NE(error.find("holds only"), std::string::npos) << error;
}

}  // namespace
