#pragma once
// Writes an advisor's advice file ("gui/HUD/advisor_*.slb"): the root (count, offset of the
// entries), the 8-byte entries (offset of the text key, priority) and the keys. Entry i is the
// advice of flag bit i.

#include <cstdint>
#include <string>
#include <vector>

struct AdviceFileEntry
{
    std::string mKey;      // text key
    uint32_t mPriority = 0;
};

std::vector<uint8_t> BuildAdviceFile(const std::vector<AdviceFileEntry>& entries);
