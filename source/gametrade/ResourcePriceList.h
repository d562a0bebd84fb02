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
