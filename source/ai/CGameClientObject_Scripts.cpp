// The battle world's region queries for scripts.
#include "source/ai/CGameClientObject.h"

#include "corvalib/Debug/WLog.h"
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptHost.h"
#include "source/sharedNetwork/CardDef.h"

#include <cmath>
#include <utility>
#include <vector>

// Sets the script global unitList to the units within radius * 100 world units of (x, y), nearest
// first. A teamFilter of 0 takes armies of other teams than the caster's, -1 takes all armies, and
// other values take the caster's own team. Without a caster, team 0 is used for the comparison.
void CGameClientObject::ScriptRegionUnits(CUnitAI* caster, float x, float y, int32_t radius, uint32_t mask,
                                          int32_t teamFilter, lua_State* state) const
{
    const int32_t casterTeam = caster != nullptr ? caster->GetTeam() : 0;
    const double reach = static_cast<double>(radius) * 100.0;
    std::vector<std::pair<double, CUnitAI*>> taken;
    for (const auto& army : mArmies)
    {
        if (army == nullptr)
        {
            // Returning here leaves unitList untouched, since it is set only after the whole loop.
            LogMessage("ERROR: Invalid army (ScriptRegionUnits)\n");
            return;
        }
        if (teamFilter == 0 && army->GetTeam() == casterTeam)
            continue;
        if (teamFilter != -1 && teamFilter != 0 && army->GetTeam() != casterTeam)
            continue;
        for (CUnitAI* unit : army->GetUnits())
        {
            if (unit == nullptr || unit->IsInReserve() || unit->GetBlockFlagB() || unit->IsRouted() || unit->IsSpell())
                continue;
            const float* at = unit->GetPosition();
            const double d = std::hypot(static_cast<double>(at[0]) - x, static_cast<double>(at[1]) - y);
            const CARDDEF* card = unit->GetCardDef();
            const uint32_t flags = card != nullptr ? card->flagsTroops : 0;
            // A zero mask takes any troop type; otherwise one shared bit is enough. A unit without
            // a card has flags 0, so a nonzero mask drops it.
            if (d > reach || (mask != 0 && (flags & mask) == 0))
                continue;
            // Before the first farther unit: equal distances keep the order they were found in.
            auto place = taken.begin();
            while (place != taken.end() && place->first <= d)
                ++place;
            taken.insert(place, {d, unit});
        }
    }
    std::vector<void*> objects;
    objects.reserve(taken.size());
    for (const auto& entry : taken)
        objects.push_back(entry.second);
    ScriptHost::SetGlobalList(state, "unitList", objects, "CUnitAI");
}

// An armyFilter of 0 takes computer armies, -1 takes all armies, and other values take the rest.
// Buildings are listed army by army in stored order, not by distance.
void CGameClientObject::ScriptRegionBuildings(float x, float y, int32_t radius, uint32_t type, int32_t armyFilter,
                                              lua_State* state) const
{
    std::vector<void*> objects;
    for (size_t index = 0; index < mArmies.size(); ++index)
    {
        const CBattleArmy* army = mArmies[index].get();
        if (army == nullptr)
        {
            LogMessage("ERROR: Invalid army (ScriptRegionBuildings).");
            return;
        }
        if (armyFilter == 0 && !army->IsComputerArmy())
            continue;
        if (armyFilter != -1 && armyFilter != 0 && army->IsComputerArmy())
            continue;
        // mArmyBuildings is matched to mArmies by index and may be shorter.
        if (index >= mArmyBuildings.size())
            continue;
        for (const auto& building : mArmyBuildings[index])
        {
            if (building == nullptr || (type != 0 && building->TYPE != type))
                continue;
            // Building positions count cells of 1000 world units, radius counts steps of 100: POSX
            // 3 against x 2500 is 500 units off, just inside a radius of 5 when y matches.
            const double dx = static_cast<double>(building->POSX) * 1000.0 - x;
            const double dy = static_cast<double>(building->POSY) * 1000.0 - y;
            if (std::hypot(dx, dy) / 100.0 <= static_cast<double>(radius))
                objects.push_back(building.get());
        }
    }
    ScriptHost::SetGlobalList(state, "buildingList", objects, "BUILDING");
}
