#pragma once
// What the battle map fuzz programs share: one map object for the run (it is large), the input
// loaded as the map (then its passability built) and inserted as a quadrant (with and without
// the crop), and after each the cells of the used size read (normals, building heights) and
// buildings tried at the doodads' places.

#include "source/sharedNetwork/CMap.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>

namespace FuzzMap
{
inline void Read(const CMap& map)
{
    if (map.GetSizeX() < 0 || map.GetSizeX() >= MAX_MAP_SIZE || map.GetSizeY() < 0 || map.GetSizeY() >= MAX_MAP_SIZE)
        __builtin_trap(); // the used size stays inside the grid
    // The cells at and next to the edges of the used size, where the reads change their form,
    // and the diagonal: reading all of them would leave the fuzzer a few runs a second.
    const auto nearEdge = [](int at, int size) { return at <= 1 || at >= size - 1; };
    for (int x = 0; x <= map.GetSizeX(); ++x)
        for (int y = 0; y <= map.GetSizeY(); ++y)
        {
            if (!nearEdge(x, map.GetSizeX()) && !nearEdge(y, map.GetSizeY()) && x != y)
                continue;
            float normal[3];
            map.GetCellNormal(x, y, normal);
            const float point[3] = {x * 1000.0f + 500.0f, y * 1000.0f + 500.0f, 0.0f};
            map.GetBuildingHeightAt(point);
        }
    for (const MapArea& area : map.GetAreas())
        if (!map.FindArea(area.mId))
            __builtin_trap();
    int tried = 0;
    for (const MapDoodad& doodad : map.GetDoodads())
    {
        if (++tried > 32)
            break;
        map.TestBuildingPlacement(doodad.mType % 40, doodad.mX / 2, doodad.mY / 2);
    }
    float low[3];
    float high[3];
    map.GetCameraBounds(true, low, high);
}

// Writes the input as `fileName` and runs it through the map: LoadMap(loadName, margin), then
// the two inserts of fileName.
inline void Run(const char* fileName, const char* loadName, unsigned margin, const uint8_t* data, size_t size)
{
    static CMap* const map = new CMap();
    if (!FuzzWriteInput(fileName, data, size))
        return;
    // LoadMap clears the map first; the inserts start from an empty one.
    if (map->LoadMap(loadName, margin))
    {
        map->BuildPassability();
        Read(*map);
    }
    map->Reset(0, 0, 0);
    const int quadrant = size > 0 ? data[0] % 4 : 0;
    if (map->InsertMap(fileName, quadrant, true))
        Read(*map);
    if (map->InsertMap(fileName, (quadrant + 1) % 4, false))
        Read(*map);
}
} // namespace FuzzMap
