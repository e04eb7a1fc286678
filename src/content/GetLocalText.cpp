// Localised label: text lookup in the player's interface language and the rect that follows the text.
#include "content/GetLocalText.h"

#include "content/GameTextDB.h"
#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

// Keeps a label showing the text of its code in the player's language. Field values come from the
// scene data, enabling the component fills the label, and each later update repeats that only
// while the shared language-switch flag is set. Preferences and text table are looked up afresh at
// each refresh, so either may still be absent.
bool GetLocalText::readFields(engine::ComponentFields& f) {
    return f.get("code", code) && f.get("type", type) && f.get("forceCaps", forceCaps) &&
           f.get("maxWidth", maxWidth) && f.get("maxHeight", maxHeight);
}

void GetLocalText::onEnable() {
    updateText();
}

void GetLocalText::update(float) {
    if (GameModel::updateTextLoc) updateText();
}

void GetLocalText::updateText() {
    const int32_t lang = GameModel::gamePrefs ? GameModel::gamePrefs->iLoc : 0;
    const std::string text = GameModel::theGameTextDB
                                 ? GameModel::theGameTextDB->getLocText(code, lang, forceCaps)
                                 : std::string(GameTextDB::kMissingText);
    engine::GameObject* go = gameObject();
    if (!go) return;
    // The last refresh left the rect at the size of the old text, so it is set back to the maximum
    // before new text is measured.
    if (type == 1) go->rect().sizeDelta = {static_cast<float>(maxWidth), static_cast<float>(maxHeight)};
    auto* label = go->getComponent<engine::Text>();
    if (!label) return;
    label->text = text;
    if (type == 1) {
        // Rendered text of 100 by 20 gives a rect of 101 by 24.
        const engine::Vec2 rendered = label->renderedSize();
        go->rect().sizeDelta = {rendered.x + 1, rendered.y + 4};
    }
}

void registerContentComponents() {
    engine::ComponentRegistry::add<GetLocalText>("GetLocalText");
}
