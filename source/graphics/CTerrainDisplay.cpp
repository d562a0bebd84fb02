#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WMemInit.h"
#include "source/graphics/CTerrainDisplay_Forest.h"
#include "source/sharedNetwork/CMap.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

CTerrainDisplay* gTerrainDisplay = nullptr;

namespace {

constexpr int kTerrainTextureSlots = 86;
constexpr float kHeightStep = 75.0f;
constexpr float kCellSize = 1000.0f;
constexpr uint8_t kFlatHeight = 127;
// The cell grid: lines just above the ground, every tenth wider and darker.
constexpr float kGridLift = 10.0f;
constexpr float kGridMajorWidth = 5.0f;
constexpr float kGridMinorWidth = 3.0f;
constexpr uint8_t kGridMajorAlpha = 114;
constexpr uint8_t kGridMinorAlpha = 72;
// Cell colours, as terrain vertex colour words (alpha low, then red, green, blue).
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kOrange = 0x0080FFFF;
constexpr uint8_t kGroundBlocked = 0x80;
constexpr uint8_t kFlyingBlocked = 0x40;
// Cells whose normal leans further than this from the vertical count as steep.
constexpr float kSteepNormal = 0.9f;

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
    if (IsGridShown())
        DrawGrid();
}

void CTerrainDisplay::DrawGrid() const
{
    const float spacing = gTerrain->GetGridSpacing();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int axis = 0; axis < 2; ++axis)
        for (int line = 0; line < ROAMSIZE; ++line)
        {
            // Every tenth line stands out.
            const bool major = line % 10 == 0;
            glLineWidth(major ? kGridMajorWidth : kGridMinorWidth);
            glColor4ub(0, 0, 0, major ? kGridMajorAlpha : kGridMinorAlpha);
            glBegin(GL_LINE_STRIP);
            for (int step = 0; step < ROAMSIZE; ++step)
            {
                const int i = axis == 0 ? line : step;
                const int j = axis == 0 ? step : line;
                const float height = static_cast<float>(gTerrain->GetHeightByte(i, j) - kFlatHeight) * kHeightStep;
                glVertex3f(static_cast<float>(i) * spacing, static_cast<float>(j) * spacing, height + kGridLift);
            }
            glEnd();
        }
    glPopAttrib();
}

void CTerrainDisplay::DrawWaterAndDecals()
{
    if (mMapShown)
        LogNotBuiltOnce(NotBuilt::WaterAndDecals, "Terrain water and decals");
}

void CTerrainDisplay::SetCellOverlay(bool on)
{
    mCellOverlayOn = on ? 1 : 0;
    // Mode 0 is the grid alone: the cells keep their colours.
    if (on && mCellOverlayMode == 0)
        return;
    if (!gTerrain || !gMap)
        return;
    const int lastX = std::min<int>(gMap->GetSizeX(), ROAMSIZE - 1);
    const int lastY = std::min<int>(gMap->GetSizeY(), ROAMSIZE - 1);
    for (int x = 0; x <= lastX; ++x)
        for (int y = 0; y <= lastY; ++y)
            gTerrain->SetVertexColour(x, y, on ? CellColour(x, y) : kWhite);
    if (gTerrainDisp)
        gTerrainDisp->RebuildRect(0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
}

uint32_t CTerrainDisplay::CellColour(int x, int y) const
{
    uint8_t blockedBit = 0;
    if (mCellOverlayMode == 1)
        blockedBit = kGroundBlocked;
    else if (mCellOverlayMode == 2)
        blockedBit = kFlyingBlocked;
    else
        return kBlack;
    const MapCell* cell = gMap->GetCell(x, y);
    if (cell && (cell->mFlags & blockedBit))
        return kRed;
    float normal[3] = {0.0f, 0.0f, 1.0f};
    if (gMap->GetCellNormal(x, y, normal) && normal[2] <= kSteepNormal)
        return kOrange;
    return kWhite;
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
