// The profile pane's identity: the chosen avatar and the nickname edit.
#pragma once

#include <cstdint>

#include "platform/Component.h"

namespace engine {
class GameObject;
}

class IdentityController : public engine::Behaviour<IdentityController> {
  public:
    const char* typeName() const override { return "IdentityController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    // Picks avatar `id`: ends a nickname edit, marks the grid child "Avatar" + id selected and
    // stores and saves it when it changed.
    virtual void setAvatar(int32_t id);
    // Ends a nickname edit in progress as the Change button would.
    virtual void endNameEdit();

    // The avatar grid whose children are named "Avatar" + id.
    engine::GameObject* avatarGrid = nullptr;
    bool editingName = false;
};
