#pragma once
// One building of a nation or a battle, as the domain and battle messages carry it (the first 16
// bytes) with the territory index the client fills in.

#include <cstddef>
#include <cstdint>

// BuildingInfo::type of a record without a building.
constexpr uint8_t kNoBuilding = 255;

struct BuildingInfo
{
    uint8_t type;          // 0: building type index; kNoBuilding = none
    uint8_t cellX;         // 1: anchor cell, map margin included
    uint8_t cellY;         // 2
    uint8_t flags;         // 3: bits 0-2 rotation (quarter turns), 3-5 faction index, 6-7 for the map cell
    float hitPoints;       // 4: complete once it reaches the type's full hit points
    float damage;          // 8: 0 = undamaged
    int32_t id;            // 12: 0 = not yet known
    int32_t territoryIdx;  // 16: 0..8

    int Rotation() const { return flags & 7; }
    int FactionIndex() const { return (flags >> 3) & 7; }
};
static_assert(sizeof(BuildingInfo) == 20, "a building record is 20 bytes");
static_assert(offsetof(BuildingInfo, hitPoints) == 4 && offsetof(BuildingInfo, territoryIdx) == 16);
