// A loaded scene: its root objects, its templates, and deferred destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

class Scene {
  public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Takes ownership of a root object; its active components wake and enable.
    GameObject* addRoot(std::unique_ptr<GameObject> root);
    GameObject* createRoot(std::string name);
    std::unique_ptr<GameObject> detachRoot(GameObject* root);
    // Takes a root over as it is, without running activation again: for moving a live object
    // (with its routines and listeners) from one scene to another.
    GameObject* adoptRoot(std::unique_ptr<GameObject> root);

    // Exact path from a root ("Canvas/LeaderboardPane/..."); a miss logs the whole path.
    GameObject* find(std::string_view path) const;
    GameObject* findQuiet(std::string_view path) const;
    // The first object of that name anywhere in the scene, inactive ones included.
    GameObject* findGlobal(std::string_view name) const;

    // Named templates: detached object trees that never run; instances are deep copies.
    void addTemplate(std::string name, std::unique_ptr<GameObject> tree);
    const GameObject* findTemplate(std::string_view name) const;
    // A deep copy of a template under `parent` (nullptr: a new root), awake and enabled when its
    // place is active; nullptr and an error line for an unknown name.
    GameObject* instantiate(std::string_view templateName, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);

    // Destroys at the end of the current frame (delay 0) or once `delay` seconds of scaled time pass.
    void scheduleDestroy(GameObject* go, float delay);
    // Applies due destructions; the frame loop calls it after updates.
    void flushDestroyed(double scaledTime);
    void setTime(double scaledTime) { now_ = scaledTime; }
    size_t pendingDestroyCount() const { return pendingDestroy_.size(); }

    // Disables every object, then destroys them, last root first (a scene being unloaded).
    void unload();

  private:
    struct PendingDestroy {
        GameObject* object;
        uint64_t serial;
        double dueAt;
    };
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::pair<std::string, std::unique_ptr<GameObject>>> templates_;
    std::vector<PendingDestroy> pendingDestroy_;
    double now_ = 0;
};

}  // namespace engine
