// Registration of the presentation components by the names scene files use.
#include "platform/Presentation.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Particles.h"
#include "platform/UiLayout.h"
#include "platform/VerticalLayout.h"
#include "platform/Widgets.h"

namespace engine {
namespace {

// Registers the presentation component types and ties input to the frame. Each type goes into the
// registry under the string its own `typeName` returns, so names are kept in the components and
// not repeated here. Installing does this registration first, then adds one hook that dispatches
// input to the active scene and another that begins a new input frame.
template <class T>
void add() {
    // `typeName` is a member function, so a temporary object is built to ask it; each type listed
    // below must be default-constructible.
    ComponentRegistry::add<T>(T().typeName());
}

}  // namespace

void registerPresentationComponents() {
    add<Canvas>();
    add<CanvasGroup>();
    add<RectMask2D>();
    add<Image>();
    add<SpriteRenderer>();
    add<SpriteMask>();
    add<Text>();
    add<Button>();
    add<Toggle>();
    add<ToggleGroup>();
    add<Slider>();
    add<ScrollView>();
    add<TextInput>();
    add<GridLayout>();
    add<VerticalLayout>();
    add<Animation>();
    add<Animator>();
    add<ParticleSystem>();
    add<AudioSource>();
    add<AudioListener>();
    add<Camera>();
    add<CircleCollider2D>();
    add<BoxCollider2D>();
}

}  // namespace engine

namespace engine {

void installPresentationSystems(Engine& engine) {
    registerPresentationComponents();
    // The engine is captured by reference and must outlive the hook. Its active scene is looked up
    // on each run, so a scene change is followed.
    engine.addEarlyHook([&engine](float) { InputSystem::dispatch(engine.activeScene()); });
    engine.addLateHook([](float) { Input::beginFrame(); });
}

}  // namespace engine
