#pragma once
// Writes the domain rule values ("general/domainServerValues.slb"): one 676-byte record
// (DomainServerValues.h) as a relocatable data file without pointers.

#include "source/sharedNetwork/DomainServerValues.h"

#include <cstdint>
#include <string>
#include <vector>

class DomainValuesWriter
{
public:
    explicit DomainValuesWriter(const DomainServerValues& values) : mValues(values) {}

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    DomainServerValues mValues;
};
