// The frame loop.
#include "platform/Engine.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/ImmediateGui.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Routine.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"

namespace engine {
namespace {

// Runs frames over two scenes, the active one and the kept one. step moves the clock, performs a
// queued load, then walks one flat list of components from both scenes through start, update,
// lateUpdate and onGUI, with hooks and routines in between. While inFrame_ is set, step and
// loadSceneNow refuse to run, so a load asked for during a frame goes through loadScene and waits
// in pendingLoad_. The newest engine is the current one, and destroying it hands the place back to
// the one it replaced.
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}

// An inactive object cuts off its whole subtree, so an active child below it is not collected
// either. Parents come before their children.
void collect(GameObject& go, std::vector<Component*>& out) {
    if (!go.activeSelf()) return;
    for (auto& c : go.components()) out.push_back(c.get());
    for (auto& ch : go.children()) collect(*ch, out);
}

}  // namespace

Engine::Engine()
    : scene_(std::make_unique<Scene>("Untitled")), kept_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    Time::reset();
    Routines::clockRestarted();
    Application::reset();
    OnDemandRendering::reset();
    previous_ = currentEngine();
    currentEngine() = this;
}

Engine::~Engine() {
    // Both scenes unload while this engine is still current, so code run by the unload can reach
    // it through current().
    scene_->unload();
    kept_->unload();
    if (currentEngine() == this) currentEngine() = previous_;
}

Engine* Engine::current() {
    return currentEngine();
}

bool Engine::dontDestroyOnLoad(GameObject* root) {
    if (!root) return false;
    // A root that is already kept counts as success, so repeated calls change nothing.
    if (root->scene() == kept_.get() && !root->parent()) return true;
    if (root->parent() || root->scene() != scene_.get()) {
        Log::error("Only a root object of the active scene can be kept across loads: " + root->path());
        return false;
    }
    kept_->adoptRoot(scene_->detachRoot(root));
    return true;
}

void Engine::loadScene(std::string name) {
    pendingLoad_ = std::move(name);
}

bool Engine::loadSceneNow(const std::string& name) {
    if (inFrame_) {
        Log::error("Scene \"" + name +
                   "\" not loaded: an immediate load cannot run during a frame; use loadScene");
        return false;
    }
    // Drops any queued load, which would otherwise replace this scene at the next step.
    pendingLoad_.reset();
    return performLoad(name);
}

void Engine::setScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    scene_->unload();
    scene_ = std::move(scene);
}

bool Engine::performLoad(const std::string& name) {
    std::string error;
    // Read before the old scene is touched, so a failed read returns with that scene still in
    // place.
    auto data = SceneLoader::read(name, error);
    if (!data) {
        lastLoadError_ = error;
        Log::error(error);
        return false;
    }
    lastLoadError_.clear();
    // The old scene goes first (its objects disable and destroy), then the new one wakes, with
    // the engine already pointing at it so that awake and onEnable find their own objects.
    scene_->unload();
    scene_ = std::make_unique<Scene>(data->name);
    data->moveInto(*scene_);
    return true;
}

void Engine::collectComponents() {
    frameComponents_.clear();
    for (auto& r : scene_->roots()) collect(*r, frameComponents_);
    for (auto& r : kept_->roots()) collect(*r, frameComponents_);
}

void Engine::runHooks(std::vector<HookEntry>& hooks, float dt) {
    // The count is fixed first, so a hook added during the pass waits for the next one. Removal
    // only empties fn, which keeps the indexes valid until the erase below.
    const size_t n = hooks.size();
    for (size_t i = 0; i < n; ++i) {
        if (!hooks[i].fn) continue;
        // A copy: the hook may add hooks, which can move the list under it.
        Hook fn = hooks[i].fn;
        fn(dt);
    }
    std::erase_if(hooks, [](const HookEntry& h) { return !h.fn; });
}

void Engine::step(float dt) {
    if (inFrame_) {
        Log::error("Engine::step called from inside a frame; ignored");
        return;
    }
    // Written as a negation so that NaN, like a negative delta, becomes 0.
    if (!(dt >= 0)) dt = 0;
    inFrame_ = true;
    Time::advance(dt);
    if (pendingLoad_) {
        // Taken out before loading, so a loadScene call made while the new scene wakes stays
        // queued for the next frame.
        const std::string name = std::move(*pendingLoad_);
        pendingLoad_.reset();
        performLoad(name);
    }
    scene_->setTime(Time::time());
    kept_->setTime(Time::time());
    MainThread::drain();
    const float sdt = Time::deltaTime();
    runHooks(early_, sdt);

    // Components walk from a list taken now: objects made during the walk join next frame, and
    // any destroyed outright during it are skipped.
    collectComponents();
    destroyedInFrame_.clear();
    Component::watchDestroyed(&destroyedInFrame_);
    // Compares addresses only and must come first in each test, since c may already be freed.
    auto gone = [this](const Component* c) {
        return !destroyedInFrame_.empty() &&
               std::find(destroyedInFrame_.begin(), destroyedInFrame_.end(), c) != destroyedInFrame_.end();
    };
    for (Component* c : frameComponents_) {
        // A component not yet enabled keeps its start for a later frame; one enabled during the
        // walks below is skipped by them until it has started.
        if (gone(c) || !c->enableNotified() || c->started()) continue;
        c->markStarted();
        c->start();
    }
    for (Component* c : frameComponents_)
        if (!gone(c) && c->enableNotified() && c->started()) c->update(sdt);
    Routines::stepUpdate();
    for (Component* c : frameComponents_)
        if (!gone(c) && c->enableNotified() && c->started()) c->lateUpdate(sdt);
    Gui::beginPass();
    for (Component* c : frameComponents_)
        if (!gone(c) && c->enableNotified() && c->started()) c->onGUI();
    Gui::endPass();
    runHooks(late_, sdt);
    Routines::stepEndOfFrame();
    Component::watchDestroyed(nullptr);
    destroyedInFrame_.clear();
    frameComponents_.clear();

    scene_->flushDestroyed(Time::time());
    kept_->flushDestroyed(Time::time());
    inFrame_ = false;
}

GameObject* Engine::findQuiet(std::string_view path) const {
    if (GameObject* g = scene_->findQuiet(path)) return g;
    return kept_->findQuiet(path);
}

GameObject* Engine::find(std::string_view path) const {
    GameObject* g = findQuiet(path);
    if (!g) Log::error("Object not found: " + std::string(path));
    return g;
}

GameObject* Engine::findGlobal(std::string_view name) const {
    if (GameObject* g = scene_->findGlobal(name)) return g;
    return kept_->findGlobal(name);
}

int Engine::addEarlyHook(Hook hook) {
    // One counter numbers both lists from 1, so an id alone is enough for removeHook.
    early_.push_back({++nextHookId_, std::move(hook)});
    return nextHookId_;
}

int Engine::addLateHook(Hook hook) {
    late_.push_back({++nextHookId_, std::move(hook)});
    return nextHookId_;
}

bool Engine::removeHook(int id) {
    for (auto* list : {&early_, &late_}) {
        for (auto& h : *list) {
            if (h.id == id && h.fn) {
                h.fn = nullptr;  // dropped after the current pass, never called again
                return true;
            }
        }
    }
    return false;
}

}  // namespace engine
