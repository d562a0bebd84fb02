/*
 * Marks sub-cells as occupied for the current stamp only. A caller turns a world point into an
 * index with GetIndex and passes it to Mark or IsOccupied; Advance then empties the grid without
 * touching its elements.
 */
#include "source/sharedNetwork/OccupancyGrid.h"

#include <algorithm>
#include <cmath>

void OccupancyGrid::Resize(int width, int height, int subdivisions, float offset)
{
    mSubdivisions = static_cast<int16_t>(std::clamp(subdivisions, 1, 16));
    mRows = static_cast<int16_t>(std::max(height, 0) * mSubdivisions);
    mColumns = static_cast<int16_t>(std::max(width, 0) * mSubdivisions);
    mStamps.assign(static_cast<size_t>(mRows) * static_cast<size_t>(mColumns), 0);
    mStamp = 1;
    mOffset = offset;
}

int OccupancyGrid::GetIndex(float x, float y) const
{
    // Rounds to the nearest sub-cell: with 4 subdivisions, offset 2000 and x 3300, 5.2 + 0.5
    // floors to column 5.
    const float column = std::floor(static_cast<float>(mSubdivisions) * (x - mOffset) / 1000.0f + 0.5f);
    const float row = std::floor(static_cast<float>(mSubdivisions) * (y - mOffset) / 1000.0f + 0.5f);
    // Compared as floats first, so no value out of int range is converted.
    if (!(column >= 0.0f && column < mColumns && row >= 0.0f && row < mRows))
        return -1;
    return static_cast<int>(column) + mColumns * static_cast<int>(row);
}

bool OccupancyGrid::IsOccupied(int index) const
{
    return index >= 0 && index < static_cast<int>(mStamps.size()) && mStamps[static_cast<size_t>(index)] == mStamp;
}

void OccupancyGrid::Mark(int index)
{
    if (index >= 0 && index < static_cast<int>(mStamps.size()))
        mStamps[static_cast<size_t>(index)] = mStamp;
}

void OccupancyGrid::Advance()
{
    ++mStamp;
    // After 65535 the stamp wraps; old marks would otherwise match again when their number
    // returns.
    if (mStamp == 0)
    {
        std::fill(mStamps.begin(), mStamps.end(), 0);
        mStamp = 1;
    }
}
