#pragma once
// Records of the item data file "cards/item_list.slb" and the loot file
// "battle/loot_tables.slb", both relocatable data files read in place (RelPtr.h).
//
// An item is not stored whole: it is three component ids (quality, material, special) plus an
// optional enchantment, and every name, effect and picture comes from the component records.

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

// Effect types an item can carry (the length of the effect totals).
constexpr int NUM_ITEM_EFFECTS = 10;
// Material ids from this value on are armour; below it, weapons.
constexpr uint16_t kItemArmorIdBase = 10000;
// A material id of this value marks "no item"; for quality and special it (or 0) means "none".
constexpr uint16_t kItemNoId = 0xFFFF;

// One item: the component ids in this order.
struct Item
{
    uint16_t mQuality = 0;
    uint16_t mMaterial = kItemNoId;
    uint16_t mSpecial = 0;
};
static_assert(sizeof(Item) == 6, "an item is three 16-bit ids");

// The item of the first three of a message's or a unit record's signed ids (quality, material,
// special).
inline Item ItemFromIds(const int16_t* ids)
{
    return Item{static_cast<uint16_t>(ids[0]), static_cast<uint16_t>(ids[1]), static_cast<uint16_t>(ids[2])};
}

// One effect of a component or an enchantment.
struct ItemEffect
{
    uint8_t mEffectIndex; // 0 to 9, into the file's effect type names
    uint8_t mReserved;
    int16_t mHidden;      // non-zero: left out of the totals and the effect lines
    float mValue;         // a percentage in the file; a fraction (× 0.01) once loaded
};
static_assert(sizeof(ItemEffect) == 8, "item effect entry is 8 bytes");

// A quality, material or special component.
struct ItemComponent
{
    RelPtr<const char> mName;         // text key: names and descriptions
    int16_t mLevel;                   // component level
    uint16_t mId;                     // 0 and 0xFFFF mean "none" for quality and special
    uint32_t mItemFlags;              // item type bits (CItemManager::GetItemTypeName)
    uint32_t mReserved12;
    uint32_t mNumEffects;
    RelPtr<ItemEffect> mEffects;
    RelPtr<const char> mModelTexture; // texture base name for unit models (materials)
    RelPtr<const char> mImage;        // interface image file, or null
};
static_assert(sizeof(ItemComponent) == 32, "item component record is 32 bytes");

struct ItemEnchant
{
    RelPtr<const char> mName;  // text key
    uint32_t mId;              // compared as 16 bits
    uint32_t mGoldCost;        // what enchanting an item with it costs
    uint32_t mShardCost;       // mana shards
    uint32_t mNumEffects;
    RelPtr<ItemEffect> mEffects;
    RelPtr<const char> mImage; // interface image file, or null
};
static_assert(sizeof(ItemEnchant) == 28, "item enchantment record is 28 bytes");

template <typename T>
struct ItemTableRef
{
    int32_t mCount;
    RelPtr<T> mRecords;
};
static_assert(sizeof(ItemTableRef<ItemComponent>) == 8);

// The root of "cards/item_list.slb".
struct ItemListFile
{
    ItemTableRef<ItemComponent> mArmorQuality;
    ItemTableRef<ItemComponent> mArmorMaterial;
    ItemTableRef<ItemComponent> mArmorSpecial;
    ItemTableRef<ItemEnchant> mArmorEnchants;
    ItemTableRef<ItemComponent> mWeaponQuality;
    ItemTableRef<ItemComponent> mWeaponMaterial;
    ItemTableRef<ItemComponent> mWeaponSpecial;
    ItemTableRef<ItemEnchant> mWeaponEnchants;
    ItemTableRef<RelPtr<const char>> mEffectTypes; // the effect type names
};
static_assert(sizeof(ItemListFile) == 72, "item file root is nine (count, pointer) pairs");

// "battle/loot_tables.slb": loot tables of weighted component ranges, read by the battle.
struct LootItem
{
    uint32_t mQualityRangeMin;
    uint32_t mQualityRangeMax;
    uint32_t mMatRangeMin;
    uint32_t mMatRangeMax;
    uint32_t mSpecialRangeMin;
    uint32_t mSpecialRangeMax;
    uint32_t mLootWeight;
};
static_assert(sizeof(LootItem) == 28, "loot item record is 28 bytes");

struct LootTable
{
    uint32_t mLootId;
    int32_t mItemCount;
    RelPtr<LootItem> mItems;
};
static_assert(sizeof(LootTable) == 12, "loot table record is 12 bytes");

struct LootTableFile
{
    int32_t mCount;
    RelPtr<LootTable> mTables;
};
static_assert(sizeof(LootTableFile) == 8);
