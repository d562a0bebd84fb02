// One frame of the editor's Raise brush over a whole map of 64 × 64 and 128 × 128 cells (the
// brush covering every cell: radius the map's side), against a plain loop over a float array of
// the same cells that takes the same distance, square root and clamp (target: at most 3 times
// its time). Raise also draws a random part, cuts the byte height, copies the cell to the stored
// grid and hands the height to the engine terrain.

#include "source/editor/CEditorTerrainTools.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Terrain/WTerrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kStrength = 35.0f / 60.0f; // one frame at 60 frames a second

void BM_RaiseFrame(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    RandomSeed(7);
    auto map = std::make_unique<CMap>();
    map->SetSize(side, side, 0);
    WTerrain terrain;
    terrain.Flatten(127);
    std::vector<float> heights(MAX_MAP_SIZE * MAX_MAP_SIZE, 0.0f);
    CEditorTerrainTools tools({map.get(), heights.data(), &terrain, nullptr});
    for (auto _ : state)
    {
        // Up and down again, so the heights stay clear of the clamps.
        tools.Raise(side / 2, side / 2, static_cast<float>(side), kStrength);
        tools.Raise(side / 2, side / 2, static_cast<float>(side), -kStrength);
        benchmark::DoNotOptimize(heights.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * side * side);
}

void BM_PlainRaiseLoop(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    std::vector<float> heights(MAX_MAP_SIZE * MAX_MAP_SIZE, 0.0f);
    const float radius = static_cast<float>(side);
    const int cx = side / 2;
    const int cy = side / 2;
    for (auto _ : state)
    {
        for (const float strength : {kStrength, -kStrength})
        {
            for (int x = 0; x < side; ++x)
            {
                for (int y = 0; y < side; ++y)
                {
                    const float dx = static_cast<float>(x - cx);
                    const float dy = static_cast<float>(y - cy);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d > radius)
                        continue;
                    float& h = heights[x * MAX_MAP_SIZE + y];
                    h = std::clamp(h + std::sqrt(radius - d) * strength, -126.0f, 127.0f);
                }
            }
        }
        benchmark::DoNotOptimize(heights.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * side * side);
}
} // namespace

BENCHMARK(BM_RaiseFrame)->Arg(64)->Arg(128);
BENCHMARK(BM_PlainRaiseLoop)->Arg(64)->Arg(128);
