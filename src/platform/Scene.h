// A loaded scene: its root objects, the objects kept across scene loads, and deferred destruction.
#pragma once

#include <memory>
#include <string>
#include <string_view>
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

    // Exact path from a root ("Canvas/LeaderboardPane/..."); a miss logs the whole path.
    GameObject* find(std::string_view path) const;
    GameObject* findQuiet(std::string_view path) const;
    // The first object of that name anywhere in the scene, inactive ones included.
    GameObject* findGlobal(std::string_view name) const;

    // Destroys at the end of the current frame (delay 0) or once `delay` seconds of scaled time pass.
    void scheduleDestroy(GameObject* go, float delay);
    // Applies due destructions; the frame loop calls it after updates.
    void flushDestroyed(float scaledTime);
    void setTime(float scaledTime) { now_ = scaledTime; }

private:
    struct PendingDestroy {
        GameObject* object;
        float dueAt;
    };
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<PendingDestroy> pendingDestroy_;
    float now_ = 0;
};

}  // namespace engine
