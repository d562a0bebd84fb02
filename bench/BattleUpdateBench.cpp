// The battle world's frame update against a plain loop over the same troops (one square root,
// one ApproxAtan2Degrees and one CMap::GetCell each), for 50 and 200 moving units of 25 troops
// at 60 frames a second, without display or network links. BM_WorldUpdate also reports its share
// of a 16.7 ms frame; BM_UpdateScaling times both sizes in one run and reports how much the
// 200-unit ratio exceeds the 50-unit one ("scaling"). BM_ScriptedUpdate times the same update with
// one ticked script on every unit against the same units without scripts, and (argument 2) the
// same script states ticked by plain Lua calls with none of the host's protections: what Lua
// itself costs there.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/CTroop.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptRecord.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "tools/writers/CardListWriter.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WVectorMath.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>
#include <lua5.1/lua.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr double kFrameBudget = 1.0 / 60.0; // seconds
constexpr int kTroops = 25;
constexpr int kMapCells = 120;
constexpr int kSoldierCard = 1;
// A ticked script as the sample cards carry them: a timer, and once a second a look at the unit.
constexpr const char* kTickScriptFile = "bench_tick.lua";
constexpr const char* kTickScript =
    "function GetName() return 'benchtick' end\n"
    "function Register() return 0, 0, 0, 0, 1 end\n"
    "unit = nil\nelapsed = 0\nseen = 0\n"
    "function Startup(self) unit = self end\n"
    "function Tick(dt)\n"
    "  elapsed = elapsed + dt\n"
    "  if elapsed >= 1 then elapsed = 0 seen = unit:GetTroopsAlive() + unit.mAiStats.Morale end\n"
    "end\n";

// The script host with unit ticks made by the bare Lua calls a minimal host would make: the
// function by name, the time step, an unprotected-from-the-script pcall.
class BareLuaTickHost final : public IBattleScriptLink
{
public:
    void TickUnitScripts(CUnitAI& unit, float dt) override
    {
        for (const ScriptRecord* record : unit.GetTickScripts())
        {
            lua_getglobal(record->state, "Tick");
            lua_pushnumber(record->state, dt);
            if (lua_pcall(record->state, 1, 0, 0) != 0)
                lua_pop(record->state, 1);
        }
    }
    void TickBuildingScripts(CBuildingAI& building, float dt) override { mHost.TickBuildingScripts(building, dt); }
    bool BuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target) override
    {
        return mHost.BuildingDamage(building, damage, hit, target);
    }
    bool AddBuildingScript(CBuildingAI& building, const char* fileName) override
    {
        return mHost.AddBuildingScript(building, fileName);
    }
    void AppendUnitHoverText(CUnitAI& unit, std::u16string& text) override { mHost.AppendUnitHoverText(unit, text); }

private:
    ScriptBattleHost mHost;
};

enum class Scripts
{
    None,
    Hosted,   // ticked through the script host
    BareLua,  // ticked by BareLuaTickHost
};

// A battle of `units` units of 25 troops in two armies, walking back and forth across an open
// map. The card list is written and loaded once for the run.
class Battle
{
public:
    // Unless `scripts` is None, every unit carries one script ticked each frame.
    explicit Battle(int units, Scripts scripts = Scripts::None)
    {
        LoadCards();
        RandomSeed(7);
        mMap = std::make_unique<CMap>();
        mWorld = std::make_unique<CGameClientObject>(*mMap);
        BattleLinks links;
        links.mScripts = scripts == Scripts::BareLua ? static_cast<IBattleScriptLink*>(&mBareLuaHost) : &mScriptHost;
        mWorld->SetLinks(links);
        mMap->SetSize(kMapCells, kMapCells, 0);
        for (int x = 0; x < kMapCells; ++x)
            for (int y = 0; y < kMapCells; ++y)
                mMap->ClearCell(x, y, true);
        for (int army = 0; army < 2; ++army)
        {
            BattleArmyRecord record;
            record.armyIndex = army;
            record.team = army;
            record.slotIndex = army;
            mArmies[army] = mWorld->CreateArmy(record);
        }
        mWorld->InitArmyTallies();
        mWorld->LinkEnemyArmies();
        mWorld->SetMapOnArmies();
        const float reserve[2] = {CBattleArmy::kOffFieldPosition, CBattleArmy::kOffFieldPosition};
        for (int i = 0; i < units; ++i)
        {
            const int army = i % 2;
            CUnitAI* unit = mArmies[army]->CreateUnit("", 0, kSoldierCard, kTroops, reserve, 0, army, 1, 0);
            // Rows of units 3 cells apart, each walking 20 cells along x.
            const float x = 10000.0f + static_cast<float>((i / 25) % 4) * 25000.0f;
            const float y = 5000.0f + static_cast<float>(i % 25) * 3000.0f + (army ? 1500.0f : 0.0f);
            const float point[2] = {x, y};
            mArmies[army]->PlaceUnit(*unit, point);
            unit->SetInReserve(false);
            unit->SetPosition(x, y);
            unit->SetServerPos(x, y);
            unit->SetCommandable(true);
            unit->SetPlayerControlled(true);
            mUnits.push_back({unit, {x, y}, {x + 20000.0f, y}, false});
            if (scripts != Scripts::None)
                unit->AddScript(kTickScriptFile);
        }
        mWorld->SetArmiesFlag(1);
        KeepWalking();
    }

