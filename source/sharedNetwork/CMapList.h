#pragma once
// The catalogue of battle maps, "maps/map_file_list.slb": file names, identifiers and terrain
// texture sets. One program-wide instance (gMapList); the front end loads it when it starts, the
// editor creates and loads one when there is none. Main thread only.
//
// A file whose entries do not lie inside it is refused (logged) and the list stays empty; a file
// name that fills its field without a terminator is cut to 255 characters (logged).

#include "corvalib/Io/WSlkImage.h"
#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>

class CMapList
{
public:
    CMapList() = default;
    CMapList(const CMapList&) = delete;
    CMapList& operator=(const CMapList&) = delete;
    virtual ~CMapList();

    // Loads the file once per object (later calls do nothing); asserts "mMapList->numMaps > 0".
    void Load();
    // The count; 0 before loading or when the file was refused.
    int GetNumMaps() const;
    // The first entry with that identifier, or null; asserts "mMapList != NULL" when not loaded.
    const MapListEntry* FindMap(uint32_t id) const;
    // Entry by position, or null.
    const MapListEntry* GetMap(int index) const;
    bool IsLoaded() const { return mLoaded; }

private:
    MapListFile* mMapList = nullptr; // in mImage; null until loaded
    WSlkImage mImage;
    bool mLoaded = false;
};

// The map catalogue of the process.
extern CMapList* gMapList;
