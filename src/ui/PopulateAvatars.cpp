// The profile pane's avatar grid.
#include "ui/PopulateAvatars.h"

#include <cstdio>

#include "content/AvatarDB.h"
#include "model/GameModel.h"
#include "online/IdentityController.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "storage/Prefs.h"

// Fills the object it sits on with one item per avatar in the avatar list, choosing for each
// between an open and a locked look. start builds the grid once; onEnable builds it again when the
// earned count in the preferences differs from builtForEarned, the count used last time. A click
// on an open avatar goes to the IdentityController found through the controller reference.
bool PopulateAvatars::readFields(engine::ComponentFields& f) {
    f.get("avatarTemplate", avatarTemplate);
    f.ref("controller", &controller);
    return f.ok();
}

void PopulateAvatars::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    controller = remap(controller);
}

IdentityController* PopulateAvatars::identity() const {
    return controller ? controller->getComponent<IdentityController>() : nullptr;
}

void PopulateAvatars::start() {
    populate();
}

void PopulateAvatars::onEnable() {
    // The first enable comes before start, which builds the grid.
    if (builtForEarned < 0) return;
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && p->dpAvR != builtForEarned) populate();
}

void PopulateAvatars::populate() {
    engine::GameObject* grid = gameObject();
    engine::Engine* eng = engine::Engine::current();
    if (!grid || !eng) return;
    // The old items are switched off as well as destroyed, so they do not show beside the new ones
    // while their removal is pending.
    for (const auto& child : grid->children()) {
        child->setActive(false);
        child->destroy();
    }
    const Prefs* p = GameModel::gamePrefs.get();
    builtForEarned = p ? p->dpAvR : 0;
    const AvatarDB* db = GameModel::theAvatarDB.get();
    if (!db) return;
    for (const AvatarElement& a : db->avatars) {
        char digits[16];
        // The id padded to four digits names both the item and its sprite: 7 gives "0007" when
        // open and "0007D" when locked.
        std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(a.id));
        engine::GameObject* item = eng->activeScene().instantiate(avatarTemplate, grid);
        if (!item) {
            engine::Log::error("Avatar grid: no template \"" + avatarTemplate + "\"");
            return;
        }
        item->setName(std::string("Avatar") + digits);
        // With two earned, 4201 and 4202 are open and 4203 is locked. Ordinary ids below 4201 pass
        // whatever the count.
        const bool open = a.id < kFirstSpecialAvatar + builtForEarned;
        if (engine::GameObject* pic = item->findQuiet("Avatar")) {
            const std::string sprite = open ? std::string(digits) : std::string(digits) + "D";
            if (auto* img = pic->getComponent<engine::Image>()) {
                img->spriteAsset = GameModel::getAvatarSprite(sprite);
                img->sprite = img->spriteAsset ? sprite : "";
            }
            if (auto* button = pic->getComponent<engine::Button>()) {
                button->interactable = open;
                if (open)
                    button->onClick.addListener([this, id = a.id] {
                        if (IdentityController* ic = identity()) ic->setAvatar(id);
                    });
            }
        }
        if (engine::GameObject* sel = item->findQuiet("Selection"))
            if (auto* img = sel->getComponent<engine::Image>())
                img->color = p && p->avatar == a.id ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
    }
}
