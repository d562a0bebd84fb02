// The loot tables: any bytes as "battle/loot_tables.slb" beside an empty item file. Every table
// of a file that is taken is found by its id and its items read whole.

#include "source/sharedNetwork/CItemManager.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/ItemListWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    std::filesystem::create_directories("battle");
    if (!ItemListWriter().Save("cards/item_list.slb"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("battle/loot_tables.slb", data, size))
        return 0;
    CItemManager items;
    items.Load(true, false);
    const LootTableFile* loot = items.GetLootTables();
    if (!loot)
        return 0;
    for (int32_t i = 0; i < loot->mCount && i < 256; ++i)
    {
        const LootTable* table = items.FindLootTable(loot->mTables[i].mLootId);
        if (!table || table->mLootId != loot->mTables[i].mLootId)
            __builtin_trap();
        volatile uint32_t weights = 0;
        for (int32_t k = 0; k < table->mItemCount; ++k)
            weights = weights + table->mItems[k].mLootWeight + table->mItems[k].mSpecialRangeMax;
    }
    items.FindLootTable(0xFFFFFFFFu);
    return 0;
}
