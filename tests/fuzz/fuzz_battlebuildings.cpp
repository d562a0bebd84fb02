// Server values fed to the battle world's building, chest, loot and command operations: the
// input is a list of operations, each taking raw values (types, cells, army indexes, ids,
// hit points, chest indexes, players, command codes and parameters, equipped items, paths of any length and
// floats of any bit pattern) from the bytes after it. Each input gets a fresh world of two armies
// with fielded units, one of them a special caster, on one map that lives for the run.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/sharedNetwork/BuildingTypeInfo.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzBattleWorld.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzReader.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/ItemListWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Start-up writes small card, building and item tables to the working folder, loads them back
// through the game's own readers and publishes them in globals that outlive all inputs. Each input
// then builds a new world on the one shared map, and FuzzFillBattleWorld resizes and clears that
// map before fielding the units. FuzzPlayOperations hands the world and a reader to RunOperation
// until the bytes or the operation limit run out, then runs five frames and clears the world. The
// meaning of a byte depends on how much the operations before it consumed.
constexpr int kMapSide = 40;
constexpr int kMaxOperations = 64;
// Card types 0 to 4. The same number sizes the flags table and tells FuzzFillBattleWorld which
// types to field, so a new type needs its own flags entry, or it gets flags of 0.
constexpr int kCards = 5;

// Allocated once at start-up and kept for the whole run; worlds only hold it for the length of one
// input.
CMap* gFuzzMap = nullptr;

void WriteTables()
{
    CardListWriter cards;
    // Indexed by card type: 3 is the spell and 4 the special caster, and the per-type values below
    // test for the same numbers.
    const uint32_t flags[kCards] = {CARDFLG_INFANTRY, CARDFLG_RANGED, CARDFLG_FLYING, CARDFLG_SPELL,
                                    CARDFLG_INFANTRY | CARDFLG_SPECIAL};
    for (int type = 0; type < kCards; ++type)
    {
        CardWriterEntry card;
        card.mName = "Card";
        CARDDEF& values = card.Values();
        values.Type = type;
        values.CPCost = type;
        values.HitPoints = 10;
        values.MovementSpeed = 10;
        values.AttackRange = type == 1 ? 20 : 0;
        values.AreaEffect = type == 4 ? 10 : 0;
        values.Duration = 3;
        values.summonCount = type == 3 ? 1 : 0;
        values.flagsTroops = flags[type];
        values.reserved176[5] = 2;
        values.reserved176[7] = 1;
        values.reserved176[8] = 4;
        cards.AddCard(card);
    }
    cards.Save("cards/card_list.slb");

    BuildingListWriter buildings;
    for (int type = 0; type < 32; ++type)
    {
        BuildingWriterType info;
        BuildingStats stats{};
        // The type is added to the last character of the id: type 0 gives 'f000', type 9 'f009'
        // and type 10 'f00:', the next character code. All 32 ids stay distinct because the last
        // byte never overflows.
        stats.id = 'f000' + static_cast<uint32_t>(type);
        stats.fullHitPoints = 100;
        // Cycles through 0 to 3, so type 7 gets 3 and type 8 gets 0 again.
        stats.footprint = static_cast<uint8_t>(type % 4);
        stats.launchHeight = type * 2;
        // Types 0, 3, 6 and so on get a rating of 30 and the others 0, so both kinds are present.
        stats.attackRating = static_cast<int16_t>(type % 3 == 0 ? 30 : 0);
        stats.attackRange = 20;
        stats.minDamage = type;
        stats.maxDamage = 5;
        stats.attackTimes[0] = 10;
        // Runs from -1 to 3: type 0 gives -1, type 1 gives 0 and type 4 gives 3, which covers
        // negative, zero and positive points.
        stats.buildingPoints = static_cast<int8_t>(type % 5 - 1);
        info.Values().typeId = stats.id;
        info.Values().variants[0].faction = 1;
        buildings.AddType(info);
        buildings.AddStats(stats);
    }
    buildings.Save("buildings/building_list.slb");

    // Two weapons and an armour, with effects on every multiplier and an enchantment.
    ItemListWriter items;
    for (uint16_t id : {1, 2, 10001})
    {
        ItemComponentEntry material;
        material.mId = id;
        material.mName = "M";
        // Values rise from -20 for effect 0 through 0 for effect 2 to 70 for effect 9, so both
        // signs occur; only effect 3 has its flag set.
        for (uint8_t effect = 0; effect < 10; ++effect)
            material.mEffects.push_back({effect, effect == 3, 10.0f * effect - 20.0f});
        // The id decides the list: 10001 goes in as armour, 1 and 2 as weapons.
        items.AddComponent(id >= 10000, ItemListWriter::kMaterial, material);
    }
    items.AddEnchant(false, ItemEnchantEntry{4, "E", {{1, false, 50.0f}}, 0, 0, {}});
    items.Save("cards/item_list.slb");
}

