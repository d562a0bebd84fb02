/*
 * Loads, runs and frees the Lua scripts attached to a building AI. AddWith opens a script, stores
 * its record in the AI's script list and, as the script's Register answers, also in the tick and
 * damage lists. ScriptBuildingTick and ScriptBuildingDamage later walk those two lists. The
 * interface script is held apart from the lists and serves the building's buttons through
 * ScriptBuildingSetupButton. ScriptBuildingClear ends the life of all these records.
 */
#include "source/ai/ScriptBuildingScripts.h"

#include "corvalib/Debug/WLog.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptNumber.h"
#include "source/ai/ScriptRecord.h"
#include "source/sharedNetwork/NetText.h"

#include "corvalib/Interface/WSpriteButton.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* kInterfaceName = "INTERFAC";
constexpr size_t kMaxHelpTextChars = 255;

bool AddWith(CBuildingAI* self, const char* fileName, int numbers, double a, double b)
{
    if (self == nullptr)
        return false;
    if (static_cast<int32_t>(self->GetScripts().size()) >= ScriptHost::GetLimits().mMaxScripts)
    {
        LogMessage("AddScript refused: building already holds %d scripts\n", ScriptHost::GetLimits().mMaxScripts);
        return false;
    }
    std::string name;
    // The file body and GetName have run by the time this returns. On failure the state is already
    // closed and the building is unchanged.
    lua_State* state = ScriptHost::OpenNamedScript(fileName, "\n", name);
    if (state == nullptr)
        return false;
    auto* record = new ScriptRecord;
    record->SetName(name.c_str());
    record->state = state;
    // This list owns the record. The tick and damage lists hold the same pointer and must not
    // delete it.
    self->GetScripts().push_back(record);
    ScriptBuildingPackageOpen(state);

    ScriptCall reg(state, "Register");
    if (!reg.Run(2))
    {
        LogMessage("Script Register Error: %s\n", reg.Error().c_str());
        // The record stays in the script list, so false doesn't mean that nothing was added;
        // Startup is not called.
        return false;
    }
    // Register returns the damage flag first and the tick flag second, both as numbers. A missing
    // value reads as 0, and so does Lua's true.
    if (ScriptNumberTo<int32_t>(reg.ResultNumber(1)) != 0)
        self->GetTickScripts().push_back(record);
    if (ScriptNumberTo<int32_t>(reg.ResultNumber(0)) != 0)
        self->GetDamageScripts().push_back(record);

    ScriptCall startup(state, "Startup");
    // Startup's arguments are passed in the order added here: the AI first, then the numbers.
    startup.AddObject(self, "CBuildingAI");
    if (numbers >= 1)
        startup.AddNumber(a);
    if (numbers >= 2)
        startup.AddNumber(b);
    // A failing Startup is only logged: the script stays registered and the result is still true.
    if (!startup.Run(0))
        LogMessage("AddScript Error: %s\n", startup.Error().c_str());
    return true;
}
} // namespace

bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName)
{
    return AddWith(self, fileName, 0, 0.0, 0.0);
}

bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName, double a)
{
    return AddWith(self, fileName, 1, a, 0.0);
}

bool ScriptBuildingAddScript(CBuildingAI* self, const char* fileName, double a, double b)
{
    return AddWith(self, fileName, 2, a, b);
}

void ScriptBuildingSetInterfaceScript(CBuildingAI* self, const char* fileName)
{
    if (self == nullptr)
        return;
    // The old state closes once no call into it runs (it may be the caller).
    delete self->GetInterfaceScript();
    // Cleared at once, so that the building doesn't keep a pointer to the deleted record when no
    // new state can be made below.
    self->SetInterfaceScript(nullptr);

    lua_State* state = ScriptHost::NewState();
    if (state == nullptr)
        return;
    auto* record = new ScriptRecord;
    record->SetName(kInterfaceName);
    record->state = state;
    self->SetInterfaceScript(record);
    if (ScriptHost::IsFileNameAllowed(fileName))
    {
        ScriptCall run = ScriptCall::File(state, fileName);
        if (!run.Run(0))
            LogMessage("Open lua file error%s\n", run.Error().c_str());
    }
    else
    {
        LogMessage("Open lua file error%s\n", " refused file name");
    }
    ScriptBuildingPackageOpen(state);
    ScriptCall startup(state, "Startup");
    startup.AddObject(self, "CBuildingAI");
    if (!startup.Run(0))
        LogMessage("AddScript Error: %s\n", startup.Error().c_str());
}

