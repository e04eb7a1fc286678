// The reward chest's frames (jumping, opening, closing) from the current skin's chest atlas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/Resources.h"

namespace engine {
class GameObject;
}

class ChestController : public engine::Behaviour<ChestController>, public engine::AnimationEventReceiver {
  public:
    const char* typeName() const override { return "ChestController"; }

    // The object whose sprite renderer shows the chest; the controller's own object when unset.
    engine::GameObject* sr = nullptr;
    std::shared_ptr<const engine::Sprite> currentSprite;
    std::string currentSpriteName;
    bool updateSprite = false;

    // The atlas frame for a frame number of the chest animation: 0-9 jumping, 11-19 opening,
    // 20-29 closing; nothing for any other number (no such frame is drawn).
    static std::optional<std::string> frameName(int32_t frame);

    // Called by the chest animation's events.
    void changeSprite(int32_t frame);
    // A skin's chest atlas arrived.
    void updateSkin(int32_t skin);

    void onAnimationEvent(const engine::AnimationEvent& event) override;
    void onEnable() override;
    void lateUpdate(float dt) override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
};
