/*
 * Loads the fixed-size terrain table and gives out its records by index. Load accepts the image
 * only after Check has tested the record array, then the names, then the water scales; otherwise
 * it frees the image again. GetInfo therefore needs to test only the index and whether a table is
 * loaded.
 */
#include "source/graphics/TerrainTable.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <initializer_list>

bool TerrainTable::Load(const char* fileName)
{
    mImage.Free();
    if (!mImage.Load(fileName, true) || !Check(fileName))
    {
        mImage.Free();
        LogMessage("Assertion failed: mInfo\n");
        return false;
    }
    return true;
}

bool TerrainTable::Check(const char* fileName) const
{
    // The whole array is tested first because the loops below read records without further range
    // checks.
    if (!mImage.HoldsRecords(Records(), kRecordCount))
    {
        LogMessage("Terrain table [%s]: fewer than %d records\n", fileName, kRecordCount);
        return false;
    }
    for (int i = 0; i < kRecordCount; ++i)
    {
        const TerrainInfo& info = Records()[i];
        if (info.mName && !mImage.HoldsText(info.mName.Get()))
        {
            LogMessage("Terrain table [%s]: name of record %d outside the file\n", fileName, i);
            return false;
        }
    }
    for (int i : {kWaterSurface, kWaterLayer})
    {
        const TerrainInfo& info = Records()[i];
        // The finite test is needed beside the zero test, as a NaN compares unequal to zero and
        // would pass.
        if (!std::isfinite(info.mUScale) || !std::isfinite(info.mVScale) || info.mUScale == 0.0f ||
            info.mVScale == 0.0f)
        {
            LogMessage("Terrain table [%s]: water record %d needs finite, non-zero scales\n", fileName, i);
            return false;
        }
    }
    return true;
}

TerrainInfo* TerrainTable::GetInfo(int index)
{
    if (!IsLoaded() || index < 0 || index >= kRecordCount)
    {
        LogMessage("Terrain table: no record %d\n", index);
        return nullptr;
    }
    return &Records()[index];
}

const TerrainInfo* TerrainTable::GetInfo(int index) const
{
    // Casting const away only shares the lookup; the other overload changes nothing in the table.
    return const_cast<TerrainTable*>(this)->GetInfo(index);
}