// Runs one operation. The caller checks for the end of the input first, so the operation byte is
// real, but operands may run past the end and then read as 0.
void RunOperation(CGameClientObject& world, FuzzReader& in)
{
    const uint8_t op = in.Take<uint8_t>();
    // Remainders 0 to 13 have their own case and 14 falls to the default, a world update; a byte
    // of 29 therefore updates.
    switch (op % 15)
    {
    case 0:
    {
        const uint32_t type = in.Take<uint32_t>();
        // A byte reaches 255 while the map has 40 cells a side, so cells off the map are tried
        // too.
        const uint32_t x = in.Take<uint8_t>();
        const uint32_t y = in.Take<uint8_t>();
        const int32_t army = in.Take<int16_t>();
        world.SpawnBuilding(type, x, y, army, in.Take<uint8_t>(), in.Take<uint32_t>(), in.Take<int32_t>());
        break;
    }
    case 1:
        world.RemoveBuilding(in.Take<uint8_t>());
        break;
    case 2:
        // When no building is found, only the index byte is consumed and the next byte starts a
        // new operation.
        if (BUILDING* building = world.FindBuilding(in.Take<uint8_t>()))
        {
            // The raw values go into the world's own record before the update is applied, so the
            // update and the tallies work from them.
            building->HITPOINTS = in.Take<uint32_t>();
            building->DAMAGE = in.Take<uint32_t>();
            building->possessedBy = in.Take<int16_t>();
            world.ApplyBuildingUpdate(*building, in.Take<int32_t>());
            world.RefreshBuildingTallies();
        }
        break;
    case 3:
        world.SetGatehouseState(in.Take<int32_t>(), in.Take<uint8_t>());
        break;
    case 4:
        world.CreateBuildingAIs();
        break;
    case 5:
        // The picked unit may be null, and is passed on as it is.
        world.SetBuildingTarget(in.Take<uint8_t>(), FuzzPickUnit(world, in));
        break;
    case 6:
    {
        const int32_t id = in.Take<int32_t>();
        const int32_t x = in.Take<int32_t>();
        const int32_t y = in.Take<int32_t>();
        world.SpawnChest(id, x, y, in.Take<int32_t>(), in.Take<int32_t>(), in.Take<int32_t>(), in.Take<int32_t>(),
                         in.Take<int32_t>(), in.Take<int16_t>(), in.Take<int16_t>(), in.Take<int16_t>());
        break;
    }
    case 7:
        world.RemoveChest(in.Take<int32_t>(), in.Take<uint8_t>() & 1);
        break;
    case 8:
    {
        const int32_t player = in.Take<int32_t>();
        const int32_t item = in.Take<int32_t>();
        // An odd byte reports a roll and takes one more value for it; an even one reports the item
        // as won.
        if (in.Take<uint8_t>() & 1)
            world.OnItemRoll(player, item, in.Take<int32_t>());
        else
            world.OnItemRollWon(player, item);
        world.ShowTroopAward(in.Take<int32_t>(), in.Take<int32_t>());
        break;
    }
    case 9:
    {
        CUnitAI* unit = FuzzPickUnit(world, in);
        const int32_t code = in.Take<int32_t>();
        const int32_t count = in.Take<int8_t>();
        // Two floats per point, so a count of 3 takes 24 bytes. A zero or negative count takes
        // none, and the command then gets a null path along with that count.
        const std::vector<float> path = in.Floats(count > 0 ? 2 * count : 0);
        const int32_t p1 = in.Take<int32_t>();
        const int32_t p2 = in.Take<int32_t>();
        world.DoUnitCommand(unit, code, in.Take<uint8_t>() & 1, path.empty() ? nullptr : path.data(), count,
                            in.Take<uint8_t>() & 1, p1, p2);
        break;
    }
    case 10:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const std::vector<float> point = in.Floats(2);
            switch (in.Take<uint8_t>() % 3)
            {
            case 0:
                world.ApplySpecialAbility(*unit, point.data());
                break;
            case 1:
                // Only spell units may be cast; for others the operation ends without taking the
                // operand.
                if (unit->IsSpell())
                    world.CastSpellEffect(*unit, in.Take<int32_t>());
                break;
            default:
                world.SpawnSummonedUnit(*unit, in.Take<int32_t>(), point.data());
                break;
            }
        }
        break;
    case 11:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
            unit->SetInvisible(in.Take<uint8_t>() & 1);
        break;
    case 12:
        if (CUnitAI* unit = FuzzPickUnit(world, in))
            unit->KillTroop(in.Take<int32_t>());
        break;
    case 13:
        // ID_CMD_EQUIPITEM: slot, the item's three ids, its level.
        if (CUnitAI* unit = FuzzPickUnit(world, in))
        {
            const int32_t slot = in.Take<int32_t>();
            Item item;
            // The cast keeps the bit pattern, so -1 becomes 65535 and the whole unsigned range can
            // occur.
            item.mQuality = static_cast<uint16_t>(in.Take<int16_t>());
            item.mMaterial = static_cast<uint16_t>(in.Take<int16_t>());
            item.mSpecial = static_cast<uint16_t>(in.Take<int16_t>());
            const uint16_t level = in.Take<uint16_t>();
            // Slot 1 is the weapon; every other value, negative ones included, equips armour.
            if (slot == 1)
                unit->EquipWeapon(item, level);
            else
                unit->EquipArmor(item, level);
            std::u16string text;
            // Both texts are built whichever slot changed, so raw item ids also pass through the
            // text code.
            unit->GetWeaponText(text);
            unit->GetArmorText(text);
        }
        break;
    default:
        // Scales the byte to a step of 0 to 0.5 seconds: 0 gives no time, 51 gives 0.1 and 255 the
        // full half second.
        world.Update(static_cast<float>(in.Take<uint8_t>()) * (0.5f / 255.0f));
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Must come first, since the tables are saved and loaded through the file layer it sets up.
    FuzzInitFiles();
    WriteTables();
    // Static because the global keeps a pointer to it after this function returns; the same holds
    // for the two managers below.
    static CCardList cards;
    cards.Load();
    gCardList = &cards;
    static CBuildingManager buildings;
    buildings.Load();
    gBuildingManager = &buildings;
    static CItemManager itemCatalogue;
    itemCatalogue.Load(false, false);
    gItemManager = &itemCatalogue;
    gFuzzMap = new CMap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGameClientObject world(*gFuzzMap);
    FuzzFillBattleWorld(world, *gFuzzMap, kMapSide, kCards);

    FuzzPlayOperations(world, data, size, kMaxOperations, RunOperation);
    return 0;
}
