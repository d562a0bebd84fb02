#pragma once
// The scripts of a battle building's AI: attack scripts (ticked, asked at each attack) and its one
// interface script. The records live in the AI's lists (CBuildingAI::GetScripts and its kin)
// until ScriptBuildingClear. Main thread only.
#include <string>

class CBuildingAI;
class CUnitAI;
class WSpriteButton;
struct lua_State;

// Loads an attack script; Startup gets the AI and the numbers given. False when the file or its
// name fails (logged); a failing Register keeps the script in the script list only.
bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName);
bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName, double a);
bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName, double a, double b);
// Replaces the interface script ("INTERFAC"); its Startup runs even when the file failed.
void ScriptBuildingSetInterfaceScript(CBuildingAI* self, const char* fileName);
// The interface script's SetupButton(button, slot) for one of the HUD's building buttons (slot 0
// to 5); an error is logged. False without an interface script or when the call failed.
bool ScriptBuildingSetupButton(CBuildingAI& building, WSpriteButton& button, int slot);
// What an interface script may do to a button. The help text is UTF-8, shown as UTF-16 and
// always copied (the script's string does not outlive the call); the command value is a script
// number cut to an integer.
void ScriptButtonSetVisible(WSpriteButton* self, bool visible);
void ScriptButtonSetHelpText(WSpriteButton* self, const char* text, bool copy);
void ScriptButtonSetEnabled(WSpriteButton* self, bool enabled);
void ScriptButtonSetValueCommandInfo(WSpriteButton* self, double value);
void ScriptButtonSetSpriteImage(WSpriteButton* self, const char* fileName);
// Each tick script's Tick(dt).
void ScriptBuildingTick(CBuildingAI& building, float dt);
// Each damage script's DoDamage in list order, each seeing the one before's values; the hit flag.
bool ScriptBuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target);
// Closes and frees every script of the AI.
void ScriptBuildingClear(CBuildingAI& building);

// Opens the building script package, hidden and locked as the unit package (ScriptUnitPackage.h).
bool ScriptBuildingPackageOpen(lua_State* state);
