#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WMemInit.h"
#include "source/graphics/CTerrainDisplay_Forest.h"

#include <cstring>

CTerrainDisplay* gTerrainDisplay = nullptr;

namespace {

constexpr int kTerrainTextureSlots = 86;
constexpr float kHeightStep = 75.0f;
constexpr float kCellSize = 1000.0f;
constexpr uint8_t kFlatHeight = 127;

} // namespace

void CTerrainDisplay::LogNotBuiltOnce(NotBuilt what, const char* name)
{
    const unsigned bit = 1u << static_cast<unsigned>(what);
    if (mNotBuiltLogged & bit)
        return;
    mNotBuiltLogged |= bit;
    LogMessage("%s not built yet\n", name);
}

OverlayEntry& OverlayList::Add()
{
    OverlayEntry& entry = mEntries.emplace_back();
    entry.mNumber = mNextNumber++;
    return entry;
}

CTerrainDisplay::CTerrainDisplay()
    : mForest(std::make_unique<TerrainForestState>())
{
    if (!gTerrainDisp)
        gTerrainDisp = new WTerrainDisplay(kTerrainTextureSlots);
}

CTerrainDisplay::~CTerrainDisplay()
{
    Shutdown();
}

void CTerrainDisplay::Update()
{
}

void CTerrainDisplay::Setup()
{
    LogMessage("Setup Terrain\n");
    LogMessage("- Create Object\n");
    delete gTerrain;
    gTerrain = new WTerrain();
    gTerrain->SetHeightScale(kHeightStep);
    gTerrain->SetGridSpacing(kCellSize);
    gTerrain->Flatten(kFlatHeight);
    gTerrain->FillFlags(1);

    LogMessage("- Create Renderer\n");
    if (!gTerrainDisp)
        gTerrainDisp = new WTerrainDisplay(kTerrainTextureSlots);
    gTerrainDisp->SetTerrain(gTerrain);
    gTerrainDisp->SetTuning(10000000.0f, 0, 100, 5.0f);
    gTerrainDisp->SetCamera(CAMERA);
    gTerrainDisp->BuildTextureLists(0, kTerrainTextureSlots, 0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
    // Without a block the display has no materials and draws nothing; a set-up run again keeps
    // the block it has.
    if (!gTerrainDisp->GetData())
    {
        const WTerrainDataHeader header{gTerrainDisp->GetTextureCount(), 0};
        void* block = TrackedMalloc(sizeof header);
        if (block)
        {
            std::memcpy(block, &header, sizeof header);
            if (!gTerrainDisp->SetData(block, sizeof header))
                TrackedFree(block);
        }
    }
    SetupGrass();
}

void CTerrainDisplay::Shutdown()
{
    ReleaseGraphics();
    if (gTerrainDisp)
        gTerrainDisp->SetTerrain(nullptr);
    delete gTerrain;
    gTerrain = nullptr;
    delete gTerrainDisp;
    gTerrainDisp = nullptr;
}

void CTerrainDisplay::Draw()
{
    if (!mMapShown || !gTerrainDisp || !gTerrain)
        return;
    DrawForestsAndGrass();
    // Untextured until the terrain textures are built.
    gTerrainDisp->Draw();
}

void CTerrainDisplay::DrawWaterAndDecals()
{
    if (mMapShown)
        LogNotBuiltOnce(NotBuilt::WaterAndDecals, "Terrain water and decals");
}

void CTerrainDisplay::SetCellOverlay(bool on)
{
    mCellOverlayOn = on ? 1 : 0;
    if (on && mCellOverlayMode != 0)
        LogNotBuiltOnce(NotBuilt::CellColouring, "Terrain cell colouring");
}

OverlayList* CTerrainDisplay::CreateLineSet(float lift, WImageSPA* texture, int frame)
{
    OverlayList& set = mOverlayLists.emplace_back();
    set.mLift = lift;
    set.mTexture = texture;
    set.mFrame = frame;
    return &set;
}

void CTerrainDisplay::LoadTerrainTexture(int)
{
    LogNotBuiltOnce(NotBuilt::Textures, "Terrain textures");
}

void CTerrainDisplay::ResetTerrainTextures(bool flatten)
{
    if (flatten && gTerrain)
        gTerrain->Flatten(kFlatHeight);
    LogNotBuiltOnce(NotBuilt::TextureLayers, "Terrain texture layers");
}

void CTerrainDisplay::ShowTerritoryBorders(bool)
{
    LogNotBuiltOnce(NotBuilt::Borders, "Territory borders");
}
