#pragma once
// The small battle world the battle fuzz targets start each input from: a cleared map of
// `side` cells, two armies of two teams, each with one fielded, commandable unit of every card
// type below `cards` (army 0 the own army, each army with a player record of faction 1); and
// how their inputs pick units and play their operations on it.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzReader.h"

inline void FuzzFillBattleWorld(CGameClientObject& world, CMap& map, int side, int cards)
{
    map.SetSize(side, side, 0);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            map.ClearCell(x, y, true);
    world.SetOwnPlayerIndex(0);
    world.SetPlayerCount(2);
    for (int army = 0; army < 2; ++army)
    {
        BattlePlayerRecord player;
        player.mFactionFlags = 1;
        world.GetPlayers().push_back(player);
        BattleArmyRecord record;
        record.armyIndex = army;
        record.team = army;
        CBattleArmy* created = world.CreateArmy(record);
        for (int card = 0; card < cards; ++card)
        {
            const float at[2] = {5000.0f + 3000.0f * card, 5000.0f + 20000.0f * army};
            CUnitAI* unit = created->CreateUnit("", 0, card, 5, at, 0, army, 1, 0);
            if (!unit)
                continue;
            created->PlaceUnit(*unit, at);
            unit->SetInReserve(false);
            unit->SetPlayerControlled(true);
            unit->SetCommandable(true);
        }
    }
    world.InitArmyTallies();
    world.LinkEnemyArmies();
    world.SetMapOnArmies();
    world.SetArmiesFlag(1);
}

// A unit named by two raw values; null when there is none.
inline CUnitAI* FuzzPickUnit(CGameClientObject& world, FuzzReader& in)
{
    const int32_t army = in.Take<int8_t>();
    const int32_t unit = in.Take<int8_t>();
    return world.FindUnit(army, unit);
}

// Runs at most `maxOperations` of the input's operations on the world, then five frames of its
// update, then clears it.
template <typename RunOperation>
void FuzzPlayOperations(CGameClientObject& world, const uint8_t* data, size_t size, int maxOperations,
                        RunOperation runOperation)
{
    FuzzReader in(data, size);
    for (int i = 0; i < maxOperations && !in.AtEnd(); ++i)
        runOperation(world, in);
    for (int frame = 0; frame < 5; ++frame)
        world.Update(1.0f / 60.0f);
    world.Clear();
}
