#pragma once
// The game side of the map's ground: makes the engine terrain (gTerrain, gTerrainDisp), draws it
// while a map is shown, with the cell overlay's grid or cell colours, keeps the ground decal sets
// other displays fill, and its forests and grass. Its textures come from the terrain table
// ("terrain/terrain.slb"). The water plane and its side walls draw through the water shader
// ("./terrain/water.fx") while shaders are on and it compiled, else with the fixed pipeline; shore
// waves run along the water rectangle.

#include "corvalib/Utils/WCycleUpdater.h"
#include "source/graphics/TerrainTable.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CMap;
class CWaterEffect;
class WImageSPA;
struct STreeInstanceRecord;
struct STreeTypeRecord;
struct TerrainForestState;

struct OverlayEntry
{
    uint8_t mHidden = 1;
    float mX = -10.0f;
    float mY = -10.0f;
    float mSize = 0.0f;
    uint8_t mRotation = 2;
    uint8_t mOnWater = 0;
    uint8_t mColour[4] = {255, 255, 255, 255}; // alpha, red, green, blue
    int32_t mNumber = 0;
};

// A line drawn once over the ground for debugging.
struct DebugLineStrip
{
    uint8_t mDrawn = 0;
    uint8_t mColour[3] = {255, 255, 255}; // red, green, blue
    std::vector<float> mPoints;           // x, y, z of each point
};

// The cells the water's shore waves run along; a water id of -1 means none.
struct WaterRect
{
    uint16_t mX1 = 0;
    uint16_t mY1 = 0;
    uint16_t mX2 = 0;
    uint16_t mY2 = 0;
    int32_t mWaterId = -1;
};

struct OverlayList
{
    float mLift = 0.0f;
    std::list<OverlayEntry> mEntries; // entries keep their addresses while others come and go
    WImageSPA* mTexture = nullptr;    // not owned
    int mFrame = 0;
    uint8_t mHidden = 0;
    int32_t mNextNumber = 0;

    OverlayEntry& Add();
    // The numbering goes on: a cleared set never reuses a number.
    void Clear() { mEntries.clear(); }
};

class CTerrainDisplay : public WCycleUpdater
{
public:
    CTerrainDisplay();
    ~CTerrainDisplay() override;

    void Update() override;
    virtual void Setup();
    virtual void Shutdown();
    virtual void Draw();
    virtual void DrawWaterAndDecals();

    void SetMapShown(bool shown) { mMapShown = shown ? 1 : 0; }
    bool IsMapShown() const { return mMapShown != 0; }

    // The cell overlay: in mode 0 a grid of cell outlines over the ground; in modes 1 and 2 the
    // map's cells coloured by its ground-blocked (1) or flying-blocked (2) bit: red where set,
    // orange on steep cells, white elsewhere. Off leaves every cell white.
    void SetCellOverlay(bool on);
    // The game mode's 'g' key: the overlay switched off or on again.
    void ToggleGrid() { SetCellOverlay(!IsCellOverlayOn()); }
    bool IsGridShown() const { return mCellOverlayOn != 0 && mCellOverlayMode == 0; }
    bool IsCellOverlayOn() const { return mCellOverlayOn != 0; }
    void SetCellOverlayMode(uint8_t mode) { mCellOverlayMode = mode; }
    uint8_t GetCellOverlayMode() const { return mCellOverlayMode; }

    // The set lives until this display is destroyed.
    OverlayList* CreateLineSet(float lift, WImageSPA* texture, int frame);
    const std::list<OverlayList>& GetOverlayLists() const { return mOverlayLists; }

    // The record of the terrain table, or null (logged) outside it or without a table.
    const TerrainInfo* GetTerrainInfo(int index) const { return mTable.GetInfo(index); }
    int GetTextureCount() const;
    // Colour word as the terrain display takes it (alpha low, then red, green, blue).
    void SetTerrainColour(int index, uint32_t colour);
    // Null: no water rectangle.
    void SetWaterRect(const WaterRect* rect);
    const WaterRect& GetWaterRect() const { return mWaterRect; }
    std::vector<DebugLineStrip>& GetDebugLines() { return mDebugLines; }

