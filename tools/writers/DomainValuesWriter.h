#pragma once
// Writes the domain rule values ("general/domainServerValues.slb"): one 676-byte record
// (DomainServerValues.h), then the economy block when given, as a relocatable data file without
// pointers.

#include "source/sharedNetwork/DomainServerValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DomainValuesWriter
{
public:
    explicit DomainValuesWriter(const DomainServerValues& values, std::optional<DomainEconomyValues> economy = {})
        : mValues(values), mEconomy(economy)
    {
    }

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    DomainServerValues mValues;
    std::optional<DomainEconomyValues> mEconomy;
};
