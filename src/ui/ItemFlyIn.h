// The one-second flight of a rewarded item's icon into the gold indicator, shared by the daily calendar
// and the store.
#pragma once

#include "platform/Math.h"

namespace engine {
class GameObject;
}

namespace uisupport {

// Flies `fly` (an instance of a sprite-animator template: image, audio source, animation) from `from`
// to `to` (world points) in one second, overshooting to the right and up before it lands, shrinking
// from `startScale` to 0.2; it chimes "SFX/ChestOut" or "SFX/ChestClose" (drawn 50/50) when effect
// sounds are on, and is destroyed when it lands.
void flyItemIn(engine::GameObject* fly, engine::Vec3 from, engine::Vec3 to, float startScale, bool sfxOn);

}  // namespace uisupport
