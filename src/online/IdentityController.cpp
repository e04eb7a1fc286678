// The profile pane's avatar choice.
#include "online/IdentityController.h"

#include <cstdlib>
#include <string>

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

namespace {
// Grid children are "Avatar" + id.
constexpr size_t kAvatarPrefix = 6;

void playButtonSound() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findQuiet("ButtonSFX") : nullptr;
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}
}  // namespace

bool IdentityController::readFields(engine::ComponentFields& f) {
    return f.ref("avatarGrid", &avatarGrid);
}

void IdentityController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    avatarGrid = remap(avatarGrid);
}

void IdentityController::endNameEdit() {
    editingName = false;
}

void IdentityController::setAvatar(int32_t id) {
    if (editingName) endNameEdit();
    playButtonSound();
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || id == p->avatar) return;
    if (avatarGrid) {
        for (const auto& child : avatarGrid->children()) {
            const std::string& name = child->name();
            if (name.size() <= kAvatarPrefix) continue;
            const int32_t childId = std::atoi(name.c_str() + kAvatarPrefix);
            engine::GameObject* sel = child->findQuiet("Selection");
            auto* img = sel ? sel->getComponent<engine::Image>() : nullptr;
            if (img) img->color = childId == id ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
        }
    }
    p->avatar = static_cast<int16_t>(id);
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}
