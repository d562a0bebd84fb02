#include "source/ai/ScriptUnitPackage.h"

#include "source/ai/ScriptBuildingScripts.h"

#include <lua5.1/lua.hpp>
#include <tolua++.h>

// Generated from unit.pkg and building.pkg.
int tolua_unit_open(lua_State* state);
int tolua_building_open(lua_State* state);

namespace
{
constexpr const char* kUnitTypes[] = {"BUILDING", "CARDDEF", "CUnitAI", "s32", "UnitStats", "WVector2D", "CBuildingAI"};
constexpr const char* kBuildingTypes[] = {"BuildingAiStats", "CBuildingAI", "CUnitAI"};

template <size_t N>
void HideAndLock(lua_State* state, const char* const (&types)[N])
{
    for (const char* type : types)
    {
        // The class tables stay reachable only through the objects, whose metatables are locked:
        // a script can neither read nor replace them (no finalizer, no reinterpretation).
        lua_pushstring(state, type);
        lua_pushnil(state);
        lua_rawset(state, LUA_GLOBALSINDEX);
        luaL_getmetatable(state, type);
        if (lua_istable(state, -1))
        {
            lua_pushliteral(state, "__metatable");
            lua_pushliteral(state, "locked");
            lua_rawset(state, -3);
        }
        lua_pop(state, 1);
    }
    // tolua.cast reinterprets any object; tolua.takeownership hands engine objects to the collector.
    lua_pushliteral(state, "tolua");
    lua_pushnil(state);
    lua_rawset(state, LUA_GLOBALSINDEX);
}

int OpenUnitProtected(lua_State* state)
{
    tolua_unit_open(state);
    HideAndLock(state, kUnitTypes);
    return 0;
}

int OpenBuildingProtected(lua_State* state)
{
    tolua_building_open(state);
    HideAndLock(state, kBuildingTypes);
    return 0;
}
} // namespace

bool ScriptUnitPackageOpen(lua_State* state)
{
    return state != nullptr && lua_cpcall(state, OpenUnitProtected, nullptr) == 0;
}

bool ScriptBuildingPackageOpen(lua_State* state)
{
    return state != nullptr && lua_cpcall(state, OpenBuildingProtected, nullptr) == 0;
}
