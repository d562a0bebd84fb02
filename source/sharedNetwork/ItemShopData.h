#pragma once
// What the item shop's owner screen keeps of the trade server's replies: the weapon and armour
// lists of the shop, the player's resources and free cards. The trade client fills it while the
// owner lends it (CTradeNetIOClient::SetShopOwner).
#include "source/sharedNetwork/CardArmy.h"

#include <cstdint>
#include <string>
#include <vector>

struct ItemShopEntry
{
    uint32_t mItemId = 0;
    uint16_t mValues[4] = {}; // quality, material, special, enchantment
    std::u16string mName;
    std::u16string mText;     // effect lines joined by "\n"
};

struct ItemShopData
{
    std::vector<ItemShopEntry> mWeapons;
    std::vector<ItemShopEntry> mArmor;
    float mAmounts[4] = {};   // gold, wood, stone, food as reported
    uint32_t mValues[2] = {}; // booster packs, event tickets
    CardArmy mArmy;           // kUnassigned: the free cards
};
