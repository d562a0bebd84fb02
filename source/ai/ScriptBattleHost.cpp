/*
 * Passes building requests on to the ScriptBuilding functions and unit ticks to the unit itself;
 * only the hover text is put together here, by asking each of the unit's scripts in turn.
 */
#include "source/ai/ScriptBattleHost.h"

#include "corvalib/Debug/WLog.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBuildingScripts.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptRecord.h"
#include "source/sharedNetwork/NetText.h"

namespace
{
// A hover line longer than this is cut (characters).
constexpr size_t kMaxHoverLine = 256;
} // namespace

void ScriptBattleHost::TickBuildingScripts(CBuildingAI& building, float dt)
{
    ScriptBuildingTick(building, dt);
}

bool ScriptBattleHost::BuildingDamage(CBuildingAI& building, float& damage, bool hit, CUnitAI& target)
{
    return ScriptBuildingDamage(building, damage, hit, target);
}

bool ScriptBattleHost::AddBuildingScript(CBuildingAI& building, const char* fileName)
{
    return ScriptBuildingAddScript(&building, fileName);
}

void ScriptBattleHost::TickUnitScripts(CUnitAI& unit, float dt)
{
    unit.RunTickScripts(dt);
}

void ScriptBattleHost::AppendUnitHoverText(CUnitAI& unit, std::u16string& text)
{
    const std::vector<ScriptRecord*>& scripts = unit.GetScripts();
    // The count is taken once, so scripts added by a running call are left for the next request,
    // and the live size is tested too in case the list gets shorter.
    const size_t count = scripts.size();
    for (size_t i = 0; i < count && i < scripts.size(); ++i)
    {
        ScriptCall call(scripts[i]->state, "GetHoverText");
        if (!call.Run(1))
        {
            LogMessage("Get Hover Text error %s", call.Error().c_str());
            // A failing script costs only its own line; the scripts after it are still asked.
            continue;
        }
        const std::string& line = call.ResultText(0);
        // A result that isn't a Lua string reads as empty text and is skipped here too.
        if (line.size() < 2)
            continue;
        text += NetUtf8ToWideCut(line, kMaxHoverLine);
        text += u"\n";
    }
}

bool ScriptBattleHost::SetupBuildingButton(CBuildingAI& building, WSpriteButton& button, int32_t slot)
{
    return ScriptBuildingSetupButton(building, button, slot);
}
