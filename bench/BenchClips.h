// Clips shared by the benchmarks: the shape of a tile's find-burst animation.
#pragma once

#include "platform/Animation.h"

namespace bench {

// A board-sized clip: position, scale and rotation curves like the tile animations, plus a fade.
inline engine::AnimationClip tileClip(float delay) {
    engine::AnimationClip clip("FindBurst");
    clip.wrapMode = engine::WrapMode::Loop;
    const engine::AnimationCurve scale{
        {delay, 1}, {delay + 0.15f, 1.1f}, {delay + 0.3f, 0.8f}, {delay + 0.4f, 1}};
    clip.setCurve("", "localScale.x", scale);
    clip.setCurve("", "localScale.y", scale);
    clip.setCurve(
        "", "localRotation.z",
        engine::AnimationCurve{{delay, 0}, {delay + 0.15f, -15}, {delay + 0.3f, 10}, {delay + 0.4f, 0}});
    clip.setCurve("", "localPosition.x", engine::AnimationCurve{{0, 0}, {0.15f, 1}});
    clip.setCurve("", "localPosition.y", engine::AnimationCurve{{0, 0}, {0.15f, 1}});
    clip.setCurve("Char", "color.a", engine::AnimationCurve{{0, 0}, {0.3f, 1}});
    return clip;
}

}  // namespace bench
