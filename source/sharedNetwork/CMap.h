#pragma once
// The current game mode's map: MAX_MAP_SIZE × MAX_MAP_SIZE cells (1000 world units each) with a
// height, a building occupant, passability bits and ten texture weights, plus the map's doodads,
// named areas and the unit occupancy grid. The battle mode, the domain mode and the editor use
// the same object (gMap); the game-mode base creates it at set-up. Main thread only.
//
// Cells are indexed [x][y] (element x · 129 + y). The used part of the grid is 0 .. mSizeX by
// 0 .. mSizeY inclusive (the last row and column are an edge copy), so both sizes are at most
// 128. Building footprints grow towards +x and −y from their anchor cell: a building of
// footprint n anchored at (x, y) covers x .. x + n − 1 by y − n + 1 .. y, in every operation here
// (loading included).
//
// Heights and the terrain: the engine terrain (gTerrain, when set) receives each cell's height
// + 127 from the caller; the map reads its heights back for GetHeightAt and writes the edge
// row and column in SealEdges. The terrain display and lighting colour are reached through an
// optional CMapTerrainLink.
//
// Bad input never writes outside the grid: out-of-range coordinates make look-ups answer null
// and writers do nothing; a map file that is missing, shorter than its counts say, or too large
// is refused with a log line and leaves the map as Clear left it; building records whose anchor
// lies outside the grid are logged and left out.

#include "source/sharedNetwork/MapRecords.h"
#include "source/sharedNetwork/OccupancyGrid.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CMapTerrainLink;

// Placement results of CMap::TestBuildingPlacement.
enum MapPlacementResult : int
{
    kPlaceOk = 0,
    kPlaceBadGround = 1,        // off the map, in water, or on an empty building spot
    kPlaceBlocked = 2,          // the footprint is outside the grid or on a building
    kPlaceTooSteep = 3,
    kPlaceNeedsSameType = 4,    // types 8, 9, 10 and 32 go only onto their own kind
    kPlaceNextToSpecial = 5,    // next to a gold mine, quarry, lumber mill, mana well or shrine
    kPlaceGroupTouchesOther = 6,
    kPlaceTooClose = 7,
    kPlaceNextToGroup = 9,
    kPlaceNoAccess = 10,        // the new building would have no free way in
    kPlaceBlocksNeighbour = 11, // a neighbour would lose its way in
    kPlaceOutsideGrid = 12,
};

class CMap
{
public:
    // The margin of every ".m2b" file, in cells on each side.
    static constexpr int kFileMargin = 30;
    // Sides of the older ".raw" / ".map" layout, in cells.
    static constexpr int kOldLayoutSide = 40;
    // Bytes of the older layout's cells (40 × 40 × 13).
    static constexpr int kOldLayoutCellBytes = kOldLayoutSide * kOldLayoutSide * 13;
    // Cells at or below this height are water: ground-blocked, open to flying units.
    static constexpr int kWaterHeight = -5;
    // A cell's normal must rise more steeply than this for ground units.
    static constexpr float kPassableSlope = 0.65f;

    // Sizes 0, margin 0, cells zeroed, occupancy subdivisions 4.
    CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap();

    // The display side of clearing, sizing and sealing (null: none). Not owned.
    void SetTerrainLink(CMapTerrainLink* link) { mTerrainLink = link; }

    // Cell access; any coordinate outside 0..128 is refused.
    MapCell* GetCell(int x, int y);             // working cell, or null
    const MapCell* GetCell(int x, int y) const;
    MapCell* GetCellAt(int x, int y);           // base cell (as loaded), or null
    const MapCell* GetCellAt(int x, int y) const;
    // flags = 0; with clearBuilding, building = 255.
    void ClearCell(int x, int y, bool clearBuilding);
    // Sets bit 6 (flying) or bit 7 (ground) to value (0 or 1); other bits stay.
    void SetCellBlocked(int x, int y, bool flying, int value);
    // building, the chosen blocking bit and bits 0-2 (low3); bits 3-5 and the other bit stay.
    void SetCellBlocking(int x, int y, uint8_t building, int low3, bool flying, int value);
    // building and flags = low3 | mid3 << 3 | ground << 7.
    void SetCellValue(int x, int y, uint8_t building, int mid3, int low3, int ground);
    // The chosen blocking bit over the footprint square of side `size` anchored at (x, y);
    // cells outside the grid are skipped.
    void FillSquare(int x, int y, int size, bool flying, int value);
    // SetCellBlocking over the same square.
    void SetSquareBlocking(int x, int y, uint8_t building, int size, int low3, bool flying, int value);
    // The chosen blocking bit over x1..x2 by y1..y2 inclusive.
    void FillRect(int x1, int y1, int x2, int y2, bool flying, int value);
    // Clears both blocking bits of every working cell.
    void ClearCells();

