// The one-off clips the mosaic builds at run time: curves from (time, value) keys, played at once.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/Animation.h"
#include "platform/GameObject.h"

namespace mosaic {

inline engine::AnimationCurve keys(std::initializer_list<std::pair<float, float>> list) {
    std::vector<engine::Keyframe> k;
    for (const auto& [t, v] : list) k.push_back({t, v, 0, 0});
    return engine::AnimationCurve(std::move(k));
}

// Plays `clip` on the object at once (nothing while it is hidden), adding an Animation when it has none.
inline void playOn(engine::GameObject* go, engine::AnimationClip clip) {
    if (!go || !go->activeInHierarchy()) return;
    auto* anim = go->getComponent<engine::Animation>();
    if (!anim) {
        anim = go->addComponent<engine::Animation>();
        anim->playAutomatically = false;
    }
    const std::string name = clip.name;
    anim->addClip(std::move(clip), name);
    anim->play(name);
}

}  // namespace mosaic
