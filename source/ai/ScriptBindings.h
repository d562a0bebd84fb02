#pragma once
// What the generated binding code includes: the bound engine types and the number conversion
// it uses for every script number (the generator's own casts are replaced by it at build time).
#include "source/ai/BattleBuilding.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptNumber.h"
#include "source/ai/WVector2D.h"
#include "source/sharedNetwork/CardDef.h"

#include <cstdint>
#include <cstring>

#include <tolua++.h>

// The card's type field as scripts see it: a boxed 32-bit value.
using s32 = int32_t;

// The generator checks an assignment to a character array as if a table were assigned; the
// script name fields take a text, cut to the field (4 characters and the terminator).
template <typename T>
int ScriptSetNameField(lua_State* state)
{
    T* self = static_cast<T*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr)
        tolua_error(state, "invalid 'self' in accessing variable 'ScriptName'", nullptr);
    if (lua_type(state, 2) != LUA_TSTRING && lua_type(state, 2) != LUA_TNUMBER)
    {
        tolua_Error error{2, 0, "string"};
        tolua_error(state, "#vinvalid type in variable assignment.", &error);
    }
    const char* text = lua_tostring(state, 2);
    constexpr size_t kChars = sizeof(self->ScriptName) - 1;
    const size_t length = strnlen(text, kChars);
    std::memcpy(self->ScriptName, text, length);
    self->ScriptName[length] = 0;
    return 0;
}

#define TOLUA_DISABLE_tolua_set_CUnitAI_ScriptName
static int tolua_set_CUnitAI_ScriptName(lua_State* state)
{
    return ScriptSetNameField<CUnitAI>(state);
}

#define TOLUA_DISABLE_tolua_set_BUILDING_ScriptName
static int tolua_set_BUILDING_ScriptName(lua_State* state)
{
    return ScriptSetNameField<BUILDING>(state);
}
