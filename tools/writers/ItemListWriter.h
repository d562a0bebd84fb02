#pragma once
// Writes the item data file "cards/item_list.slb" (ItemRecords.h): six component tables, two
// enchantment tables and the effect type names, each a (count, pointer) pair of the root.
// Effect values are given in percent, as the file stores them.

#include <cstdint>
#include <string>
#include <vector>

struct ItemEffectEntry
{
    uint8_t mEffectIndex = 0;
    bool mHidden = false;
    float mPercent = 0.0f;
};

struct ItemComponentEntry
{
    uint16_t mId = 0;
    int16_t mLevel = 0;
    uint32_t mItemFlags = 0;
    std::string mName;          // empty: a null name
    std::vector<ItemEffectEntry> mEffects;
    std::string mModelTexture;  // empty: null
    std::string mImage;         // empty: null
};

struct ItemEnchantEntry
{
    uint32_t mId = 0;
    std::string mName;          // empty: a null name
    std::vector<ItemEffectEntry> mEffects;
    uint32_t mGoldCost = 0;
    uint32_t mShardCost = 0;
    std::string mImage;         // empty: null
};

class ItemListWriter
{
public:
    // The component tables (the table argument of CItemManager::Find…Component).
    enum Table : int
    {
        kQuality = 0,
        kMaterial = 1,
        kSpecial = 2,
    };

    // Appends to the armour or weapon table `table`; false for a table outside 0..2.
    bool AddComponent(bool armor, int table, const ItemComponentEntry& entry);
    void AddEnchant(bool armor, const ItemEnchantEntry& entry);
    // The effect type names, in effect index order (the file normally names 10).
    void SetEffectTypes(std::vector<std::string> names);
    // Ten names "Effect0" .. "Effect9".
    static std::vector<std::string> DefaultEffectTypes();

    std::vector<uint8_t> Build() const;
    bool Save(const std::string& path) const;

private:
    std::vector<ItemComponentEntry> mComponents[2][3]; // [armor][table]
    std::vector<ItemEnchantEntry> mEnchants[2];        // [armor]
    std::vector<std::string> mEffectTypes = DefaultEffectTypes();
};
