// Benchmarks of the engine layer: main-thread queue and one frame step of a full-sized scene.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchClips.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/MainThread.h"
#include "platform/Routine.h"

static void BM_MainThreadPostDrain(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) engine::MainThread::post([] {});
        benchmark::DoNotOptimize(engine::MainThread::drain());
    }
}
BENCHMARK(BM_MainThreadPostDrain);

namespace {

// Stand-ins for a board view's parts: one moves each frame, one counts, one only holds data.
struct Mover : engine::Behaviour<Mover> {
    const char* typeName() const override { return "Mover"; }
    void update(float dt) override { gameObject()->transform().localRotationZ += 30 * dt; }
};
struct Counter : engine::Behaviour<Counter> {
    int frames = 0;
    const char* typeName() const override { return "Counter"; }
    void update(float) override { ++frames; }
    void lateUpdate(float) override { benchmark::DoNotOptimize(frames); }
};
struct Holder : engine::Behaviour<Holder> {
    int value = 0;
    const char* typeName() const override { return "Holder"; }
};

// The shapes of the game's routines: a timed loop and a per-frame loop.
engine::Routine timedLoop(engine::GameObject* go, double seconds) {
    const engine::Wait step(seconds);
    for (;;) {
        co_await step;
        go->transform().localScale.x += 0.01f;
    }
}
engine::Routine frameLoop(engine::GameObject* go) {
    for (;;) {
        co_await engine::nextFrame();
        go->transform().localPosition.y += 0.01f;
    }
}

}  // namespace

// One frame of a scene with 2,000 objects (three components each), 200 running routines and 50 playing clips.
static void BM_FrameStep(benchmark::State& state) {
    engine::Engine eng;
    int made = 0;
    for (int r = 0; r < 20; ++r) {
        auto* row = eng.activeScene().createRoot("Row" + std::to_string(r));
        for (int i = 0; i < 100; ++i) {
            engine::GameObject* go = i == 0 ? row : row->createChild("Cell" + std::to_string(i));
            auto* mover = go->addComponent<Mover>();
            go->addComponent<Counter>();
            go->addComponent<Holder>();
            if (made % 10 == 0) {
                if ((made / 10) % 2 == 0) {
                    mover->startRoutine(timedLoop(go, 0.1 + (made % 7) * 0.05));
                } else {
                    mover->startRoutine(frameLoop(go));
                }
            }
            ++made;
        }
    }
    // 50 playing clips on every 40th object, each with a label child for its fade curve.
    int clips = 0;
    for (auto& row : eng.activeScene().roots()) {
        for (size_t i = 0; i < row->childCount() && clips < 50; i += 2) {
            engine::GameObject* go = row->child(i);
            go->createChild("Char")->addComponent<engine::Text>()->text = "A";
            auto* anim = go->addComponent<engine::Animation>();
            anim->addClip(bench::tileClip(0.03f * (clips % 7)), "FindBurst");
            anim->play("FindBurst");
            ++clips;
            if (clips % 3 == 0) break;
        }
    }

    eng.step(1.0f / 60.0f);  // first frame: every start
    for (auto _ : state) eng.step(1.0f / 60.0f);
    state.counters["objects"] = made;
    state.counters["clips"] = clips;
    state.counters["routines"] = static_cast<double>(engine::Routines::count());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMillisecond);
