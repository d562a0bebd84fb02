#pragma once
// The editor's terrain tools: the five height brushes, the texture brush and the text of the tile
// information box. They change the map's working
// cells, copy each changed cell whole into the stored grid, pass heights to the engine terrain
// (height + 127) and widen a dirty rectangle that the editor rebuilds the display over.
//
// Heights are kept as floats beside the cells' signed bytes (the byte is the float cut towards
// zero), so that small steps of one frame add up; every tool keeps them in −126 .. 127.
// Units: cells; a brush covers the cells within `radius` of its centre; strengths are height
// steps. Random parts come from the program's one generator (WRandom.h). Main thread only.

#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>
#include <string>

class CMap;
class WTerrain;
class WTerrainDisplay;

// The precise heights of the map's cells, index x · 129 + y; zeroed by a new map and refilled
// from the cells by every map rebuild.
extern float gEditorHeights[MAX_MAP_SIZE * MAX_MAP_SIZE];

// What the tools work on. The terrain and display may be null (then only the map changes).
struct EditorTerrainTarget
{
    CMap* mMap = nullptr;
    float* mHeights = nullptr;          // MAX_MAP_SIZE² floats, index x · 129 + y
    WTerrain* mTerrain = nullptr;
    WTerrainDisplay* mDisplay = nullptr;
};

class CEditorTerrainTools
{
public:
    static constexpr float kLowest = -126.0f;
    static constexpr float kHighest = 127.0f;

    explicit CEditorTerrainTools(const EditorTerrainTarget& target = {}) : mTarget(target) {}
    // The map, heights, terrain and display to work on from now on; the dirty state stays.
    void SetTarget(const EditorTerrainTarget& target) { mTarget = target; }

    // h += random −0.25 .. 0.25 + sqrt(radius − d) · strength (negative strength lowers).
    void Raise(int cx, int cy, float radius, float strength);
    // h moves towards target by (target − h) · frameSeconds · 2 · (radius − d), never past it.
    void Level(int cx, int cy, float radius, float target, float frameSeconds);
    // h += a random −amplitude .. amplitude.
    void Noise(int cx, int cy, float radius, float amplitude);
    // Pulls the eight neighbours of every brushed cell towards it by factor².
    void Smooth(int cx, int cy, float radius, float factor);
    // Blends display layer `layer` in with weight up to 0.2 at the centre and scales the layers
    // above it down; the cells keep the weights of faction `faction`'s ten paintable layers.
    void Paint(int cx, int cy, float radius, int layer, int faction);

    // The tile information box's text for cell (x, y); empty outside the grid.
    std::string TileInfoText(int x, int y, int faction) const;

    bool IsDirty() const { return mDirty; }
    // Lowest x, lowest y, highest x, highest y of the cells changed since the last ClearDirty.
    void GetDirtyRect(int* outRect) const;
    // Clean, with the empty rectangle (W, H, 0, 0).
    void ClearDirty();
    // Dirty over the whole map.
    void MarkAllDirty();

private:
    // Calls visit(x, y, d, cell, stored) for every cell of the extents within radius of the
    // centre, with its working and stored records; with `markVisited` the visited cells become
    // dirty (one rectangle for the whole brush).
    template <typename Visit>
    void ForBrush(int cx, int cy, float radius, bool markVisited, Visit visit);
    // Calls visitColumn(x, firstY, lastY, distances) for every column of the extents with cells
    // within radius: those are firstY .. lastY, distances[y] their distance from the centre.
    template <typename VisitColumn>
    void ForBrushColumns(int cx, int cy, float radius, bool markVisited, VisitColumn visitColumn);
    float& Height(int x, int y) const { return mTarget.mHeights[x * MAX_MAP_SIZE + y]; }
    // Cells firstY .. lastY of column x take their bytes from their float heights and are copied
    // whole to the stored grid and their heights to the terrain.
    void StoreColumn(int x, int firstY, int lastY);
    // StoreColumn of one cell, and the cell becomes dirty.
    void WriteBack(int x, int y);
    void MarkDirty(int x, int y);

    EditorTerrainTarget mTarget;
    bool mDirty = false;
    int mDirtyRect[4] = {MAX_MAP_SIZE, MAX_MAP_SIZE, 0, 0};
};
