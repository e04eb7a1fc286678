// The frame loop: the active scene, the objects kept across scene loads, and one frame's steps.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace engine {

class Engine {
  public:
    using Hook = std::function<void(float dt)>;

    // Starts the frame clock from zero and becomes the current engine.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code reaches (the last one made that still lives), or nullptr.
    static Engine* current();

    Scene& activeScene() { return *scene_; }
    // Where objects kept across scene loads live.
    Scene& keptScene() { return *kept_; }

    // Keeps a root object (and everything under it) alive across scene loads; it goes on running
    // undisturbed. False, with an error line, for an object that is not a root of the active scene.
    bool dontDestroyOnLoad(GameObject* root);

    // Loads a scene at the start of the next frame, as the game does ("Setup_Main").
    void loadScene(std::string name);
    // Loads a scene now, between frames (tests and start-up); refused during a frame, since the
    // objects running the frame must not be destroyed under them. A scene that fails to load is
    // reported in one error line and the previous scene stays.
    bool loadSceneNow(const std::string& name);
    // Puts a scene built in code in place of the active one, as a load does.
    void setScene(std::unique_ptr<Scene> scene);
    const std::string& lastLoadError() const { return lastLoadError_; }

    // One frame of `dt` real seconds: clock, pending scene load, main-thread work, early hooks,
    // start, update, routines, late update, late hooks, end-of-frame routines, destructions.
    void step(float dt);
    bool inFrame() const { return inFrame_; }

    // Exact path in the active scene, then among the kept objects; a miss logs the whole path.
    GameObject* find(std::string_view path) const;
    GameObject* findQuiet(std::string_view path) const;
    // By name anywhere, inactive objects included: the active scene first, then the kept objects.
    GameObject* findGlobal(std::string_view name) const;

    // Frame hooks for the engine's own systems: input dispatch runs early (before start and
    // update), animation sampling and drawing late (after late update). Called in the order
    // added with the frame's scaled delta; a hook may be removed at any time, also from inside one.
    int addEarlyHook(Hook hook);
    int addLateHook(Hook hook);
    bool removeHook(int id);

  private:
    struct HookEntry {
        int id;
        Hook fn;
    };
    bool performLoad(const std::string& name);
    void runHooks(std::vector<HookEntry>& hooks, float dt);
    void collectComponents();

    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> kept_;
    std::optional<std::string> pendingLoad_;
    std::string lastLoadError_;
    std::vector<HookEntry> early_;
    std::vector<HookEntry> late_;
    int nextHookId_ = 0;
    bool inFrame_ = false;
    std::vector<Component*> frameComponents_;
    std::vector<const Component*> destroyedInFrame_;
    Engine* previous_ = nullptr;
};

}  // namespace engine
