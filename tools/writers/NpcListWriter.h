#pragma once
// Writes the advisor table "cards/npc_list.slb": the root (count, offset of the entries), the
// 12-byte entries (a value, offsets of the name and of the portrait image name) and their texts.

#include <cstdint>
#include <string>
#include <vector>

struct NpcListEntry
{
    uint32_t mValue = 0;
    std::string mName;       // a "$" key as a rule; empty: a null field
    std::string mPortrait;   // image name; empty: a null field
};

std::vector<uint8_t> BuildNpcList(const std::vector<NpcListEntry>& entries);
