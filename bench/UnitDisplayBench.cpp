// One battle tick of the unit display: every troop of every unit placed and given its action, the
// banners placed, then the display's update, against a plain loop placing the same objects
// (position and facing). Target: the display's tick at most 3 times the plain loop at 48 units of
// 25 troops; 12 units show the trend. The troops walk, and every fourth tick a tenth of them
// change action, as a battle's units do.
// The tables, animation lists and skeleton are written to a folder of their own; the troop models
// are left out (each troop's model is then empty), so the figures are the display's own work.

#include "corvalib/Io/WFile.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WQuat.h"
#include "source/game/CVeskGame.h"
#include "source/graphics/CUnitDisplay.h"
#include "tools/writers/AnimListWriter.h"
#include "tools/writers/TroopGfxWriter.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WheWriter.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int kTroops = 25;
constexpr int32_t kTroopType = 45;
constexpr int kActions[] = {31, 5, 12};

void WriteTables(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/animations/humanoid");
    std::filesystem::create_directories(folder + "/characters");
    AnimListWriter list;
    for (const int action : kActions)
    {
        const std::string wam = "animations/humanoid/a" + std::to_string(action) + ".wam";
        WamWriter writer(action == 12 ? 0.5f : 1.0f);
        WamWriter::Key first;
        WamWriter::Key last;
        last.time = 1.0f;
        last.value[2] = 10.0f;
        writer.AddChannel("root", 1, 0, {first, last});
        if (!writer.Save(folder + "/" + wam))
            std::abort();
        list.AddRecord(action, wam, -1, 1.0f, action == 12 ? 0 : 1);
    }
    WheWriter skeleton;
    WheWriter::Bone root;
    root.name = "root";
    skeleton.AddBone(root);
    TroopGfxWriterType troop;
    troop.mTypeIndex = kTroopType;
    troop.mSkeleton = "animations/humanoid/skeleton.whe";
    troop.mLodModels = {"characters/troop.glb"};
    TroopGfxWriter chars;
    chars.AddType(troop);
    if (!list.Save(folder + "/" + kHumanoidAnimList) || !skeleton.Save(folder + "/animations/humanoid/skeleton.whe") ||
        !chars.Save(folder + "/characters/chargraphics.slb") || !chars.Save(folder + "/characters/bossgraphics.slb"))
        std::abort();
}

// The display set up once on the written tables, inside a world of its own.
void PrepareDisplay()
{
    const std::string& folder = BenchFolder();
    static std::unique_ptr<WGameObjectGroup> world;
    if (!world)
    {
        WriteTables(folder);
        world = std::make_unique<WGameObjectGroup>();
    }
    WFile::Init();
    WFile::ClearSearchDirs();
    WFile::AddSearchDir(folder.c_str(), false);
    gWorld = world.get();
    gFrameDeltaSeconds = 1.0f / 60.0f;
    if (!gUnitDisplay->IsSetUp() && !gUnitDisplay->Setup())
        std::abort();
    gUnitDisplay->Reset();
}

void TroopPoint(int unit, int troop, int tick, float* out)
{
    out[0] = 1000.0f * static_cast<float>(unit % 8) + 60.0f * static_cast<float>(troop % 5) + static_cast<float>(tick);
    out[1] = 1000.0f * static_cast<float>(unit / 8) + 60.0f * static_cast<float>(troop / 5);
    out[2] = 0.0f;
}

void DisplayTick(benchmark::State& state)
{
    PrepareDisplay();
    const int units = static_cast<int>(state.range(0));
    std::vector<int32_t> ids;
    for (int u = 0; u < units; ++u)
    {
        UnitDisplaySetup setup;
        setup.mTroopType = kTroopType;
        setup.mTroopCount = kTroops;
        setup.mAddToWorld = true;
        ids.push_back(gUnitDisplay->CreateUnit(setup));
    }
    int tick = 0;
    float point[3];
    for (auto _ : state)
    {
        for (int u = 0; u < units; ++u)
        {
            for (int t = 0; t < kTroops; ++t)
            {
                TroopPoint(u, t, tick, point);
                gUnitDisplay->PlaceTroop(ids[static_cast<size_t>(u)], t, point, static_cast<float>(tick % 360));
                const bool changes = tick % 4 == 0 && (u * kTroops + t + tick) % 10 == 0;
                const int action = kActions[(changes ? tick / 4 : 0) % 2 == 0 ? 1 : 0];
                benchmark::DoNotOptimize(gUnitDisplay->SetTroopAnimation(ids[static_cast<size_t>(u)], t, action));
            }
            TroopPoint(u, 12, tick, point);
            benchmark::DoNotOptimize(
                gUnitDisplay->UpdateBanner(ids[static_cast<size_t>(u)], point, 400.0f, 1.0f, 0.0f, 100.0f, 100.0f));
        }
        gUnitDisplay->Update();
        ++tick;
    }
    gUnitDisplay->Reset();
    state.SetItemsProcessed(state.iterations() * units * kTroops);
}

void PlainTick(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<WGameObject>> objects;
    for (int n = 0; n < units * kTroops; ++n)
        objects.push_back(std::make_unique<WGameObject>());
    int tick = 0;
    float point[3];
    for (auto _ : state)
    {
        for (int u = 0; u < units; ++u)
            for (int t = 0; t < kTroops; ++t)
            {
                TroopPoint(u, t, tick, point);
                WGameObject& object = *objects[static_cast<size_t>(u * kTroops + t)];
                object.SetPosition(point);
                WQuat facing;
                QuatFromAxisAngle(facing, 0.0f, 0.0f, 1.0f,
                                  static_cast<float>(tick % 360) * std::numbers::pi_v<float> / 180.0f +
                                      std::numbers::pi_v<float> / 2.0f);
                object.SetOrientation(facing);
            }
        benchmark::ClobberMemory();
        ++tick;
    }
    state.SetItemsProcessed(state.iterations() * units * kTroops);
}
} // namespace

BENCHMARK(DisplayTick)->Arg(12)->Arg(48);
BENCHMARK(PlainTick)->Arg(12)->Arg(48);
