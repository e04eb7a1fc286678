// Components the scene-file fixtures use: a marker that logs its life cycle, and one with every field kind.
#pragma once

#include <string>
#include <vector>

#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/SceneLoader.h"

namespace testing_support {

// All markers share one static `log`, so notes from different objects keep their order in time.
// While it is null, nothing is noted.
struct Marker : engine::Behaviour<Marker> {
    static inline std::vector<std::string>* log = nullptr;
    std::string tag = "marker";
    const char* typeName() const override { return "Marker"; }
    bool readFields(engine::ComponentFields& f) override { return f.get("tag", tag); }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    // Joins tag and event: tag "tile" on waking gives "tile:awake", the text the tests count.
    void note(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
};

struct Links : engine::Behaviour<Links> {
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    engine::Color color;
    engine::GameObject* target = nullptr;
    std::vector<engine::GameObject*> targets;

    const char* typeName() const override { return "Links"; }
    // The single results are not looked at; `ok()` answers for all the reads together at the end.
    bool readFields(engine::ComponentFields& f) override {
        f.get("count", count);
        f.get("speed", speed);
        f.get("flag", flag);
        f.get("label", label);
        f.get("color", color);
        // Passes the address of the pointer, not a value, so a reference to an object further down
        // the file can be filled in later.
        f.ref("target", &target);
        f.refList("targets", &targets);
        return f.ok();
    }
    // Points a copy's references at the copy's own objects. `remap` is called for a null `target`
    // too, so it must accept null.
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override {
        target = remap(target);
        for (auto& t : targets) t = remap(t);
    }
};

// These strings are what a scene file writes as a component's `type`.
inline void registerSceneTestComponents() {
    engine::ComponentRegistry::add<Marker>("Marker");
    engine::ComponentRegistry::add<Links>("Links");
}

// Points scene loading at the test fixtures for the lifetime of a test.
struct FixtureScenes {
    FixtureScenes() {
        registerSceneTestComponents();
        engine::SceneLoader::setSearchDirs({std::string(VANTORIL_TEST_FIXTURES) + "/scenes"});
    }
    // The search directories are static, so they would otherwise stay in force for later tests.
    ~FixtureScenes() { engine::SceneLoader::resetSearchDirs(); }
};

}  // namespace testing_support
