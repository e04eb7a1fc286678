// The profile pane's avatar grid: every avatar of the list, the special ones locked until earned.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace engine {
class GameObject;
}
class IdentityController;

class PopulateAvatars : public engine::Behaviour<PopulateAvatars> {
  public:
    // The first special avatar; Prefs::dpAvR of them, from this one on, have been earned.
    static constexpr int32_t kFirstSpecialAvatar = 4201;

    const char* typeName() const override { return "PopulateAvatars"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void start() override;
    // An avatar earned since the grid was built opens when the pane is shown again.
    void onEnable() override;

    // The scene template of one grid item (children "Avatar" with a button, and "Selection").
    std::string avatarTemplate = "AvatarItem";
    // The object carrying the profile pane's IdentityController.
    engine::GameObject* controller = nullptr;

    // Builds the grid anew from the avatar list.
    void populate();
    // Prefs::dpAvR when the grid was last built; -1 before.
    int32_t builtForEarned = -1;

  private:
    IdentityController* identity() const;
};
