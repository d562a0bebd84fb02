#pragma once
// What the generated building bindings include: the bound types, the building operations scripts
// call, and the number conversion used for every script number.
#include "source/ai/CBuildingAI.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBuildingScripts.h"
#include "source/ai/ScriptNumber.h"

#include "corvalib/Interface/WSpriteButton.h"

#include <tolua++.h>

// The generator keeps this marker of functions bound as methods in the code it writes.
#define tolua_outside

// mAiStats: read, the AI's own values (member writes change the AI); written, all five copied.
#define TOLUA_DISABLE_tolua_get_CBuildingAI_mAiStats
static int tolua_get_CBuildingAI_mAiStats(lua_State* state)
{
    auto* self = static_cast<CBuildingAI*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr)
        tolua_error(state, "invalid 'self' in accessing variable 'mAiStats'", nullptr);
    tolua_pushusertype(state, &self->GetStats(), "BuildingAiStats");
    return 1;
}

#define TOLUA_DISABLE_tolua_set_CBuildingAI_mAiStats
static int tolua_set_CBuildingAI_mAiStats(lua_State* state)
{
    auto* self = static_cast<CBuildingAI*>(tolua_tousertype(state, 1, nullptr));
    tolua_Error error;
    if (self == nullptr)
        tolua_error(state, "invalid 'self' in accessing variable 'mAiStats'", nullptr);
    if (!tolua_isusertype(state, 2, "BuildingAiStats", 0, &error))
        tolua_error(state, "#vinvalid type in variable assignment.", &error);
    self->GetStats() = *static_cast<const BuildingAiStats*>(tolua_tousertype(state, 2, nullptr));
    return 0;
}
