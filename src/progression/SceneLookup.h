// Finding the controllers the neighbouring screens talk to: a scene-file reference first, else the
// main scene's object of that name.
#pragma once

#include <string_view>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace neighbours {

// The component T on `named`, else on the scene object `fallback`; null when neither carries one.
template <class T>
T* componentOn(engine::GameObject* named, std::string_view fallback) {
    if (named) return named->getComponent<T>();
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findQuiet(fallback) : nullptr;
    return go ? go->getComponent<T>() : nullptr;
}

// The main scene's interface lives on "GameSetup".
constexpr std::string_view kInterfaceObject = "GameSetup";

// The main camera shows 11 world units across the 768-unit interface canvas: the panes' offsets
// given in world units are this many canvas units each.
constexpr float kCanvasUnitsPerWorldUnit = 768.0f / 11.0f;

}  // namespace neighbours