    // Loads the slot's texture when its record names one; slots outside 0..85 are refused.
    void LoadTerrainTexture(int slot);
    void ResetTerrainTextures(bool flatten);
    void ShowTerritoryBorders(bool show);
    // The same border decals around the cells from (left, top) to (right, bottom) in place of any
    // shown before (the battle's own start area).
    void OutlineCells(int left, int top, int right, int bottom);
    void ClearBorders();

    // Forests and grass (CTerrainDisplay_Forest.cpp). Section 255 is the whole map (forest
    // layer 0), 0..3 a territory section (its own layer); faction 0..6; populate clears before
    // and hands over after.
    void SetupGrass();
    void GenerateForest(const char* mapFileName, const CMap* map, int section, int faction, bool populate);
    void PopulateForest();
    void CreateForest(int layer, const STreeTypeRecord* types, int typeCount, const STreeInstanceRecord* instances,
                      int instanceCount);
    // Deletes the forests; every grass record gets a fresh, empty layer.
    void ReleaseGraphics();
    const TerrainForestState& GetForestState() const { return *mForest; }

    float GetWaterTime() const { return mWaterTime; }
    float GetWaveTime() const { return mWaveTime; }
    // The shore wave strips of the last draw (none without a water rectangle).
    int GetShoreStripsDrawn() const { return mShoreStripsDrawn; }
    // The territory border sets (horizontal, vertical); null until first shown.
    OverlayList* GetBorderList(int which) const { return mBorderLists[which]; }

private:
    void LoadSpecialTextures();
    void LoadSlotTextures();
    // The table record's image from "terrain/textures/", or null without a name.
    static WImageSPA* LoadTableImage(const TerrainInfo& info, int wrap);
    void ReleaseSpecialTextures();
    // Draw steps of the forests and the grass, and the world time.
    void DrawForestsAndGrass();
    void DrawGrid() const;
    // Black walls from the ground down along the four map edges, so no view sees under the map.
    void DrawEdgeCurtains() const;
    void DrawOverlayList(const OverlayList& list) const;
    // The water effect, with UseShaders on.
    void SetupWater();
    // The side walls and the two water quads over the map.
    void DrawWaterPlane() const;
    // Along the four map edges, from the ground up to just over the water.
    void DrawSideWalls() const;
    // A quad strip standing on the cell line `line` from cell `from` to `to` (either order): its
    // top `height` over the ground, `depth` deep; the texture's v ripples with `phase`.
    void DrawStrip(bool alongX, int line, int from, int to, float height, float depth, float phase) const;
    // Additive waves along the water rectangle's four edges.
    void DrawShoreWaves();
    // Each strip not drawn yet, once.
    void DrawDebugLines();
    // The terrain height at grid point (x, y), in world units.
    static float GroundHeight(int x, int y);
    // The overlay colour of map cell (x, y) in the current mode.
    uint32_t CellColour(int x, int y) const;

    uint8_t mMapShown = 0;
    uint8_t mCellOverlayOn = 1;
    uint8_t mCellOverlayMode = 0;
    float mWaterTime = 0.0f;
    float mWaveTime = 0.0f;
    int mShoreStripsDrawn = 0;
    std::list<OverlayList> mOverlayLists;
    std::vector<DebugLineStrip> mDebugLines;
    WImageSPA* mBorderImages[2] = {nullptr, nullptr};
    OverlayList* mBorderLists[2] = {nullptr, nullptr};
    WaterRect mWaterRect;
    TerrainTable mTable;
    WImageSPA* mSpecialTextures[4] = {nullptr, nullptr, nullptr, nullptr}; // records 85 to 88
    std::unique_ptr<CWaterEffect> mWaterEffect;
    std::unique_ptr<TerrainForestState> mForest;
};

extern CTerrainDisplay* gTerrainDisplay;
