// Registration of the presentation components (widgets, animation, effects, camera, colliders) by scene-file
// name.
#pragma once

namespace engine {

// Adds every presentation component type to the ComponentRegistry; safe to call more than once.
void registerPresentationComponents();

}  // namespace engine