    // The ground height at a world point from the engine terrain, also written into point[2];
    // 0 when x or y is negative or not below mSizeX · 1000 / mSizeY · 1000, or without a terrain.
    float GetHeightAt(float* point) const;
    // For the cell nearest the point: when it is ground-blocked and has a building, that type's
    // height value (hundreds of world units); otherwise 0.
    int GetBuildingHeightAt(const float* point) const;
    // Unit surface normal of cell (x, y): the direction of (−0.075·Dx, −0.075·Dy, 1) with Dx, Dy
    // the height differences across the cell (one-sided at the edges of the used size). Asserts
    // "normOut"; false (nothing written) without an output or outside the grid.
    bool GetCellNormal(int x, int y, float* normOut) const;
    // The ground under a packed screen position (x low 16 bits, y high 16 bits), through the
    // render state's camera; (0, 0, 0) when the position is outside the viewport.
    void GetGroundPoint(uint32_t screenPoint, float* outPoint) const;
    // The ground along the ray near → far: marching in steps of 100 world units while the
    // terrain lies below the point, at most 500,000 units; else the ray's crossing of z = 0.
    void GetGroundPointOnRay(const float* nearPoint, const float* farPoint, float* outPoint) const;
    // The first area with that identifier, or null.
    const MapArea* FindArea(uint32_t id) const;
    // Removes the first doodad equal in x, y, type, rotation and the byte after it.
    void RemoveDoodad(const MapDoodad& record);
    // Whether a building of `type` may stand anchored at (x, y): a MapPlacementResult.
    int TestBuildingPlacement(int type, int x, int y) const;
    // True when any cell of the footprint square of side `size` anchored at (x, y) lies outside
    // 0..128 or has a building and its ground bit set.
    bool IsAreaBlocked(int size, int x, int y) const;

    // Empties the doodads and areas when asked; every byte of both cell arrays 0, then every
    // cell's building 255 and flags 0xC0; margin 0 (sizes stay); with resetTerrain every engine
    // terrain cell flag 1; the display's layer 1 filled with 1.0 and its last layer with 0.
    void Clear(bool resetTerrain, bool clearDoodads, bool clearAreas);
    // mSizeX = width + 2·margin, mSizeY = height + 2·margin, mMargin = margin; terrain cell flags
    // 1, and 0 over the used rectangle; display layer 1 filled with 1.0; occupancy sized for
    // width × height with offset margin · 1000. Asserts "sizeX + margin2 < MAX_MAP_SIZE && sizeY +
    // margin2 < MAX_MAP_SIZE" and changes nothing (false) when a side with its margins passes 128
    // or a value is negative.
    bool SetSize(int width, int height, int margin);
    // Clear (true, true, true) then SetSize.
    bool Reset(int width, int height, int margin);

    // Clears the map and loads a file: no extension = name + ".m2b", ".raw" / ".map" (any case) =
    // the older layout at (margin, margin) giving a 40 × 40 map with that margin, anything else
    // the current layout (whose own 30-cell margin is used; `margin` is ignored). False when the
    // file is missing or refused; the map then stays cleared.
    bool LoadMap(const char* name, unsigned margin);
    // Whether LoadMap would take the file, without changing the map (refusals are logged).
    bool CheckMapFile(const char* name) const;
    // Copies one quadrant file (0 → cells (0, 40), 1 → (40, 40), 2 → (40, 0), 3 → (0, 0)) into
    // the map without clearing it; with crop, only a current-layout file's cells inside its
    // margin are taken. The map grows to hold it (margin 0 with crop, 30 without). False when the
    // file is missing or refused, or the grown map would pass 128 cells.
    bool InsertMap(const char* name, int quadrant, bool crop);
    // Copies the last used row and column into the edge row and column (heights, engine terrain
    // heights + 128, edge layer weights 255, upward normals and the environment's colour).
    void SealEdges();
    // Blocks the outer frame and the margin for both classes; elsewhere clears the flying bit and
    // ground-blocks water and slopes whose normal's z is 0.65 or less.
    void BuildPassability();
    // For each doodad whose type blocks (blockingFootprint gives its footprint size, or 0 for a
    // type that does not block), FillSquare (x / 2, y / 2, size, ground, 1).
    void ApplyDoodadBlocking(const std::function<int(uint8_t type)>& blockingFootprint);
    // The rectangle the game camera may move in: (m · 1000, m · 1000, 0) to ((mSizeX − m) · 1000 −
    // 0.1, (mSizeY − m) · 1000 − 0.1, 0), m = mMargin with includeMargin, else 0.
    void GetCameraBounds(bool includeMargin, float* outMin, float* outMax) const;

