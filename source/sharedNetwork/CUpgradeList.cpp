/*
 * Loads the upgrade table and hands out pointers straight into the loaded file's bytes. Load drops
 * the old table first, checks the new file in a local image and only then moves it into mFile, so
 * the getters can index records without checking the file again. Pointers from GetEntry must not
 * be used after Unload or another Load.
 */
#include "source/sharedNetwork/CUpgradeList.h"

#include "source/sharedNetwork/TableFileChecks.h"

#include "corvalib/Debug/WLog.h"

#include <utility>

namespace
{
constexpr const char* kUpgradeFileName = "general/upgrades.slb";

// The order matters: the length test lets the root be read, and the record test lets the loop read
// each record's text pointers.
bool CheckUpgradeFile(const WSlkImage& file)
{
    if (file.GetLength() < static_cast<int32_t>(sizeof(UpgradeListRoot)))
    {
        LogMessage("Upgrade file %s: too short for its header\n", kUpgradeFileName);
        return false;
    }
    const auto* root = static_cast<const UpgradeListRoot*>(file.GetData());
    if (!file.HoldsRecords(root->entries.Get(), root->count))
    {
        LogMessage("Upgrade file %s: %d records do not lie inside the file\n", kUpgradeFileName, root->count);
        return false;
    }
    for (int32_t i = 0; i < root->count; ++i)
    {
        if (!TableHoldsText(file, root->entries[i].name) || !TableHoldsText(file, root->entries[i].description))
        {
            LogMessage("Upgrade file %s: record %d: a text lies outside the file\n", kUpgradeFileName, i);
            return false;
        }
    }
    return true;
}
} // namespace

bool CUpgradeList::Load()
{
    Unload();
    WSlkImage file;
    if (!file.Load(kUpgradeFileName, true) || !CheckUpgradeFile(file))
    {
        LogAssertFailure("mList", __FILE__, __LINE__);
        return false;
    }
    mFile = std::move(file);
    // The root is taken from mFile after the move, because mFile is what holds the image from here
    // on.
    mList = static_cast<const UpgradeListRoot*>(mFile.GetData());
    return true;
}

void CUpgradeList::Unload()
{
    mList = nullptr;
    mFile.Free();
}

int32_t CUpgradeList::GetNumUpgrades() const
{
    if (!mList)
    {
        LogAssertFailure("mList", __FILE__, __LINE__);
        return 0;
    }
    return mList->count;
}

const UpgradeEntry* CUpgradeList::GetEntry(int32_t n) const
{
    if (!mList)
    {
        LogAssertFailure("mList", __FILE__, __LINE__);
        return nullptr;
    }
    // Upgrade 0 and below would read before the first record.
    if (n < 1 || n > mList->count)
        return nullptr;
    // With a count of 3, n = 1 gives entries[0] and n = 3 gives entries[2].
    return &mList->entries[n - 1];
}
