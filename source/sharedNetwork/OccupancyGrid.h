#pragma once
// The battle map's unit occupancy grid: one 16-bit stamp per sub-cell of the playable area
// (margins excluded). A sub-cell is occupied when its stamp equals the current stamp; the battle
// world advances the stamp every frame and clears the grid when it wraps, so no per-frame clear
// is needed. A sub-cell is 1000 / subdivisions world units.

#include <cstdint>
#include <vector>

class OccupancyGrid
{
public:
    static constexpr int16_t kDefaultSubdivisions = 4;

    // Sizes the grid for width × height cells, every stamp 0, current stamp 1; `offset` is the
    // margin in world units. A negative size gives an empty grid.
    void Resize(int width, int height, int subdivisions, float offset);

    // Element of world point (x, y): column ⌊s · (x − offset) / 1000 + 0.5⌋ and row likewise,
    // column + columns · row; −1 outside the grid.
    int GetIndex(float x, float y) const;
    bool IsOccupied(int index) const;
    // Stamps the element with the current stamp; indexes outside are ignored.
    void Mark(int index);
    // The next stamp; at the wrap to 0 every stamp is cleared and the current stamp becomes 1.
    void Advance();

    int16_t GetRows() const { return mRows; }
    int16_t GetColumns() const { return mColumns; }
    int16_t GetSubdivisions() const { return mSubdivisions; }
    uint16_t GetStamp() const { return mStamp; }
    float GetOffset() const { return mOffset; }
    const std::vector<uint16_t>& GetStamps() const { return mStamps; }

private:
    std::vector<uint16_t> mStamps;             // columns · rows, row-major
    int16_t mRows = 0;                         // playable height × subdivisions
    int16_t mColumns = 0;                      // playable width × subdivisions
    int16_t mSubdivisions = kDefaultSubdivisions;
    uint16_t mStamp = 0;                       // 1 once sized
    float mOffset = 0.0f;                      // margin, world units
};
