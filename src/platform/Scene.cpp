// A loaded scene.
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Log.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Last root first, so objects made later go before those they may refer to.
    while (!roots_.empty()) roots_.pop_back();
}

GameObject* Scene::addRoot(std::unique_ptr<GameObject> root) {
    GameObject* raw = root.get();
    raw->setSceneRoot(this);
    roots_.push_back(std::move(root));
    if (raw->activeSelf()) {
        // Re-run activation now that the object is live in a scene.
        raw->setActive(false);
        raw->setSceneRoot(nullptr);
        raw->setSceneRoot(this);
        raw->setActive(true);
    }
    return raw;
}

GameObject* Scene::createRoot(std::string name) { return addRoot(std::make_unique<GameObject>(std::move(name))); }

std::unique_ptr<GameObject> Scene::detachRoot(GameObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [root](auto& p) { return p.get() == root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    owned->setSceneRoot(nullptr);
    return owned;
}

GameObject* Scene::findQuiet(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* g = r->findQuiet(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

GameObject* Scene::find(std::string_view path) const {
    GameObject* g = findQuiet(path);
    if (!g) Log::error("Object not found: " + std::string(path));
    return g;
}

GameObject* Scene::findGlobal(std::string_view name) const {
    for (auto& r : roots_) {
        if (r->name() == name) return r.get();
        if (GameObject* g = r->findRecursive(name)) return g;
    }
    return nullptr;
}

void Scene::scheduleDestroy(GameObject* go, float delay) { pendingDestroy_.push_back({go, now_ + std::max(0.0f, delay)}); }

void Scene::flushDestroyed(float scaledTime) {
    now_ = scaledTime;
    std::vector<PendingDestroy> due;
    auto keep = std::stable_partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                                      [&](const PendingDestroy& p) { return p.dueAt > now_; });
    due.assign(keep, pendingDestroy_.end());
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    for (auto& d : due) {
        // An object may already be gone with an ancestor destroyed in the same flush.
        GameObject* go = d.object;
        bool alive = false;
        std::vector<GameObject*> stack;
        for (auto& r : roots_) stack.push_back(r.get());
        while (!stack.empty() && !alive) {
            GameObject* g = stack.back();
            stack.pop_back();
            if (g == go) alive = true;
            for (auto& ch : g->children()) stack.push_back(ch.get());
        }
        if (!alive) continue;
        if (go->activeSelf()) go->setActive(false);
        if (GameObject* p = go->parent()) {
            p->detachChild(go);
        } else {
            detachRoot(go);
        }
    }
}

}  // namespace engine
