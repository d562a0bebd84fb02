#pragma once
// Records of the upgrade file ("general/upgrades.slb"), read in place from the loaded file
// (RelPtr.h). Upgrade numbers are 1-based: upgrade n is record n - 1.

#include "corvalib/Io/RelPtr.h"

#include <cstddef>
#include <cstdint>

struct UpgradeEntry
{
    RelPtr<const char> name;          // 0: name key
    RelPtr<const char> description;   // 4: description key
    uint16_t cost;                    // 8
    uint16_t prerequisites[3];        // 10: upgrade numbers, 0 for none
    uint16_t universityLevel;         // 16
    uint8_t modifierIndex;            // 18: 0 = none
    uint8_t modifierAmount;           // 19: percent
};
static_assert(sizeof(UpgradeEntry) == 20, "an upgrade record is 20 bytes");
static_assert(offsetof(UpgradeEntry, modifierIndex) == 18 && offsetof(UpgradeEntry, modifierAmount) == 19);

struct UpgradeListRoot
{
    int32_t count;
    RelPtr<const UpgradeEntry> entries;
};
static_assert(sizeof(UpgradeListRoot) == 8, "an upgrade file root is 8 bytes");
