/*
 * Loads the map list file once and answers look-ups by id or index directly from the loaded image,
 * without copying entries. Load has to succeed first; until then the count is 0 and look-ups give
 * null. Returned entries point into the image, so they must not outlive the list object.
 */
#include "source/sharedNetwork/CMapList.h"

#include "corvalib/Debug/WLog.h"

#include <cstring>

CMapList* gMapList = nullptr;

namespace
{
constexpr const char* kMapListFileName = "maps/map_file_list.slb";
}

CMapList::~CMapList()
{
    mMapList = nullptr;
    mImage.Free();
}

void CMapList::Load()
{
    if (mLoaded)
        return;
    // Set before the attempt, so a failed load is not retried.
    mLoaded = true;
    if (!mImage.Load(kMapListFileName, true))
    {
        WASSERT_TEXT(false, "mMapList->numMaps > 0");
        return;
    }
    auto* root = static_cast<MapListFile*>(mImage.GetData());
    if (!mImage.HoldsRecords(root, 1) || !mImage.HoldsRecords(root->mMaps.Get(), root->mNumMaps))
    {
        LogMessage("CMapList: '%s' refused: its map entries lie outside the file\n", kMapListFileName);
        mImage.Free();
        return;
    }
    WASSERT_TEXT(root->mNumMaps > 0, "mMapList->numMaps > 0");
    for (int i = 0; i < root->mNumMaps; ++i)
    {
        char* name = root->mMaps[i].mFileName;
        // The search stops at the field's end, so an unterminated name cannot run into the next
        // field.
        if (!std::memchr(name, '\0', sizeof(root->mMaps[i].mFileName)))
        {
            LogMessage("CMapList: map %d's file name has no terminator; cut to 255 characters\n", i);
            name[sizeof(root->mMaps[i].mFileName) - 1] = '\0';
        }
    }
    // Published only after the checks, so a refused file leaves the list null.
    mMapList = root;
}

int CMapList::GetNumMaps() const
{
    return mMapList && mMapList->mNumMaps > 0 ? mMapList->mNumMaps : 0;
}

const MapListEntry* CMapList::FindMap(uint32_t id) const
{
    WASSERT_TEXT(mMapList != nullptr, "mMapList != NULL");
    // With duplicate ids the first entry wins.
    for (int i = 0; i < GetNumMaps(); ++i)
        if (mMapList->mMaps[i].mId == id)
            return &mMapList->mMaps[i];
    return nullptr;
}

const MapListEntry* CMapList::GetMap(int index) const
{
    // With 3 maps, 0 to 2 are valid; −1 and 3 give null.
    return index >= 0 && index < GetNumMaps() ? &mMapList->mMaps[index] : nullptr;
}
