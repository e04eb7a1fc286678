// A test component that writes its life-cycle calls to a shared log and runs optional actions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace testing_support {

// Records each life-cycle call as a line in a log the test owns, so probes sharing one log show
// the order of calls across objects. The log must outlive the probe, or be null to record nothing.
struct Probe : engine::Behaviour<Probe> {
    Probe(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}

    std::vector<std::string>* log;
    std::string tag;
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onStart;
    int updates = 0;

    const char* typeName() const override { return "Probe"; }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override {
        // Noted before the action runs, so anything the action logs comes after it.
        note("start");
        if (onStart) onStart(*this);
    }
    void update(float) override {
        ++updates;
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate(float) override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    void note(const std::string& what) {
        // With the tag "a" this gives "a:start"; without a tag, just "start".
        if (log) log->push_back(tag.empty() ? what : tag + ":" + what);
    }
};

}  // namespace testing_support
