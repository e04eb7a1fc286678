// The reward chest's frames: frame names by number, skin changes, and one sprite change per frame.
#include "ui/ChestController.h"

#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

// Turns animation frame numbers into sprites of the current skin's chest atlas. Animation events
// and newly loaded atlases choose a sprite and raise updateSprite; lateUpdate then writes it to
// the renderer, so several changes within one frame cost a single write.
std::optional<std::string> ChestController::frameName(int32_t frame) {
    if (frame >= 0 && frame <= 9) return "ChestJump" + std::to_string(frame);
    // Frame 15 becomes "ChestOpen5", while 10 falls between the ranges and has no name.
    if (frame >= 11 && frame <= 19) return "ChestOpen" + std::to_string(frame - 10);
    if (frame >= 20 && frame <= 29) return "ChestClose" + std::to_string(frame - 20);
    return std::nullopt;
}

void ChestController::changeSprite(int32_t frame) {
    if (auto atlas = GameModel::skinChestAtlas) {
        if (auto name = frameName(frame)) {
            currentSpriteName = *name;
            currentSprite = atlas->sprite(*name);
        }
    }
    // Raised even when no atlas or name was found; the previous sprite is then written again.
    updateSprite = true;
}

void ChestController::updateSkin(int32_t) {
    auto atlas = GameModel::skinChestAtlas;
    if (!atlas) return;
    // A new skin starts from this frame until the next animation event picks another.
    currentSpriteName = "ChestJump1";
    currentSprite = atlas->sprite(currentSpriteName);
    updateSprite = true;
}

void ChestController::onAnimationEvent(const engine::AnimationEvent& event) {
    if (event.functionName == "changeSprite") changeSprite(event.intParameter);
}

void ChestController::onEnable() {
    GameModel::GMSkinChestAtlasLoaded.subscribe(this, [this](int32_t skin) { updateSkin(skin); });
}

void ChestController::lateUpdate(float) {
    if (!updateSprite) return;
    // Lowered before the renderer is looked up, so without a renderer the request is dropped, not
    // retried.
    updateSprite = false;
    engine::GameObject* target = sr ? sr : gameObject();
    auto* renderer = target ? target->getComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer) return;
    // An empty name goes with a missing sprite, so the renderer does not name a frame it lacks.
    renderer->sprite = currentSprite ? currentSpriteName : std::string();
    renderer->spriteAsset = currentSprite;
}

bool ChestController::readFields(engine::ComponentFields& fields) {
    return fields.ref("sr", &sr);
}

void ChestController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    sr = remap(sr);
}
