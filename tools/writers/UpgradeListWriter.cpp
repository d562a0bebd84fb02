/*
 * Collects upgrades and lays them out as a root, one block of records and the texts they point to.
 * Build reserves the whole block first, because the loop finds each record by its index, while the
 * strings are added as it goes. The position of an upgrade in the file is therefore the order of
 * the AddUpgrade calls.
 */
#include "tools/writers/UpgradeListWriter.h"

#include "source/sharedNetwork/UpgradeEntry.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TableWriterFiles.h"

#include <cstddef>

void UpgradeListWriter::AddUpgrade(const UpgradeWriterEntry& upgrade)
{
    mUpgrades.push_back(upgrade);
}

std::vector<uint8_t> UpgradeListWriter::Build() const
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(UpgradeListRoot));
    writer.WriteValue(root + offsetof(UpgradeListRoot, count), static_cast<int32_t>(mUpgrades.size()));
    // An empty list gives just the root, with count 0 and its entries pointer never set.
    if (mUpgrades.empty())
        return writer.Finish();
    const uint32_t records = writer.AddRecord(sizeof(UpgradeEntry) * mUpgrades.size());
    writer.SetPointer(root + offsetof(UpgradeListRoot, entries), records);
    for (size_t i = 0; i < mUpgrades.size(); ++i)
    {
        const UpgradeWriterEntry& upgrade = mUpgrades[i];
        // With 20-byte records, upgrade 3 starts at records + 60.
        const uint32_t at = records + static_cast<uint32_t>(i * sizeof(UpgradeEntry));
        writer.WriteValue(at + offsetof(UpgradeEntry, cost), upgrade.mCost);
        // The three numbers are copied as one run of 6 bytes, zeros included, so the field in
        // UpgradeEntry must hold them without gaps.
        writer.Write(at + offsetof(UpgradeEntry, prerequisites), upgrade.mPrerequisites.data(),
                     sizeof(uint16_t) * upgrade.mPrerequisites.size());
        writer.WriteValue(at + offsetof(UpgradeEntry, universityLevel), upgrade.mUniversityLevel);
        writer.WriteValue(at + offsetof(UpgradeEntry, modifierIndex), upgrade.mModifierIndex);
        writer.WriteValue(at + offsetof(UpgradeEntry, modifierAmount), upgrade.mModifierAmount);
        // Empty texts set no pointer, here and for the description, so the field stays null.
        if (!upgrade.mName.empty())
            writer.SetPointer(at + offsetof(UpgradeEntry, name), writer.AddString(upgrade.mName));
        if (!upgrade.mDescription.empty())
            writer.SetPointer(at + offsetof(UpgradeEntry, description), writer.AddString(upgrade.mDescription));
    }
    return writer.Finish();
}

bool UpgradeListWriter::Save(const std::string& path) const
{
    return TableWriterSave(path, Build());
}