bool ScriptBuildingSetupButton(CBuildingAI& building, WSpriteButton& button, int slot)
{
    ScriptRecord* script = building.GetInterfaceScript();
    if (script == nullptr || script->state == nullptr)
        return false;
    ScriptCall setup(script->state, "SetupButton");
    setup.AddObject(&button, "WSpriteButton").AddNumber(slot);
    if (!setup.Run(0))
    {
        LogMessage("Setup Button lua error: %s\n", setup.Error().c_str());
        return false;
    }
    return true;
}

void ScriptButtonSetVisible(WSpriteButton* self, bool visible)
{
    if (self != nullptr)
        self->SetVisible(visible);
}

void ScriptButtonSetHelpText(WSpriteButton* self, const char* text, bool /*copy*/)
{
    if (self == nullptr)
        return;
    // Null text becomes an empty help text. The wide string ends with this function, so the button
    // is told to copy it.
    const std::u16string wide = NetUtf8ToWideCut(text != nullptr ? text : "", kMaxHelpTextChars);
    self->SetHelpText(wide.c_str(), true);
}

void ScriptButtonSetEnabled(WSpriteButton* self, bool enabled)
{
    if (self != nullptr)
        self->SetEnabled(enabled);
}

void ScriptButtonSetValueCommandInfo(WSpriteButton* self, double value)
{
    if (self != nullptr)
        self->SetCommandParam(ScriptNumberTo<int32_t>(value));
}

void ScriptButtonSetSpriteImage(WSpriteButton* self, const char* fileName)
{
    if (self == nullptr || fileName == nullptr)
        return;
    // Script data names the image: the same name rules as a script file.
    if (!ScriptHost::IsFileNameAllowed(fileName))
    {
        // The precision keeps an overlong refused name from filling the log.
        LogMessage("SetSpriteImage refused: %.124s\n", fileName);
        return;
    }
    self->SetImage(fileName);
}

void ScriptBuildingTick(CBuildingAI& building, float dt)
{
    // By index: a script added meanwhile is ticked from the next frame.
    std::vector<ScriptRecord*>& list = building.GetTickScripts();
    const size_t count = list.size();
    // The second test covers a list that a running script made shorter. A script whose Tick fails
    // stays listed and is called again on the next tick.
    for (size_t i = 0; i < count && i < list.size(); ++i)
    {
        ScriptCall tick(list[i]->state, "Tick");
        tick.AddNumber(dt);
        if (!tick.Run(0))
            LogMessage("Building Lua Call Error: %s\n", tick.Error().c_str());
    }
}

bool ScriptBuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target)
{
    std::vector<ScriptRecord*>& list = building.GetDamageScripts();
    const size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i)
    {
        ScriptCall call(list[i]->state, "DoDamage");
        // The hit flag travels as 1 or 0. If damage is 10 and the first script returns 12 and 1,
        // the second one is called with 12 and 1.
        call.AddNumber(damage).AddNumber(hit ? 1.0 : 0.0).AddObject(&target, "CUnitAI");
        if (!call.Run(2))
        {
            LogMessage("Building Script Do Damage error: %s", call.Error().c_str());
            // Damage and hit keep the values of the last script that succeeded.
            continue;
        }
        damage = ScriptNumberTo<float>(call.ResultNumber(0));
        // Read as a number, so a script has to return 1 or another non-zero number for a hit;
        // Lua's true would read as 0.
        hit = call.ResultNumber(1) != 0.0;
    }
    return hit;
}

void ScriptBuildingClear(CBuildingAI& building)
{
    // The tick and damage lists point at the same records, so they are emptied before the records
    // are deleted.
    building.GetTickScripts().clear();
    building.GetDamageScripts().clear();
    std::vector<ScriptRecord*> scripts;
    // Taking the list out first leaves the AI with an empty one while the records are being freed.
    scripts.swap(building.GetScripts());
    for (ScriptRecord* record : scripts)
        delete record;
    delete building.GetInterfaceScript();
    building.SetInterfaceScript(nullptr);
}
