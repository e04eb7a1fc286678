// The pieces the desktop stand-ins build their sheets from (the store's purchase sheet, the sign-in's
// account chooser): drawn over the game in the scene they cover.
#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

namespace engine::sheet {

inline GameObject* child(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject* go = parent->createChild(name);
    go->rect().anchoredPosition = pos;
    go->rect().sizeDelta = size;
    return go;
}

inline Text* label(GameObject* go, const std::string& text, float size, Color color) {
    auto* t = go->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->wrap = true;
    return t;
}

inline Image* fill(GameObject* go, const char* sprite, Color color) {
    auto* img = go->addComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    return img;
}

// Tells the stand-in when its sheet goes with the scene it was shown over (the sheet's answer is then
// a cancel).
class Link : public Behaviour<Link> {
  public:
    const char* typeName() const override { return "SheetLink"; }
    void onDestroy() override {
        if (gone) gone();
    }
    std::function<void()> gone;
};

}  // namespace engine::sheet
