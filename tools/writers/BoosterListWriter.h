#pragma once
// Writes "general/boosters.slb", the booster pack types the store shows (CBoosterTypes): the
// root (count, offset of the records), the 16-byte records and their texts.

#include <cstdint>
#include <string>
#include <vector>

struct BoosterListEntry
{
    uint32_t mPackId = 0;
    std::string mName;         // a text key or a text
    std::string mDescription;
    std::string mIcon;         // image path
};

std::vector<uint8_t> BuildBoosterList(const std::vector<BoosterListEntry>& entries);