    // One frame of the battle.
    void Update()
    {
        KeepWalking();
        mWorld->Update(kFrameTime);
    }

    // The reference: each troop of each unit stepped once.
    float StepTroops() const
    {
        float sink = 0.0f;
        for (const Walker& walker : mUnits)
        {
            const float* centre = walker.mUnit->GetPosition();
            for (int t = 0; t < walker.mUnit->GetTroopCount(); ++t)
            {
                const float* at = walker.mUnit->GetTroop(t)->GetPosition();
                const float dx = at[0] - centre[0];
                const float dy = at[1] - centre[1];
                sink += std::sqrt(dx * dx + dy * dy) + ApproxAtan2Degrees(dy, dx);
                const MapCell* cell = mMap->GetCell(static_cast<int>(at[0] * 0.001f), static_cast<int>(at[1] * 0.001f));
                sink += cell ? static_cast<float>(cell->mHeight) : 1.0f;
            }
        }
        return sink;
    }

private:
    struct Walker
    {
        CUnitAI* mUnit;
        float mFrom[2];
        float mTo[2];
        bool mOutward;
    };

    static void LoadCards()
    {
        static std::unique_ptr<CCardList> cards;
        if (cards)
            return;
        const std::string& folder = BenchFolder();
        WFile::Init();
        WFile::AddSearchDir(folder.c_str(), false);
        CardListWriter writer;
        for (int type = 0; type <= kSoldierCard; ++type)
        {
            CardWriterEntry card;
            card.mName = "Soldier";
            card.Values().Type = type;
            card.Values().CPCost = 1;
            card.Values().HitPoints = 10;
            card.Values().MovementSpeed = 10;
            card.Values().Morale = 10;
            card.Values().flagsTroops = CARDFLG_INFANTRY;
            writer.AddCard(card);
        }
        const std::string script = folder + "/" + kTickScriptFile;
        if (!writer.Save(folder + "/cards/card_list.slb") ||
            WFile::SaveFile(script.c_str(), kTickScript, static_cast<int32_t>(std::strlen(kTickScript)), true) != 0)
            std::abort();
        cards = std::make_unique<CCardList>();
        cards->Load();
        gCardList = cards.get();
    }

    // An idle unit turns round and walks the other way.
    void KeepWalking()
    {
        for (Walker& walker : mUnits)
        {
            if (walker.mUnit->GetCurrentActionCode() != UAI_IDLE)
                continue;
            walker.mOutward = !walker.mOutward;
            const float* goal = walker.mOutward ? walker.mTo : walker.mFrom;
            walker.mUnit->OrderMove(goal, false, goal, 1);
        }
    }

    ScriptBattleHost mScriptHost;
    BareLuaTickHost mBareLuaHost;
    std::unique_ptr<CMap> mMap;
    std::unique_ptr<CGameClientObject> mWorld;
    CBattleArmy* mArmies[2] = {};
    std::vector<Walker> mUnits;
};

void BM_WorldUpdate(benchmark::State& state)
{
    Battle battle(static_cast<int>(state.range(0)));
    for (int warm = 0; warm < 60; ++warm)
        battle.Update();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        battle.Update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / kFrameBudget;
}
BENCHMARK(BM_WorldUpdate)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Arguments: units, scripts (0 none, 1 through the script host, 2 by bare Lua calls).
void BM_ScriptedUpdate(benchmark::State& state)
{
    Battle battle(static_cast<int>(state.range(0)), static_cast<Scripts>(state.range(1)));
    for (int warm = 0; warm < 60; ++warm)
        battle.Update();
    for (auto _ : state)
        battle.Update();
}
BENCHMARK(BM_ScriptedUpdate)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({50, 2})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({200, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_TroopLoop(benchmark::State& state)
{
    Battle battle(static_cast<int>(state.range(0)));
    for (int warm = 0; warm < 60; ++warm)
        battle.Update();
    for (auto _ : state)
        benchmark::DoNotOptimize(battle.StepTroops());
}
BENCHMARK(BM_TroopLoop)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Seconds per frame of the update and of the reference loop, over `frames` frames.
void TimeBattle(int units, int frames, double& outUpdate, double& outLoop)
{
    Battle battle(units);
    for (int warm = 0; warm < 60; ++warm)
        battle.Update();
    outUpdate = 0.0;
    outLoop = 0.0;
    float sink = 0.0f;
    for (int frame = 0; frame < frames; ++frame)
    {
        auto start = std::chrono::steady_clock::now();
        battle.Update();
        auto middle = std::chrono::steady_clock::now();
        sink += battle.StepTroops();
        auto end = std::chrono::steady_clock::now();
        outUpdate += std::chrono::duration<double>(middle - start).count();
        outLoop += std::chrono::duration<double>(end - middle).count();
    }
    benchmark::DoNotOptimize(sink);
}

void BM_UpdateScaling(benchmark::State& state)
{
    double scaling = 0.0;
    for (auto _ : state)
    {
        double update50 = 0.0;
        double loop50 = 0.0;
        double update200 = 0.0;
        double loop200 = 0.0;
        TimeBattle(50, 240, update50, loop50);
        TimeBattle(200, 240, update200, loop200);
        scaling = (update200 / loop200) / (update50 / loop50);
    }
    state.counters["scaling"] = scaling;
}
BENCHMARK(BM_UpdateScaling)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
