#pragma once
// The script budget of the fuzz targets that run unit scripts.
#include "source/ai/ScriptHost.h"

// A tenth of the battle's budget keeps each input short; the rules are the same.
inline void FuzzShortenScriptBudget()
{
    ScriptLimits limits = ScriptHost::GetLimits();
    limits.mInstructions = 100000;
    limits.mBackstopSeconds = 0.5;
    ScriptHost::SetLimits(limits);
}
