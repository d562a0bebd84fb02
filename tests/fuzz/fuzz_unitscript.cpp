// Any bytes as a unit script: the file is added to a fielded unit of a small battle world, then
// ticked, asked the special-script questions, commanded, picked for and removed. Nothing a
// script does may crash the client or keep it running past its budget.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptHost.h"
#include "source/ai/ScriptRecord.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzScripts.h"
#include "tools/writers/CardListWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
// Runs each input as a script on one unit in a fresh world, while the card list and map built by
// the initializer serve every run. Nothing here compares results, so a fault shows only as a crash
// or a hang.
constexpr int kMapSide = 20;
// Allocated once and kept for the whole process; each run's world gets it by reference.
CMap* gFuzzMap = nullptr;

void WriteCards()
{
    CardListWriter writer;
    writer.AddCard(FuzzScriptUnitCard(0, CARDFLG_INFANTRY));
    writer.Save("cards/card_list.slb");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WriteCards();
    // Static, because gCardList keeps pointing at it after this function returns. WriteCards must
    // come first, since it saves the card file.
    static CCardList cards;
    cards.Load();
    gCardList = &cards;
    gFuzzMap = new CMap();
    FuzzShortenScriptBudget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.lua", data, size))
        return 0;
    CGameClientObject world(*gFuzzMap);
    ScriptBattleHost host;
    BattleLinks links;
    links.mScripts = &host;
    world.SetLinks(links);
    // The map outlives the run, so its size and all 400 cells are set again before a unit is
    // placed.
    gFuzzMap->SetSize(kMapSide, kMapSide, 0);
    for (int x = 0; x < kMapSide; ++x)
        for (int y = 0; y < kMapSide; ++y)
            gFuzzMap->ClearCell(x, y, true);
    world.SetOwnPlayerIndex(0);
    world.SetPlayerCount(1);
    BattleArmyRecord record;
    CBattleArmy* army = world.CreateArmy(record);
    const float at[2] = {5000.0f, 5000.0f};
    CUnitAI* unit = army->CreateUnit("", 0, 0, 5, at, 0, 0, 1, 0);
    if (unit == nullptr)
        return 0;
    army->PlaceUnit(*unit, at);
    unit->SetInReserve(false);

    if (unit->AddScript("fuzz.lua", 1.0, 2.0))
    {
        // Ticking comes before the special-script question, so the script has had three steps of
        // 0.1 by then.
        for (int tick = 0; tick < 3; ++tick)
            unit->TickScripts(0.1f);
        if (unit->HasSpecialScript())
        {
            float remaining = 0.0f;
            float total = 0.0f;
            unit->GetCooldown(remaining, total);
            char text[64];
            unit->GetDisplayText(text, sizeof(text));
            unit->GetDisplayImage(text, sizeof(text));
            unit->SpecialActivate(false);
            unit->SpecialActivate(true);
            unit->LocationPicked(1.0f, 2.0f);
            // The unit is its own target, being the only one created here.
            unit->UnitPicked(unit);
            unit->CancelCast();
        }
        // The last argument follows the input's length: true for 7 bytes, false for 8.
        for (const ScriptRecord* script : unit->GetScripts())
            unit->CommandToScript(script->name, 1, 2, 3, (size & 1) != 0);
        std::u16string hover;
        host.AppendUnitHoverText(*unit, hover);
        // Copied into a string before the removal, so the name passed does not depend on the
        // record being removed. An empty list gives an empty name.
        const std::string first = unit->GetScripts().empty() ? "" : unit->GetScripts().front()->name;
        unit->RemoveScript(first.c_str());
        unit->TickScripts(0.1f);
    }
    // Called while host still exists: it is declared after world, so it is destroyed first, and
    // the world's links point to it.
    world.Clear();
    return 0;
}
