#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/resources/resources.hpp"
#include "engine/resources/sprite_pack.hpp"
#include "game/art/art.hpp"
#include "game/art/sprite_paths.hpp"

namespace wumble {
namespace {

// A folder without a pack: every picture is drawn by code.
const std::filesystem::path kNoPack = "/nonexistent/wumble-no-baked-art";

std::filesystem::path Source(const benchmark::State& state) {
    return state.range(0) == 0 ? kNoPack : BakedArtFolder();
}

// What start-up pays at registration: the sources only, nothing drawn or read yet.
void BM_RegisterAllSprites(benchmark::State& state) {
    for (auto _ : state) {
        RegisterAllSprites(1.0f, Source(state));
        engine::Resources::Instance().ClearSprites();
    }
}
BENCHMARK(BM_RegisterAllSprites)->ArgName("baked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Registers every picture from the source the case names, then makes those of `paths`, pixels
// read.
template <class Paths>
void LoadEach(benchmark::State& state, const Paths& paths) {
    auto& resources = engine::Resources::Instance();
    for (auto _ : state) {
        RegisterAllSprites(1.0f, Source(state));
        for (const auto& path : paths) {
            if (const engine::Sprite* sprite = resources.LoadSprite(path)) {
                sprite->bitmap->Restore();  // a baked picture's pixels are read when first drawn
            }
        }
        resources.ClearSprites();
    }
}

// Every picture made: drawn by code (baked:0) or read from the build's pack (baked:1).
void BM_LoadAllSprites(benchmark::State& state) {
    const auto paths = AllSpritePaths();
    LoadEach(state, paths);
}
BENCHMARK(BM_LoadAllSprites)->ArgName("baked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pictures a new player's first frame shows (the main scene, two level-1 creatures).
void BM_FirstFrameSprites(benchmark::State& state) {
    const std::vector<std::string> paths = {
        std::string(sprites::kMainBackground),
        std::string(sprites::kSlot),
        std::string(sprites::kSlotAd),
        std::string(sprites::kAdSlotHint),
        std::string(sprites::kLevelBadge),
        std::string(sprites::kTrashClosed),
        std::string(sprites::kBoxButton),
        std::string(sprites::kBoxButtonFill),
        std::string(sprites::kCoin),
        std::string(sprites::kCash),
        std::string(sprites::kExpBarBack),
        std::string(sprites::kExpBarFill),
        std::string(sprites::kSettings),
        sprites::CreaturePath(1),
        sprites::BoxPath(0),
    };
    LoadEach(state, paths);
}
BENCHMARK(BM_FirstFrameSprites)->ArgName("baked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawCreature(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawCreature(level, 160));
    }
}
BENCHMARK(BM_DrawCreature)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_MainBackground(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawUi("main_background", 1.0f));
    }
}
BENCHMARK(BM_MainBackground)->Unit(benchmark::kMillisecond);

void BM_MainBackgroundBaked(benchmark::State& state) {
    const auto pack = engine::ReadSpritePack(BakedArtFolder());
    const engine::PackedSprite* entry = nullptr;
    if (pack) {
        for (const auto& e : pack->sprites) {
            entry = e.path == sprites::kMainBackground ? &e : entry;
        }
    }
    if (!pack || entry == nullptr) {
        state.SkipWithError("no baked pack");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::LoadPackedSprite(*pack, *entry));
    }
}
BENCHMARK(BM_MainBackgroundBaked)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wumble

BENCHMARK_MAIN();
