/*
 * Loads the doodad type table as one file image and answers lookups by position, by id and by
 * faction. The image is checked before mDoodadList points into it, so the lookups read records
 * without such checks of their own. Types and variants handed out point into that image and last
 * only until Unload.
 */
#include "source/game/CDoodadManager.h"

#include "source/sharedNetwork/TableFileChecks.h"

#include "corvalib/Debug/WLog.h"

#include <utility>

CDoodadManager* gDoodadManager = nullptr;

namespace
{
constexpr const char* kDoodadListName = "doodads/doodad_list.slb";

bool CheckDoodadList(const WSlkImage& file)
{
    // The length comes first, as count and types can be read only when the whole root lies in the
    // file.
    if (file.GetLength() < static_cast<int32_t>(sizeof(DoodadListRoot)))
    {
        LogMessage("Doodad list %s: too short for its header\n", kDoodadListName);
        return false;
    }
    const auto* root = static_cast<const DoodadListRoot*>(file.GetData());
    if (!file.HoldsRecords(root->types.Get(), root->count))
    {
        LogMessage("Doodad list %s: %d records do not lie inside the file\n", kDoodadListName, root->count);
        return false;
    }
    for (int32_t i = 0; i < root->count; ++i)
    {
        for (const DoodadVariant& variant : root->types[i].variants)
        {
            if (!TableHoldsText(file, variant.modelFile) || !TableHoldsText(file, variant.secondName))
            {
                LogMessage("Doodad list %s: record %d: a name lies outside the file\n", kDoodadListName, i);
                return false;
            }
        }
    }
    return true;
}
} // namespace

void CDoodadManager::Load()
{
    if (mDoodadList)
        return;
    WSlkImage file;
    if (!file.Load(kDoodadListName, true))
    {
        LogAssertFailure("WSlkLoad(\"doodads/doodad_list.slb\", (char **)&mDoodadList)", __FILE__, __LINE__);
        LogAssertFailure("mDoodadList", __FILE__, __LINE__);
        return;
    }
    if (!CheckDoodadList(file))
    {
        LogAssertFailure("mDoodadList", __FILE__, __LINE__);
        return;
    }
    // The root pointer is taken from mFile after the move, since mFile is the image that stays.
    mFile = std::move(file);
    mDoodadList = static_cast<const DoodadListRoot*>(mFile.GetData());
}

void CDoodadManager::Unload()
{
    mDoodadList = nullptr;
    mFile.Free();
}

const DoodadType* CDoodadManager::GetType(int32_t index) const
{
    // GetCount is 0 while nothing is loaded, so this also keeps mDoodadList from being read when
    // null.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &mDoodadList->types[index];
}

const DoodadType* CDoodadManager::FindDoodad(uint32_t id) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (mDoodadList->types[i].id == id)
            return &mDoodadList->types[i];
    }
    return nullptr;
}

int32_t CDoodadManager::GetDoodadIndex(uint32_t id) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (mDoodadList->types[i].id == id)
            return i;
    }
    return kNoDoodad;
}

const DoodadVariant* FindDoodadCategory(const DoodadType* dInfo, uint32_t mask)
{
    if (!dInfo)
        return nullptr;
    for (const DoodadVariant& variant : dInfo->variants)
    {
        // Bits above the low byte never match: mask 0x104 finds a row with 0x04, while 0x100 finds
        // none.
        if (variant.factionMask & mask & 0xFF)
            return &variant;
    }
    return nullptr;
}
