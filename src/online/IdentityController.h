// The profile pane: the nickname editor with its Change/Accept button, and the avatar grid.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class GameObject;
}  // namespace engine

class IdentityController : public engine::Behaviour<IdentityController>, public engine::CallReceiver {
  public:
    // Scene bindings: "changeButtonHit", "setNickname", "setAvatar" with the id.
    bool receiveCall(const std::string& method, const std::string& arg) override;
    const char* typeName() const override { return "IdentityController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    // Shows the stored name ("Me" without one), closed; opens the editor itself after 0.1 s when a
    // tutorial step asked for the name.
    void onEnable() override;
    void onDisable() override;
    // Return or keypad Enter accepts the edit.
    void update(float dt) override;

    // The Change/Accept button: opens the editor, or submits the cleaned name.
    void changeButtonHit();
    // The backend's answer to a name change ("" when the call failed).
    void ChangeNameResult(const std::string& reply);
    // The field's keyboard: Done accepts the edit.
    void ProcessDonePressed(engine::KeyboardStatus status);
    // Submits the field's cleaned name when it differs from the stored one, without the local checks.
    void setNickname();
    // Picks avatar `id`: submits a name edit first, marks the grid child "Avatar" + id selected and
    // stores and saves it when it changed.
    virtual void setAvatar(int32_t id);
    // The border around the name: as wide as the shown text plus 20.
    void setNicknameBorderSize();

    // The messages of the name-change codes.
    static const char* resultMessage(int64_t code);
    // The cleaned form of a typed name: accents dropped, then everything outside ASCII.
    static std::string cleanName(const std::string& typed);

    // The nickname's text field; its child "ChangeButton" has the button label as its first child.
    engine::GameObject* nicknameField = nullptr;
    engine::GameObject* nicknameBorder = nullptr;
    // The avatar grid whose children are named "Avatar" + id.
    engine::GameObject* avatarContent = nullptr;
    std::string tempName;
    // 0 showing the name, 1 editing it.
    int32_t nameEntryState = 0;

  private:
    engine::TextInput* field() const;
    void setLabel(const char* text);
    void setSizes(float width);
    void closeEditor();
    void showResult(const std::string& message);
    engine::Routine hitChangeButtonAfterDelay();
    void acceptFromKeyboard();
    int keyboardListener_ = -1;
    int64_t keyFrame_ = -1;
};
