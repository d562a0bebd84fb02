#pragma once
// The terrain table ("terrain/terrain.slb"): 89 records of 16 bytes from the start of the file.
// Record 0 is the common texture, records 1 to 84 seven faction groups of 12 textures, records
// 85 to 88 the special textures (85 the last slot, 86 the water surface, 87 the water's second
// layer, 88 the shore waves). A relocatable data file; every name is checked against the file
// before use. Main thread only.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

struct TerrainInfo
{
    RelPtr<const char> mName; // texture base name, without folder and extension; null: empty slot
    float mUScale;
    float mVScale;
    uint8_t mMiniMapColour[4]; // unread, red, green, blue
};
static_assert(sizeof(TerrainInfo) == 16, "a terrain record is 16 bytes");

class TerrainTable
{
public:
    static constexpr int kRecordCount = 89;
    static constexpr int kFactionGroups = 7;
    static constexpr int kGroupSize = 12;
    static constexpr int kFirstSpecial = 85;
    static constexpr int kWaterSurface = 86;
    static constexpr int kWaterLayer = 87;
    static constexpr int kShoreWaves = 88;

    // Loads and checks the table; false, with the assertion "mInfo" logged, when the file is
    // missing, holds fewer than 89 records, names a text outside the file or gives a water record
    // a scale that is zero or not finite (set-up divides by it).
    bool Load(const char* fileName);
    void Free() { mImage.Free(); }
    bool IsLoaded() const { return mImage.IsLoaded(); }

    // The record, or null (logged) outside 0..88 or without a table.
    TerrainInfo* GetInfo(int index);
    const TerrainInfo* GetInfo(int index) const;
    // The record's name; empty for a null name.
    static const char* Name(const TerrainInfo& info) { return info.mName ? info.mName.Get() : ""; }

private:
    TerrainInfo* Records() const { return static_cast<TerrainInfo*>(mImage.GetData()); }
    bool Check(const char* fileName) const;

    WSlkImage mImage;
};
