// Server values into the script-info operations: the input is a run of 36-byte script-info
// messages (army and unit at 4 and 6, the script name at 8, the kind at 20, values at 24, 28 and
// 32), each handed to the named unit's special activation, its location, unit and building
// picks and its scripts' commands, as the battle client does. Every unit of the world carries a
// special script that answers every call by acting on what it was given.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptHost.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzBattleWorld.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzScripts.h"
#include "tools/writers/CardListWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace
{
constexpr int kMapSide = 30;
constexpr int kCards = 2;
constexpr size_t kMessageSize = 36;
constexpr size_t kMaxMessages = 64;
constexpr size_t kNameBytes = 12;   // offsets 8 to 19

CMap* gFuzzMap = nullptr;

// A special script that moves, picks, sends and texts with whatever reaches it.
constexpr const char* kScript = R"(
function GetName() return "probe" end
function Register() return 1, 0, 0, 0, 1 end
unit = nil
function Startup(self) unit = self end
function Tick(dt) end
function GetCooldown() return 0, 10 end
function GetDisplayText() return "Probe" end
function GetDisplayImage() return "probe.dds" end
function SpecialActivate() unit:RequestPickLocation(3000, 600) end
function SecondaryActivate() unit:RequestPickUnit(3000) end
function CancelCast() end
function LocationPicked(where)
    unit:ScriptClientEffect(8200, where.x, where.y, 0, 0, 0)
    unit:ScriptToScript("probe", where.x, where.y)
    unit:RadiusUnits(where.x, where.y, 3000, "probe")
end
function UnitPicked(other) if other ~= nil then unit:ScriptTroopEffects(other:ScriptGetLevel()) end end
function BuildingPicked(building) return true end
function ServerToClient(a, b, c) unit:ScriptClientText("prob", tostring(a) .. tostring(b) .. tostring(c), c) end
function ScriptToScript(a, b, c) unit:ScriptUpdateClientText("prob", tostring(a), b) end
function RadiusUnitsResult(list) end
)";

int32_t S16At(const uint8_t* message, size_t offset)
{
    int16_t value = 0;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

int32_t S32At(const uint8_t* message, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

float F32At(const uint8_t* message, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

void WriteCards()
{
    CardListWriter writer;
    for (int type = 0; type < kCards; ++type)
        writer.AddCard(FuzzScriptUnitCard(type, CARDFLG_INFANTRY | CARDFLG_SPECIAL));
    writer.Save("cards/card_list.slb");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WriteCards();
    std::ofstream("probe.lua", std::ios::binary) << kScript;
    static CCardList cards;
    cards.Load();
    gCardList = &cards;
    gFuzzMap = new CMap();
    FuzzShortenScriptBudget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGameClientObject world(*gFuzzMap);
    ScriptBattleHost host;
    BattleLinks links;
    links.mScripts = &host;
    world.SetLinks(links);
    FuzzFillBattleWorld(world, *gFuzzMap, kMapSide, kCards);
    for (int army = 0; army < 2; ++army)
        for (int unit = 0; unit < kCards; ++unit)
            if (CUnitAI* found = world.FindUnit(army, unit))
                found->AddScript("probe.lua");

    const size_t messages = size / kMessageSize < kMaxMessages ? size / kMessageSize : kMaxMessages;
    for (size_t m = 0; m < messages; ++m)
    {
        const uint8_t* message = data + m * kMessageSize;
        CUnitAI* unit = world.FindUnit(S16At(message, 4), S16At(message, 6));
        if (unit == nullptr || !unit->HasSpecialScript())
            continue;
        switch (S32At(message, 20))
        {
        case 1:
            unit->SpecialActivate((message[24] & 1) != 0);
            break;
        case 2:
            unit->LocationPicked(F32At(message, 28), F32At(message, 32));
            break;
        case 3:
            unit->UnitPicked(world.FindUnit(S32At(message, 28), S32At(message, 32)));
            break;
        case 4:
            unit->BuildingPicked(world.FindBuilding(static_cast<uint32_t>(S32At(message, 28))));
            break;
        case 6:
        {
            // The name field need not be terminated.
            char name[kNameBytes + 1] = {};
            std::memcpy(name, message + 8, kNameBytes);
            unit->CommandToScript(name, F32At(message, 24), F32At(message, 28), F32At(message, 32),
                                  (message[24] & 1) != 0);
            break;
        }
        default:
            unit->CancelCast();
            break;
        }
        unit->TickScripts(0.1f);
    }
    world.Clear();
    return 0;
}
