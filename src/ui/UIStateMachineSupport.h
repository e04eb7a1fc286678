// Small lookups the interface controller's files share: child labels, images and animators by path.
#pragma once

#include <string>
#include <string_view>

#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"

namespace uisupport {

// The object at `path` under `root` (the root itself for an empty path), without a log line.
inline engine::GameObject* childAt(engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    return path.empty() ? root : root->findQuiet(path);
}

inline engine::Text* textAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* go = childAt(root, path);
    return go ? go->getComponent<engine::Text>() : nullptr;
}

inline engine::Image* imageAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* go = childAt(root, path);
    return go ? go->getComponent<engine::Image>() : nullptr;
}

inline void setTextAt(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (engine::Text* t = textAt(root, path)) t->text = text;
}

inline void setActiveAt(engine::GameObject* root, std::string_view path, bool active) {
    if (engine::GameObject* go = childAt(root, path)) go->setActive(active);
}

inline engine::Animator* animatorOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::Animator>() : nullptr;
}

}  // namespace uisupport
