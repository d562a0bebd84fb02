#pragma once
// Writes the upgrade file ("general/upgrades.slb"): a root {count, pointer to the records} and
// count 20-byte upgrade records (UpgradeEntry.h) with their name and description keys.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct UpgradeWriterEntry
{
    std::string mName;                        // empty: a null field
    std::string mDescription;                 // empty: a null field
    uint16_t mCost = 0;
    std::array<uint16_t, 3> mPrerequisites{}; // upgrade numbers, 0 for none
    uint16_t mUniversityLevel = 0;
    uint8_t mModifierIndex = 0;               // 0 = none
    uint8_t mModifierAmount = 0;              // percent
};

class UpgradeListWriter
{
public:
    void AddUpgrade(const UpgradeWriterEntry& upgrade);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file, making its missing folders; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    std::vector<UpgradeWriterEntry> mUpgrades;
};
