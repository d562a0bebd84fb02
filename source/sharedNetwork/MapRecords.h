#pragma once
// Records of the battle map (CMap) and of the map list "maps/map_file_list.slb" (CMapList).
//
// Units: a map cell is 1000 world units wide and centred on (1000·x, 1000·y); one height step
// is 75 world units; doodad positions are in half-cells (500 world units).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "corvalib/Io/RelPtr.h"

// Cells per side of every map grid; valid cell indexes are 0 to 128.
constexpr int MAX_MAP_SIZE = 129;
constexpr int kMapCellUnits = 1000;
constexpr float kMapHeightStep = 75.0f;
// Terrain textures of a map.
constexpr int kMapTextureCount = 10;
// MapCell::mBuilding of a cell without a building.
constexpr uint8_t kMapNoBuilding = 255;
// MapCell::mFlags bits.
constexpr uint8_t kMapBlockedGround = 0x80;
constexpr uint8_t kMapBlockedFlying = 0x40;
constexpr uint8_t kMapBlockedBoth = kMapBlockedGround | kMapBlockedFlying;

// One cell, in the map's cell arrays.
struct MapCell
{
    int8_t mHeight;        // height steps; the engine terrain takes mHeight + 127
    uint8_t mBuilding;     // building type occupying the cell; kMapNoBuilding: none
    uint8_t mFlags;        // bit 7 ground-blocked, bit 6 flying-blocked, bits 3-5 and 0-2 two
                           // placement values of the occupying building record
    uint8_t mBuildingBits; // bits 6-7: the occupying record's top two flag bits; others 0
    uint8_t mTextureWeights[kMapTextureCount]; // 0-255 per terrain texture
};
static_assert(sizeof(MapCell) == 14, "map cell is 14 bytes");

// A decoration, in memory and in map files.
struct MapDoodad
{
    int16_t mX;          // half-cells
    int16_t mY;          // half-cells
    uint8_t mType;       // index into the doodad list
    uint8_t mRotation;   // quarter turns, 1-4
    uint8_t mExtra[2];   // carried unchanged; the doodad search compares the first
};
static_assert(sizeof(MapDoodad) == 8, "map doodad is 8 bytes");

// A named rectangle of cells, in memory and in map files.
struct MapArea
{
    int16_t mX1;
    int16_t mY1;
    int16_t mX2;
    int16_t mY2;
    uint32_t mId;        // looked up by CMap::FindArea
};
static_assert(sizeof(MapArea) == 12, "map area is 12 bytes");

// One map of the map list.
struct MapListEntry
{
    char mFileName[256];     // NUL-terminated; without an extension the loader adds ".m2b"
    uint32_t mId;            // compared whole
    uint8_t mTextureSetBit;  // a power of two; the texture set is its base-2 logarithm
    uint8_t mMapData[79];    // carried unchanged, but for the scenario id and the world cell (below)
};
static_assert(sizeof(MapListEntry) == 340, "map list entry is 340 bytes");

// Where a map entry keeps the id of the quest scenario played on it (u32, 0: none): byte 7 of
// mMapData, 268 bytes into the entry.
constexpr size_t kMapListScenarioIdOffset = 268;
static_assert(kMapListScenarioIdOffset == offsetof(MapListEntry, mMapData) + 7);

inline uint32_t MapListScenarioId(const MapListEntry& entry)
{
    uint32_t id = 0;
    std::memcpy(&id, entry.mMapData + (kMapListScenarioIdOffset - offsetof(MapListEntry, mMapData)), sizeof(id));
    return id;
}

// Where a map entry keeps the world map cell its quest stands on (two s16, x then y; -1: none):
// bytes 75 to 78 of mMapData, 336 and 338 bytes into the entry.
constexpr size_t kMapListWorldCellOffset = 336;
static_assert(kMapListWorldCellOffset + 4 == sizeof(MapListEntry));

struct MapWorldCell
{
    int16_t x;
    int16_t y;
};
inline MapWorldCell MapListWorldCell(const MapListEntry& entry)
{
    MapWorldCell cell{};
    std::memcpy(&cell.x, entry.mMapData + (kMapListWorldCellOffset - offsetof(MapListEntry, mMapData)), sizeof(cell.x));
    std::memcpy(&cell.y, entry.mMapData + (kMapListWorldCellOffset + 2 - offsetof(MapListEntry, mMapData)), sizeof(cell.y));
    return cell;
}

// The root of "maps/map_file_list.slb".
struct MapListFile
{
    int32_t mNumMaps;
    RelPtr<MapListEntry> mMaps;
};
static_assert(sizeof(MapListFile) == 8);
