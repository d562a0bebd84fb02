#pragma once
// Writes "gui/HUD/button_list.slb", the building options table (BuildingOptionTable): the root
// (count, offset of the records), the 172-byte records with their six 28-byte options, and the
// options' texts and parameter pairs.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BuildingOptionWriterEntry
{
    std::string mLabel;    // empty: the slot has no option (a null field)
    std::string mIcon;     // empty: a null field
    uint32_t mParam = 0;
    uint32_t mCommand = 0;
    std::string mTooltip;  // empty: a null field
    std::vector<std::pair<std::string, std::string>> mParams;
};

struct BuildingOptionWriterRecord
{
    uint32_t mTypeId = 0;
    std::array<BuildingOptionWriterEntry, 6> mOptions;
};

std::vector<uint8_t> BuildBuildingOptionTable(const std::vector<BuildingOptionWriterRecord>& records);
