// Benchmarks of the resource store: sprite lookup by atlas and name, as screens do when they draw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"

static void BM_AtlasSpriteLookup(benchmark::State& state) {
    std::vector<engine::Sprite> sprites;
    for (int i = 0; i < 400; ++i)
        sprites.push_back(
            {"Avatar" + std::to_string(4000 + i), "", "", {0, 0, 64, 64}, {0.64f, 0.64f}, {0.5f, 0.5f}});
    engine::Resources::registerAtlas(
        std::make_shared<engine::SpriteAtlas>("Atlases/AvatarAtlas", "avatars.png", std::move(sprites)));
    const std::string atlas = "Atlases/AvatarAtlas";
    const std::string name = "Avatar4321";
    for (auto _ : state) benchmark::DoNotOptimize(engine::Resources::sprite(atlas, name));
    engine::Resources::clear();
}
BENCHMARK(BM_AtlasSpriteLookup);
