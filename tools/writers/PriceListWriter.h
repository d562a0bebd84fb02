#pragma once
// Writes the market's resource price list ("general/resource_price_list.slb"): one 28-byte record
// (ResourcePriceList.h) as a relocatable data file without pointers.
#include "source/gametrade/ResourcePriceList.h"

#include <cstdint>
#include <string>
#include <vector>

class PriceListWriter
{
public:
    explicit PriceListWriter(const ResourcePriceList& prices) : mPrices(prices) {}

    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    ResourcePriceList mPrices;
};