    int16_t GetSizeX() const { return mSizeX; }
    int16_t GetSizeY() const { return mSizeY; }
    uint16_t GetMargin() const { return mMargin; }
    std::vector<MapDoodad>& GetDoodads() { return mDoodads; }
    const std::vector<MapDoodad>& GetDoodads() const { return mDoodads; }
    std::vector<MapArea>& GetAreas() { return mAreas; }
    const std::vector<MapArea>& GetAreas() const { return mAreas; }
    OccupancyGrid& GetOccupancy() { return mOccupancy; }
    const OccupancyGrid& GetOccupancy() const { return mOccupancy; }

private:
    struct Placement; // a file's contents checked before anything is applied

    static bool IsCell(int x, int y) { return x >= 0 && y >= 0 && x < MAX_MAP_SIZE && y < MAX_MAP_SIZE; }
    int CellHeight(int x, int y) const;
    bool ParseCurrentLayout(std::span<const uint8_t> file, const char* name, Placement& out) const;
    bool ParseOldLayout(std::span<const uint8_t> file, const char* name, Placement& out) const;
    bool LoadFile(const char* name, std::vector<uint8_t>& outBytes, bool& outOldLayout) const;
    // LoadFile and the layout's parse; `out` points into `outBytes`.
    bool ReadMapFile(const char* name, std::vector<uint8_t>& outBytes, Placement& out) const;
    // Copies a checked file into the arrays with its cells at (ox, oy); `first`/`last` bound the
    // file cells copied in each direction (inclusive).
    void CopyCells(const Placement& file, int ox, int oy, int first, int lastX, int lastY);
    void StampBuildings(const Placement& file, int dx, int dy);
    void AppendAreas(const Placement& file, int dx, int dy);
    // The footprint size of a building type; 1 when the type is unknown.
    static int Footprint(int type);
    static uint32_t TypeCode(int type);
    // The walk around the anchor: kPlaceOk once three free cells follow each other, else
    // kPlaceNoAccess, or kPlaceOutsideGrid at the first ring cell outside the grid.
    int AccessCheck(int x, int y) const;
    int NeighbourCheck(int type, int n, int x, int y) const;
    // Whether the ring around (cx, cy) still has three consecutive free cells in `visits`
    // steps, (blockedX, blockedY) counting as blocked.
    bool HasFreeRun(int cx, int cy, int visits, int blockedX, int blockedY) const;

    MapCell mCells[MAX_MAP_SIZE][MAX_MAP_SIZE];     // working cells [x][y]
    MapCell mBaseCells[MAX_MAP_SIZE][MAX_MAP_SIZE]; // cells as loaded [x][y]
    int16_t mSizeX = 0;     // used size including both margins, at most 128
    int16_t mSizeY = 0;
    uint16_t mMargin = 0;   // impassable border, cells on each side
    std::vector<MapDoodad> mDoodads;
    std::vector<MapArea> mAreas;
    OccupancyGrid mOccupancy;
    CMapTerrainLink* mTerrainLink = nullptr;
};

// Whether world point (x, y)'s cell (⌊x / 1000 + 0.5⌋, ⌊y / 1000 + 0.5⌋) exists and is open to
// the movement class.
bool IsCellOpen(const CMap& map, float x, float y, bool flying);
// Float cell coordinates (x · 0.001, y · 0.001) of a world point.
void WorldToCell(const float* world, float* out);
// The same truncated to two signed 16-bit values (cut to the 16-bit range).
void WorldToCellShort(const float* world, int16_t* out);
// The cell index nearest a world coordinate, ⌊w · 0.001 + 0.5⌋; −1 off the grid (NaN included), so
// no coordinate is converted outside the integer range.
int WorldToCellIndex(float world);
// The terrain display's layer of a map texture: texture + 12 · set + 2 (as a byte).
uint8_t TextureLayerIndex(int texture, int set);
// The map texture of a display layer: layer − 12 · set − 2; 0 stays 0.
int TextureFromLayer(int layer, int set);

// The current game mode's map; null outside a mode.
extern CMap* gMap;
