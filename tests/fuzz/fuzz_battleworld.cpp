// Server values fed to a battle world: the input is a list of operations, each taking what it
// needs from the bytes after it, with every value raw (indexes, counts, floats of any bit
// pattern): unit stacks, server paths, troop counts and kills, server positions, path-blocked
// units, orders with paths, the player's requests, and frames of the world's update. A small
// world of two armies with fielded units of the kinds the rules tell apart is built for each
// input on one map that lives for the run.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzBattleWorld.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzReader.h"
#include "tests/fuzz/FuzzScripts.h"
#include "tools/writers/CardListWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The side length handed to FuzzFillBattleWorld for each input. Blocked cell (5, 5), set in the
// fuzz entry, has to stay inside it.
constexpr int kMapSide = 40;
constexpr int kMaxOperations = 64;

// Allocated once in LLVMFuzzerInitialize and not freed here. Each input builds a new world on this
// same map, so the map has to exist before the first input and outlive every world.
CMap* gFuzzMap = nullptr;

// Writes four cards, types 0 to 3, each with one flag from the table at the same index. The file
// has to be saved before the card list is loaded, since the units' cards come from it.
void WriteCards()
{
    CardListWriter writer;
    const uint32_t flags[] = {CARDFLG_INFANTRY, CARDFLG_RANGED, CARDFLG_FLYING, CARDFLG_SPELL};
    for (int type = 0; type < 4; ++type)
    {
        CardWriterEntry card = FuzzScriptUnitCard(type, flags[type]);
        // Only type 1, the card flagged CARDFLG_RANGED, gets a range of 20; types 0, 2 and 3 get
        // 0.
        card.Values().AttackRange = type == 1 ? 20 : 0;
        card.Values().specialRange = 5;
        card.Values().unitSize = 4.0f;
        writer.AddCard(card);
    }
    writer.Save("cards/card_list.slb");
}

// Takes one byte, reduces it modulo 12 to choose the operation, then draws that operation's values
// from the same reader. The order of the reads is the input format: changing it, or the modulus,
// gives saved inputs another meaning. A failed unit pick skips the rest of the case, so its
// remaining bytes are left for the next operation.
void RunOperation(CGameClientObject& world, FuzzReader& in)
{
    const uint8_t op = in.Take<uint8_t>();
    switch (op % 12)
    {
    case 0:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            // Keeps the stack between 0 and 39 records. The vector holds exactly that many, so a
            // read beyond the count leaves its storage.
            const int count = in.Take<uint8_t>() % 40;
            std::vector<UnitAction> records(static_cast<size_t>(count));
            for (UnitAction& record : records)
                record = in.Take<UnitAction>();
            unit->ApplyUnitStack(records.data(), count);
        }
        break;
    case 1:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const int count = in.Take<uint8_t>() % 20;
            // A path point is two floats, so a count of 3 takes six floats while the unit is told
            // 3.
            const std::vector<float> path = in.Floats(2 * count);
            const std::vector<float> dest = in.Floats(2);
            unit->OrderMove(dest.data(), in.Take<uint8_t>() & 1, path.data(), count);
        }
        break;
    case 2:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
            unit->SetTroopCount(in.Take<float>());
        break;
    case 3:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
            unit->KillTroop(in.Take<int32_t>());
        break;
    case 4:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const std::vector<float> at = in.Floats(2);
            unit->SetServerPos(at[0], at[1]);
        }
        break;
    case 5:
        // Maps the byte to a step from 0 to 0.2, for example 51 to 0.04. Unlike the raw floats
        // elsewhere, a step is never negative or NaN.
        world.Update(static_cast<float>(in.Take<uint8_t>()) * (0.2f / 255.0f));
        break;
    case 6:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const int32_t code = in.Take<int32_t>();
            const int count = in.Take<uint8_t>() % 20;
            const std::vector<float> path = in.Floats(2 * count);
            unit->PushServerPath(code, path.data(), count, in.Take<uint8_t>() & 1);
        }
        break;
    case 7:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
            unit->PushPathBlocked(FuzzPickUnit(world, in));
        break;
    case 8:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            CUnitAI* target = FuzzPickUnit(world, in);
            const int count = in.Take<uint8_t>() % 20;
            const std::vector<float> path = in.Floats(2 * count);
            // The target may be null, which skips the order. The count and path have been taken by
            // then, but the flag byte is taken only when there is a target.
            if (target)
                unit->OrderAttackUnit(target, in.Take<uint8_t>() & 1, path.data(), count, false);
        }
        break;
    case 9:
    {
        // These four indexes are not passed through FuzzPickUnit, so negative and out-of-range
        // values reach the request itself.
        const int32_t army = in.Take<int32_t>();
        const int32_t unit = in.Take<int32_t>();
        const int32_t targetArmy = in.Take<int32_t>();
        const int32_t targetUnit = in.Take<int32_t>();
        world.Req_AttackUnit(army, unit, targetArmy, targetUnit, in.Take<uint8_t>() & 1);
        break;
    }
    case 10:
    {
        const int32_t army = in.Take<int32_t>();
        const int32_t unit = in.Take<int32_t>();
        const std::vector<float> point = in.Floats(2);
        // A second selector picks one of five requests. The point is read before it, so those
        // bytes are used up even by the retreat and guard requests, which ignore it.
        switch (in.Take<uint8_t>() % 5)
        {
        case 0:
            world.Req_UnitMoveToDest(army, unit, point.data(), false);
            break;
        case 1:
            world.Req_Retreat(army, unit);
            break;
        case 2:
            world.Req_Special(army, unit, point.data());
            break;
        case 3:
            world.Req_WarpUnit(army, unit, point.data());
            break;
        default:
            world.Req_GuardUnit(army, unit, in.Take<int32_t>(), in.Take<int32_t>());
            break;
        }
        break;
    }
    // Reached only by remainder 11, since 0 to 10 have their own cases; an op byte of 23 lands
    // here.
    default:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const std::vector<float> at = in.Floats(2);
            unit->SetPosition(at[0], at[1]);
        }
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    WriteCards();
    // Static because gCardList keeps pointing at it after this function returns.
    static CCardList cards;
    cards.Load();
    gCardList = &cards;
    gFuzzMap = new CMap();
    return 0;
}

// The world is local, so its units last for one input. It must be filled before the operations
// run, because they pick their units from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGameClientObject world(*gFuzzMap);
    FuzzFillBattleWorld(world, *gFuzzMap, kMapSide, 4);
    gFuzzMap->SetCellBlocked(5, 5, false, 1);

    FuzzPlayOperations(world, data, size, kMaxOperations, RunOperation);
    return 0;
}
