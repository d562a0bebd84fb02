#pragma once
// What the fuzz targets that run unit scripts share: a plain unit card and a short budget.
#include "source/ai/ScriptHost.h"
#include "source/sharedNetwork/CardDef.h"
#include "tools/writers/CardListWriter.h"

#include <cstdint>

// A walking unit card of one command point, 10 hit points and speed 10.
inline CardWriterEntry FuzzScriptUnitCard(int32_t type, uint32_t flags)
{
    CardWriterEntry card;
    card.mName = "Card";
    card.Values().Type = type;
    card.Values().CPCost = 1;
    card.Values().HitPoints = 10;
    card.Values().MovementSpeed = 10;
    card.Values().flagsTroops = flags;
    return card;
}

// A tenth of the battle's budget keeps each input short; the rules are the same.
inline void FuzzShortenScriptBudget()
{
    ScriptLimits limits = ScriptHost::GetLimits();
    limits.mInstructions = 100000;
    limits.mBackstopSeconds = 0.5;
    ScriptHost::SetLimits(limits);
}
