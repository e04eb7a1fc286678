// The content check of the tutorial's scene objects: its panes with their texts and clips, its hands,
// and the objects its pointers point at.
#include <cstdlib>
#include <string>

#include "content/ContentCheck.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/SceneLoader.h"

namespace contentcheck {

namespace {

// Splits the path at its first slash: "Canvas/Onboarding" looks for a root named "Canvas" and
// hands "Onboarding" to that root's own search. If several roots share the name, the next is tried
// when one lacks the rest of the path. The result is a plain pointer into the scene, valid only
// while the scene lives.
engine::GameObject* findIn(const engine::SceneData& scene, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& root : scene.roots) {
        if (root->name() != first) continue;
        if (slash == std::string::npos) return root.get();
        if (engine::GameObject* go = root->findQuiet(path.substr(slash + 1))) return go;
    }
    return nullptr;
}

// For names without a path: the roots are taken in order, each tested itself before its
// descendants, and the first match wins.
engine::GameObject* findByName(const engine::SceneData& scene, const std::string& name) {
    for (const auto& root : scene.roots) {
        if (root->name() == name) return root.get();
        if (engine::GameObject* go = root->findRecursive(name)) return go;
    }
    return nullptr;
}

// A null object or one without an Animation counts as having no clips, so callers can pass a
// failed lookup straight in.
bool hasClips(const engine::GameObject* go, std::initializer_list<const char*> clips) {
    auto* anim = go ? go->getComponent<engine::Animation>() : nullptr;
    if (!anim) return false;
    for (const char* c : clips)
        if (!anim->getClip(c)) return false;
    return true;
}

}  // namespace

void checkTutorial(std::vector<std::string>& missing) {
    std::string error;
    // The scene object must stay alive to the end of the check, because the pointers found below
    // refer into it.
    auto scene = engine::SceneLoader::read("Setup_Main", error);
    if (!scene) {
        missing.push_back("tutorial: scene Setup_Main: " + error);
        return;
    }
    const std::string base = "Canvas/Onboarding";
    engine::GameObject* root = findIn(*scene, base);
    // Stops after one message, since without this root each later lookup would fail too and bury
    // the real cause.
    if (!root || !root->getComponent<OnboardingController>()) {
        missing.push_back("tutorial: " + base + " with the onboarding controller");
        return;
    }
    // Each test reports on its own, so one number can add up to three messages; a missing pane
    // alone gives two, for its text and its clips.
    for (int32_t n : {401, 402, 403, 404}) {
        const std::string pane = OnboardingController::objectName("Pane", n);
        engine::GameObject* p = root->findQuiet(pane);
        engine::GameObject* copy = p ? p->findQuiet("Copy") : nullptr;
        auto* label = copy ? copy->getComponent<engine::Text>() : nullptr;
        if (!label || label->text.empty()) missing.push_back("tutorial: " + base + "/" + pane + "/Copy text");
        if (!hasClips(p, {"OBPaneInAnimation", "OBPaneOutAnimation"}))
            missing.push_back("tutorial: " + pane + " clips OBPaneInAnimation and OBPaneOutAnimation");
        const std::string pointer = OnboardingController::objectName("Pointer", n);
        engine::GameObject* hand = root->findQuiet(pointer);
        // The child count is tested before the first child is taken, so a pointer without children
        // ends as a null hand and is reported.
        hand = hand && hand->childCount() > 0 ? hand->child(0) : nullptr;
        if (!hand || !hand->getComponent<engine::Animation>() ||
            !hand->getComponent<engine::SpriteRenderer>())
            missing.push_back("tutorial: " + pointer + " with an animated hand as its first child");
    }
    engine::GameObject* universal = root->findQuiet("UniversalPointer");
    engine::GameObject* hand = universal && universal->childCount() > 0 ? universal->child(0) : nullptr;
    if (!hasClips(hand, {"OBPointerInAnimation", "OBPointerAnimation", "OBPointerOutAnimation"}))
        missing.push_back("tutorial: UniversalPointer's hand with its three clips");
    // Every pane of the scene that has a pointer in the table needs the pointer's target.
    for (const auto& child : root->children()) {
        const std::string& name = child->name();
        if (name.rfind("Pane", 0) != 0) continue;
        // Reads the number after the four letters of the prefix: "Pane402" gives 402. A name with
        // no digits there gives 0.
        const int32_t pane = std::atoi(name.c_str() + 4);
        const std::string target = OnboardingController::pointerTargetName(pane);
        // An empty target name means that this pane has no pointer in the table, which is not an
        // error.
        if (target.empty()) continue;
        // A target with a slash is followed as a path from a root; a bare name may sit anywhere in
        // the scene.
        const bool found = target.find('/') != std::string::npos ? findIn(*scene, target) != nullptr
                                                                 : findByName(*scene, target) != nullptr;
        if (!found) missing.push_back("tutorial: pointer " + std::to_string(pane) + " target " + target);
    }
}

}  // namespace contentcheck
