// The item catalogue: any bytes as "cards/item_list.slb" (no component images). A catalogue that
// is taken is read the ways the game reads it: every component found by its id with its texts
// read whole, an item text built for ids around the tables' ranges, effect lines and images.

#include "source/sharedNetwork/CItemManager.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace
{
// Accepts null and does nothing then, so a lookup result can be passed straight in.
void TouchComponent(const ItemComponent* record)
{
    if (!record)
        return;
    FuzzTouchText(record->mName.Get());
    FuzzTouchText(record->mModelTexture.Get());
    FuzzTouchText(record->mImage.Get());
    FuzzTouchText(CItemManager::GetItemTypeName(*record));
}

// Gives a view into the table's own records, not a copy. The sign test must come before the cast:
// a count of -1 turned into size_t would make a span of enormous length.
std::span<const ItemComponent> Records(const ItemTableRef<ItemComponent>& table)
{
    if (table.mCount <= 0)
        return {};
    return {table.mRecords.Get(), static_cast<size_t>(table.mCount)};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("cards");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("cards/item_list.slb", data, size))
        return 0;
    // A new manager for each input keeps one catalogue from leaking into the next run.
    CItemManager items;
    items.Load(false, false);
    const ItemListFile* file = items.GetItems();
    if (!file)
    {
        if (items.IsValidItem({0, 0, 0}) || items.FindWeaponEnchant(0))
            __builtin_trap(); // a refused file answers empty
        return 0;
    }
    // Starts one below the first effect and ends one past the last, so both out-of-range sides are
    // asked for as well.
    for (int e = -1; e <= NUM_ITEM_EFFECTS; ++e)
        FuzzTouchText(items.GetEffectTypeName(e));

    std::u16string lines;
    const bool armorTables[2] = {false, true};
    for (const bool armor : armorTables)
    {
        // The order matters: t is also the component slot handed to the Find calls below, with 0
        // for quality, 1 for material and 2 for special.
        const ItemTableRef<ItemComponent>* tables[3] = {
            armor ? &file->mArmorQuality : &file->mWeaponQuality, armor ? &file->mArmorMaterial : &file->mWeaponMaterial,
            armor ? &file->mArmorSpecial : &file->mWeaponSpecial};
        for (int t = 0; t < 3; ++t)
        {
            int visited = 0;
            for (const ItemComponent& record : Records(*tables[t]))
            {
                // Visits at most 64 records, breaking on the 65th, which bounds the time a table
                // with a huge count can take.
                if (++visited > 64)
                    break;
                const ItemComponent* found = armor ? items.FindArmorComponent(t, record.mId)
                                                   : items.FindWeaponComponent(t, record.mId);
                // Ids are compared rather than addresses, so when two records share an id, either
                // one is a correct answer.
                if (!found || found->mId != record.mId)
                    __builtin_trap();
                TouchComponent(found);
                items.GetEffectLines(*found, lines, u"\n");
            }
        }
        const ItemTableRef<ItemEnchant>& enchants = armor ? file->mArmorEnchants : file->mWeaponEnchants;
        for (int32_t i = 0; i < enchants.mCount && i < 64; ++i)
        {
            // The lookup takes a 16-bit id, so the record's id is narrowed first; the check asks
            // only that something is found.
            const ItemEnchant* found = armor ? items.FindArmorEnchant(static_cast<uint16_t>(enchants.mRecords[i].mId))
                                             : items.FindWeaponEnchant(static_cast<uint16_t>(enchants.mRecords[i].mId));
            if (!found)
                __builtin_trap();
            FuzzTouchText(found->mName.Get());
            items.GetEffectLines(*found, lines, u", ");
        }
        // Items made of each table's first records, and of ids no table holds.
        const auto firstId = [](const ItemTableRef<ItemComponent>& table) -> uint16_t {
            return table.mCount > 0 ? table.mRecords[0].mId : 0;
        };
        // Each probe lists quality, material, special. For armour the last two are {0, 10000, 0}
        // and {65534, 65534, 65534}; for weapons, {0, 0, 0} and {65534, 9999, 65534}.
        const Item probes[] = {
            {firstId(*tables[0]), firstId(*tables[1]), firstId(*tables[2])},
            {0, static_cast<uint16_t>(armor ? 10000 : 0), 0},
            {0xFFFE, static_cast<uint16_t>(armor ? 0xFFFE : 9999), 0xFFFE},
        };
        for (const Item& item : probes)
        {
            ItemText text;
            float totals[NUM_ITEM_EFFECTS] = {};
            const uint32_t colour = 0x11223344u;
            // Score and value are worked out only from a text that was built; a refused item skips
            // both.
            if (items.GetItemText(item, 0, text, true, totals, u"\n", &colour))
            {
                CItemManager::ComputeComponentScore(text, 1.5f, 100);
                CItemManager::ComputeItemValueOf(text);
            }
            // Both image lookups run for each probe, so weapon ids also go through the armour path
            // and armour ids through the weapon path.
            items.GetWeaponComponentImages(item);
            items.GetArmorComponentImages(item);
        }
    }
    return 0;
}
