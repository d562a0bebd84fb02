#pragma once
// The unit script package: the engine types unit scripts see (CUnitAI, UnitStats, CARDDEF,
// BUILDING, WVector2D, CBuildingAI, s32), bound by tolua++ from unit.pkg at build time.
struct lua_State;

// Opens the package in a script state, then hides what scripts must not reach: the binding
// library's own table and the class tables leave the globals, and every engine metatable is
// locked. Runs protected; false (nothing opened) when Lua fails.
bool ScriptUnitPackageOpen(lua_State* state);
