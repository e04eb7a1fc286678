// A loaded scene.
#include "platform/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Log.h"

namespace engine {
namespace {

// Frame times add up float deltas; a destroy due at 0.5 s must not slip a frame over a rounding error.
constexpr double kTimeSlack = 1e-6;

}  // namespace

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

GameObject* Scene::createRoot(std::string name) {
    return addRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject* Scene::adoptRoot(std::unique_ptr<GameObject> root) {
    GameObject* raw = root.get();
    raw->setSceneRoot(this);
    roots_.push_back(std::move(root));
    return raw;
}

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

void Scene::addTemplate(std::string name, std::unique_ptr<GameObject> tree) {
    for (auto& t : templates_) {
        if (t.first == name) {
            t.second = std::move(tree);
            return;
        }
    }
    templates_.emplace_back(std::move(name), std::move(tree));
}

const GameObject* Scene::findTemplate(std::string_view name) const {
    for (auto& t : templates_)
        if (t.first == name) return t.second.get();
    return nullptr;
}

GameObject* Scene::instantiate(std::string_view templateName, GameObject* parent) {
    const GameObject* t = findTemplate(templateName);
    if (!t) {
        Log::error("Template not found in scene " + name_ + ": " + std::string(templateName));
        return nullptr;
    }
    return instantiate(*t, parent);
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
    auto copy = original.clone();
    return parent ? parent->addChild(std::move(copy)) : addRoot(std::move(copy));
}

void Scene::scheduleDestroy(GameObject* go, float delay) {
    pendingDestroy_.push_back({go, go->serial(), now_ + std::max(0.0f, delay)});
}

void Scene::flushDestroyed(double scaledTime) {
    now_ = scaledTime;
    std::unordered_map<GameObject*, uint64_t> due;
    auto keep = std::stable_partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                                      [&](const PendingDestroy& p) { return p.dueAt > now_ + kTimeSlack; });
    for (auto it = keep; it != pendingDestroy_.end(); ++it) due.emplace(it->object, it->serial);
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    if (due.empty()) return;

    // Only objects still in this scene are touched: a pointer is matched by its serial too,
    // since an object destroyed with an ancestor may have left its address to a new one.
    std::vector<GameObject*> victims;
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        auto hit = due.find(g);
        if (hit != due.end() && hit->second == g->serial()) {
            victims.push_back(g);  // its subtree goes with it
            continue;
        }
        for (size_t i = g->childCount(); i-- > 0;) stack.push_back(g->child(i));
    }
    for (GameObject* go : victims) {
        // Disabling may run game code; it cannot destroy at once, so `go` stays valid.
        if (go->activeSelf()) go->setActive(false);
        if (GameObject* p = go->parent()) {
            p->detachChild(go);
        } else {
            detachRoot(go);
        }
    }
}

void Scene::unload() {
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if ((*it)->activeSelf()) (*it)->setActive(false);
    pendingDestroy_.clear();
    while (!roots_.empty()) roots_.pop_back();
}

}  // namespace engine
