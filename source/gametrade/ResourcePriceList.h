#pragma once
// The record of "general/resource_price_list.slb": the market's resource rates and quantity
// steps. Rates are in the order food, gold, stone, wood.
#include <cstdint>

struct ResourcePriceList
{
    uint32_t mReserved;          // not read
    uint16_t mSaleRates[4];      // units the market sells for one resource step of gold
    float mCardSaleFraction;     // part of a troop card's gold cost the market pays for it
    uint16_t mPurchaseRates[4];  // units the market takes for one resource step of gold
    uint16_t mCardStep;          // quantity step for cards
    uint16_t mResourceStep;      // quantity step for food, gold, stone and wood, counted in gold
};
static_assert(sizeof(ResourcePriceList) == 28);

constexpr const char* kResourcePriceListFile = "general/resource_price_list.slb";

// The gold the market pays for one card (CARDDEF-like: IsSpell, level code and gold cost given):
// a spell by its level code, a troop its gold cost times the list's card fraction, truncated.
// `withLevelFactor` also weighs a troop by its level code, in one product truncated once (the
// price shown for a card only selected).
inline int32_t MarketCardPrice(bool spell, int32_t levelCode, int32_t goldCost, float cardFraction,
                               bool withLevelFactor)
{
    struct Level
    {
        int32_t code;
        int32_t spellPrice;
        float troopFactor;
    };
    static constexpr Level kLevels[] = {
        {31, 500, 1.0f},  {32, 1500, 0.9f}, {41, 2500, 0.8f}, {42, 3500, 0.7f},
        {43, 4500, 0.6f}, {51, 5500, 0.5f}, {52, 6500, 0.4f}, {53, 7500, 0.3f},
    };
    const Level* level = nullptr;
    for (const Level& candidate : kLevels)
        if (candidate.code == levelCode)
            level = &candidate;
    if (spell)
        return level != nullptr ? level->spellPrice : 0;
    if (!withLevelFactor)
        return static_cast<int32_t>(static_cast<float>(goldCost) * cardFraction);
    // The single-precision factors multiplied in double precision: 20 x 0.5 x 0.7f is 6.99..., so 6.
    const float factor = level != nullptr ? level->troopFactor : 1.0f;
    return static_cast<int32_t>(static_cast<double>(goldCost) * cardFraction * static_cast<double>(factor));
}
