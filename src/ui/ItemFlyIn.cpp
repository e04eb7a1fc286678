// The item fly-in's clip and sound.
#include "ui/ItemFlyIn.h"

#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "progression/SceneLookup.h"

namespace uisupport {

// Builds a one-second animation clip in code and plays it on the given object, so the path can
// depend on the start and target points. The clip drives local position and scale, while the
// random sound is set up first and started last. The delayed destroy matches the clip's length, so
// the object cleans itself up and the caller has nothing to release. A null object is ignored, and
// a missing audio source just makes the flight silent.
void flyItemIn(engine::GameObject* fly, engine::Vec3 from, engine::Vec3 to, float startScale, bool sfxOn) {
    if (!fly) return;
    auto* audio = fly->getComponent<engine::AudioSource>();
    if (audio) {
        audio->setClip(GameModel::rnd.range(0, 2) == 1 ? "SFX/ChestOut" : "SFX/ChestClose");
        audio->setVolume(0.3f);
    }
    const auto line = [](float a, float b) { return engine::AnimationCurve{{0, a}, {1, b}}; };
    const float u = neighbours::kCanvasUnitsPerWorldUnit;
    engine::AnimationClip clip("ItemFlyIn");
    clip.setCurve("", "localPosition.x", line(from.x, to.x + 1.0f * u));
    // Height has a third key: at 0.85 s the icon is half a world unit above the target, and the
    // last 0.15 s drop it to to.y.
    clip.setCurve("", "localPosition.y",
                  engine::AnimationCurve{{0, from.y}, {0.85f, to.y + 0.5f * u}, {1, to.y}});
    clip.setCurve("", "localPosition.z", line(0, 0));
    for (const char* axis : {"localScale.x", "localScale.y", "localScale.z"})
        clip.setCurve("", axis, line(startScale, 0.2f));
    auto* anim = fly->getComponent<engine::Animation>();
    if (!anim) anim = fly->addComponent<engine::Animation>();
    anim->addClip(std::move(clip), "ItemFlyIn");
    anim->play("ItemFlyIn");
    fly->destroy(1.0f);
    if (sfxOn && audio) audio->play();
}

}  // namespace uisupport
