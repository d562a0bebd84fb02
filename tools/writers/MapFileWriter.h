#pragma once
// Writes battle map files: the current layout ".m2b" and the older ".raw" / ".map" layout.
//
// ".m2b" (little-endian): s16 sizeX, s16 sizeY (cells, the 30-cell margins included), then
// 11 bytes per cell y-major (height, ten texture weights), s16 building count and 6-byte
// building records (u8 type, u8 flags, u16 anchor x, u16 anchor y), s16 doodad count and 8-byte
// MapDoodad records, s16 area count and 12-byte MapArea records, six zero bytes.
// ".raw": always 40 × 40 cells of 13 bytes y-major (height, building, flags, ten weights), then
// the doodads and the areas as above; no size header and no building list.

#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct MapFileBuilding
{
    uint8_t mType = 0;
    uint8_t mFlags = 0;
    uint16_t mX = 0;  // anchor cell
    uint16_t mY = 0;
};

class MapFileWriter
{
public:
    static constexpr int kRawSide = 40;
    // The margin every ".m2b" file carries on each side.
    static constexpr int kM2bMargin = 30;

    // A grid of sizeX × sizeY cells (at least 1 each; a ".raw" is written from its first
    // 40 × 40 cells, the missing ones as zero). Cells start at height 0, building 255, flags 0,
    // texture weight 255 in texture 0.
    MapFileWriter(int sizeX, int sizeY);

    int GetSizeX() const { return mSizeX; }
    int GetSizeY() const { return mSizeY; }
    // Cell setters ignore cells outside the grid.
    void SetHeight(int x, int y, int8_t height);
    void FillHeight(int8_t height);
    void SetTextureWeight(int x, int y, int texture, uint8_t weight);
    // The building and flags bytes of the ".raw" layout.
    void SetRawBuilding(int x, int y, uint8_t building, uint8_t flags);

    void AddBuilding(const MapFileBuilding& building);
    void AddDoodad(const MapDoodad& doodad);
    void AddArea(const MapArea& area);

    std::vector<uint8_t> BuildM2b() const;
    std::vector<uint8_t> BuildRaw() const;
    bool SaveM2b(const std::string& path) const;
    bool SaveRaw(const std::string& path) const;

private:
    struct Cell
    {
        int8_t mHeight = 0;
        uint8_t mBuilding = kMapNoBuilding;
        uint8_t mFlags = 0;
        uint8_t mWeights[kMapTextureCount] = {255};
    };
    Cell* At(int x, int y);
    void PutTail(std::vector<uint8_t>& out) const;

    int mSizeX;
    int mSizeY;
    std::vector<Cell> mCells; // y-major
    std::vector<MapFileBuilding> mBuildings;
    std::vector<MapDoodad> mDoodads;
    std::vector<MapArea> mAreas;
};
