// Registration of the presentation components (widgets, animation, effects, camera, colliders) by scene-file
// name.
#pragma once

namespace engine {

class Engine;

// Adds every presentation component type to the ComponentRegistry; safe to call more than once.
void registerPresentationComponents();

// Registers the components and plugs input into the frame: touch dispatch before the components'
// updates, and the roll-over of this frame's touches and keys after them, so that input injected
// between two frames is what the next frame sees.
void installPresentationSystems(Engine& engine);

}  // namespace engine
