// Benchmarks of the presentation layer: a frame of playing clips, and touch dispatch over a full interface.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchClips.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace {

// One frame step of 300 tiles with an animation component each, 50 of them playing.
void BM_FrameWith50PlayingClips(benchmark::State& state) {
    engine::Scene scene;
    auto* letters = scene.createRoot("Letters");
    std::vector<engine::Animation*> anims;
    // Each tile has a sprite, a child with text and an animation, so the idle tiles are built just
    // like the playing ones.
    for (int i = 0; i < 300; ++i) {
        auto* tile = letters->createChild("char" + std::to_string(i));
        tile->addComponent<engine::SpriteRenderer>();
        tile->createChild("Char")->addComponent<engine::Text>()->text = "A";
        auto* anim = tile->addComponent<engine::Animation>();
        // The argument takes seven values from 0 to 0.18. Playing tiles are six apart, so they
        // still pass through all seven.
        anim->addClip(bench::tileClip(0.03f * (i % 7)), "FindBurst");
        // Indices 0, 6, 12 and so on up to 294 start playing, which makes 50 of the 300.
        if (i % 6 == 0 && anims.size() < 300) anim->play("FindBurst");
        anims.push_back(anim);
    }
    // Counted before the timed loop, so the counter reports how many clips were started.
    int playing = 0;
    for (auto* a : anims) playing += a->isPlaying() ? 1 : 0;
    // One iteration is one frame: all 300 components are updated, including the 250 idle ones.
    // Calling them directly leaves the rest of the engine's step out of the result.
    for (auto _ : state) {
        for (auto* a : anims) a->update(1.0f / 60);
    }
    state.counters["playing"] = playing;
    state.SetLabel("ns per frame step");
}
BENCHMARK(BM_FrameWith50PlayingClips)->Unit(benchmark::kMicrosecond);

// Dispatch of one finger moving over an interface of 300 buttons in 30 panes.
void BM_TouchDispatchOver300Buttons(benchmark::State& state) {
    engine::Screen::set(1080, 2340, 420);
    engine::Scene scene;
    auto* canvas = scene.createRoot("Canvas");
    canvas->addComponent<engine::Canvas>();
    for (int p = 0; p < 30; ++p) {
        auto* pane = canvas->createChild("Pane" + std::to_string(p));
        // Anchors at opposite corners with no extra size stretch every pane over the whole canvas,
        // so all 30 lie on top of each other.
        pane->rect().anchorMin = {0, 0};
        pane->rect().anchorMax = {1, 1};
        pane->rect().sizeDelta = {0, 0};
        for (int b = 0; b < 10; ++b) {
            auto* go = pane->createChild("Button" + std::to_string(b));
            // Columns run from -200 to 160 in steps of 40 and rows from -300 to 280 in steps of
            // 20, so no two buttons share a position.
            go->rect().anchoredPosition = {static_cast<float>(b * 40 - 200),
                                           static_cast<float>(p * 20 - 300)};
            go->addComponent<engine::Image>();
            go->addComponent<engine::Button>();
        }
    }
    engine::Input::reset();
    engine::Input::beginFrame();
    // The finger goes down in the middle of the 1080 x 2340 screen and is dispatched once before
    // timing, so the moves in the loop, with the same id 1, continue a touch already begun.
    engine::Input::injectTouch(1, {540, 1170}, engine::TouchPhase::Began);
    engine::InputSystem::dispatch(scene);
    float x = 540;
    for (auto _ : state) {
        engine::Input::beginFrame();
        // The finger moves one pixel per frame up to 601, then jumps back to 500, so the ray
        // crosses changing positions instead of repeating one.
        x = x > 600 ? 500 : x + 1;
        engine::Input::injectTouch(1, {x, 1170}, engine::TouchPhase::Moved);
        engine::InputSystem::dispatch(scene);
        // This extra raycast comes on top of the dispatch, so the reported time covers both.
        benchmark::DoNotOptimize(engine::InputSystem::raycast(scene, {x, 1170}));
    }
    // The touch is never ended, so input and dispatcher are reset to keep a held finger out of
    // later benchmarks.
    engine::Input::reset();
    engine::InputSystem::reset();
    engine::Screen::reset();
}
BENCHMARK(BM_TouchDispatchOver300Buttons)->Unit(benchmark::kMicrosecond);

}  // namespace
