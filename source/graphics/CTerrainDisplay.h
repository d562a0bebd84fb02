#pragma once
// The game side of the map's ground: makes the engine terrain (gTerrain, gTerrainDisp), draws it
// while a map is shown (with the cell grid when it is switched on), keeps the cell overlay switch and the ground decal sets other displays
// fill. Textures, forests, grass, water and the decal drawing are not built yet: those calls log
// once and do nothing.

#include "corvalib/Utils/WCycleUpdater.h"

#include <cstdint>
#include <list>

class WImageSPA;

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

    // Cell outlines drawn over the ground (the mode's 'g' key).
    void ToggleGrid() { mGridShown = mGridShown ? 0 : 1; }
    bool IsGridShown() const { return mGridShown != 0; }

    void SetCellOverlay(bool on);
    bool IsCellOverlayOn() const { return mCellOverlayOn != 0; }
    void SetCellOverlayMode(uint8_t mode) { mCellOverlayMode = mode; }
    uint8_t GetCellOverlayMode() const { return mCellOverlayMode; }

    // The set lives until this display is destroyed.
    OverlayList* CreateLineSet(float lift, WImageSPA* texture, int frame);
    const std::list<OverlayList>& GetOverlayLists() const { return mOverlayLists; }

    void LoadTerrainTexture(int slot);
    void ResetTerrainTextures(bool flatten);
    void ReleaseGraphics();
    void ShowTerritoryBorders(bool show);
    void GenerateForest(const char* mapName, void* map, int faction, int limit, int flag);

    float GetWaterTime() const { return mWaterTime; }

private:
    enum class NotBuilt
    {
        WaterAndDecals,
        CellColouring,
        Textures,
        TextureLayers,
        Forests,
        Borders,
        ForestGeneration,
    };
    void LogNotBuiltOnce(NotBuilt what, const char* name);
    void DrawGrid() const;

    unsigned mNotBuiltLogged = 0;
    uint8_t mMapShown = 0;
    uint8_t mGridShown = 0;
    uint8_t mCellOverlayOn = 1;
    uint8_t mCellOverlayMode = 0;
    float mWaterTime = 0.0f;
    std::list<OverlayList> mOverlayLists;
};

extern CTerrainDisplay* gTerrainDisplay;
