#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WMemInit.h"

#include <GL/glew.h>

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
}

void CTerrainDisplay::Shutdown()
{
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
    // Untextured until the terrain textures are built.
    gTerrainDisp->Draw();
    if (mGridShown)
        DrawGrid();
}

void CTerrainDisplay::DrawGrid() const
{
    // Lifted a little so the lines are not lost in the ground they follow.
    constexpr float kLift = 5.0f;
    const float spacing = gTerrain->GetGridSpacing();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int axis = 0; axis < 2; ++axis)
        for (int line = 0; line < ROAMSIZE; ++line)
        {
            glBegin(GL_LINE_STRIP);
            for (int step = 0; step < ROAMSIZE; ++step)
            {
                const float x = static_cast<float>(axis == 0 ? line : step) * spacing;
                const float y = static_cast<float>(axis == 0 ? step : line) * spacing;
                glVertex3f(x, y, gTerrain->GetHeight(x, y) + kLift);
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

void CTerrainDisplay::ReleaseGraphics()
{
    LogNotBuiltOnce(NotBuilt::Forests, "Forests and grass");
}

void CTerrainDisplay::ShowTerritoryBorders(bool)
{
    LogNotBuiltOnce(NotBuilt::Borders, "Territory borders");
}

void CTerrainDisplay::GenerateForest(const char*, void*, int, int, int)
{
    LogNotBuiltOnce(NotBuilt::ForestGeneration, "Forest generation");
}
