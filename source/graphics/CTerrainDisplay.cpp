/*
 * Builds the ground and draws it with everything that lies on it. Setup loads the terrain table,
 * then replaces the global terrain, hands it to the global renderer and fills the renderer's
 * texture slots; Shutdown undoes this. Draw renders the edge curtains, forests, grass, ground and
 * grid, and DrawWaterAndDecals adds the blended layers: decal sets, debug lines, water and shore
 * waves. Update only advances two clocks, which the water and wave drawing turn into texture
 * movement. Other displays put decals on the ground by asking for a set and keeping pointers into
 * it.
 */
#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMemInit.h"
#include "source/game/CGameSettings.h"
#include "source/graphics/CTerrainDisplay_Forest.h"
#include "source/graphics/CWaterEffect.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CMap.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

CTerrainDisplay* gTerrainDisplay = nullptr;

namespace {

// Valid slots run from 0 to 85; LoadTerrainTexture refuses others.
constexpr int kTerrainTextureSlots = 86;
constexpr float kHeightStep = 75.0f;
constexpr float kCellSize = 1000.0f;
// The height byte that lies at world height 0. Each step is 75 units, so byte 131 is 300 up and
// byte 125 is 150 down.
constexpr uint8_t kFlatHeight = 127;
// The cell grid: lines just above the ground, every tenth wider and darker.
constexpr float kGridLift = 10.0f;
constexpr float kGridMajorWidth = 5.0f;
constexpr float kGridMinorWidth = 3.0f;
constexpr uint8_t kGridMajorAlpha = 114;
constexpr uint8_t kGridMinorAlpha = 72;
// Cell colours, as terrain vertex colour words (alpha low, then red, green, blue).
constexpr uint32_t kWhite = ColourWord(255, 255, 255);
constexpr uint32_t kBlack = ColourWord(0, 0, 0);
constexpr uint32_t kRed = ColourWord(255, 0, 0);
constexpr uint32_t kOrange = ColourWord(255, 128, 0);
constexpr uint8_t kGroundBlocked = 0x80;
constexpr uint8_t kFlyingBlocked = 0x40;
constexpr int kWrapRepeat = 1;
constexpr int kWrapClamp = 2;
// The water records' scales become this over their value.
constexpr float kWaterScaleBase = 40.0f;
// Territory borders: decals a quarter cell wide along the playable area's edge.
constexpr float kBorderLift = 0.35f;
constexpr float kBorderSize = 250.0f;
constexpr uint8_t kBorderColour[4] = {128, 184, 0, 0}; // alpha, red, green, blue
// The black curtains hang this far below the ground along the map's edges.
constexpr float kCurtainDepth = 4000000.0f;
// Maps smaller than this on either side show no decals and no water.
constexpr int kMinDecalMapSize = 21;
constexpr float kDecalAlphaFloor = 0.001f;
constexpr float kWaterTimeRate = 0.025f;
constexpr float kWaterScroll = 0.2684f;
constexpr float kWaterInset = 10.0f;
constexpr float kLowerWaterDrop = 2.0f;
constexpr float kLowerWaterShift = 0.3f;
// The map's water cells lie at or below this height.
constexpr float kWaterLevel = static_cast<float>(CMap::kWaterHeight) * kHeightStep;
constexpr float kWallTopLift = 8.0f;
constexpr const char* kWaterEffectFile = "./terrain/water.fx";
constexpr float kWaveTimeRate = 0.1f;
constexpr float kWaveHeight = 300.0f;
constexpr float kSurfHeight = 600.0f;
// Cells whose normal leans further than this from the vertical count as steep.
constexpr float kSteepNormal = 0.9f;

} // namespace

// Callers such as the spell circle keep the address of the entry they get, so adding more entries
// must not move those already in the list.
OverlayEntry& OverlayList::Add()
{
    OverlayEntry& entry = mEntries.emplace_back();
    entry.mNumber = mNextNumber++;
    return entry;
}

CTerrainDisplay::CTerrainDisplay()
    : mWaterEffect(std::make_unique<CWaterEffect>())
    , mForest(std::make_unique<TerrainForestState>())
{
    // Shutdown deletes this global renderer, so Setup makes the same test and can build it anew.
    if (!gTerrainDisp)
        gTerrainDisp = new WTerrainDisplay(kTerrainTextureSlots);
}

CTerrainDisplay::~CTerrainDisplay()
{
    Shutdown();
}

void CTerrainDisplay::Update()
{
    // The water clock gains 0.025 a second and DrawWaterPlane multiplies it by 0.2684, so the
    // texture slides about 0.0067 repeats a second, one whole repeat in roughly 149 seconds.
    mWaterTime += gFrameDeltaSeconds * kWaterTimeRate;
    mWaveTime += gFrameDeltaSeconds * kWaveTimeRate;
}

// Can run more than once: textures, table and terrain are replaced, while an existing renderer is
// kept. The table has to be loaded before the texture steps, and the renderer needs its terrain
// before its lists are built.
void CTerrainDisplay::Setup()
{
    LogMessage("Setup Terrain\n");
    LogMessage("- Load Data File\n");
    ReleaseSpecialTextures();
    if (mTable.Load("terrain/terrain.slb"))
        for (int i : {TerrainTable::kWaterSurface, TerrainTable::kWaterLayer})
        {
            TerrainInfo* info = mTable.GetInfo(i);
            // Turns the table's value into the number of repeats across the whole water surface: 8
            // becomes 5. This must happen once per load, as a second pass would turn 5 back into
            // 8; the table was freed just above, so the values are fresh.
            info->mUScale = kWaterScaleBase / info->mUScale;
            info->mVScale = kWaterScaleBase / info->mVScale;
        }
    LoadSpecialTextures();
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
    // The terrain given to a kept renderer in an earlier set-up has just been deleted, so the new
    // one goes in before any other call on the renderer.
    gTerrainDisp->SetTerrain(gTerrain);
    gTerrainDisp->SetTuning(10000000.0f, 0, 100, 5.0f);
    gTerrainDisp->SetCamera(CAMERA);
    gTerrainDisp->BuildTextureLists(0, kTerrainTextureSlots, 0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
    // Without a block the display has no materials and draws nothing; a set-up run again keeps
    // the block it has.
    if (!gTerrainDisp->GetData())
    {
        const WTerrainDataHeader header{gTerrainDisp->GetTextureCount(), 0};
        // Freed here only when SetData refuses it. Once accepted, the block stays with the
        // renderer and must not be freed here too.
        void* block = TrackedMalloc(sizeof header);
        if (block)
        {
            std::memcpy(block, &header, sizeof header);
            if (!gTerrainDisp->SetData(block, sizeof header))
                TrackedFree(block);
        }
    }
    LoadSlotTextures();
    SetupGrass();
    SetupWater();
}

void CTerrainDisplay::SetupWater()
{
    LogMessage("- Water\n");
    // Released before the settings test, so a set-up run with shaders turned off does not keep the
    // effect of an earlier one.
    mWaterEffect->Release();
    if (!gGameSettings || !gGameSettings->mUseShaders)
        return;
    if (mWaterEffect->Load(kWaterEffectFile, {}))
    {
        // A release (the set-up before) leaves the effect switched off.
        mWaterEffect->SetEnabled(true);
        LogMessage("  - Shader Loaded Successfully!\n");
    }
    else
        LogMessage("  - Shader Compile Error: %s", mWaterEffect->GetLoadError().c_str());
}

void CTerrainDisplay::LoadSpecialTextures()
{
    LogMessage("- Special Textures (%d)\n", 4);
    if (!mTable.IsLoaded())
        return;
    for (int i = 0; i < 4; ++i)
    {
        // Image i belongs to record kFirstSpecial + i. The drawing methods find their image by the
        // same offset, so the array and the record order must change together.
        const int record = TerrainTable::kFirstSpecial + i;
        // The water layers tile; the shore waves run along u.
        const bool repeats = record == TerrainTable::kWaterSurface || record == TerrainTable::kWaterLayer ||
                             record == TerrainTable::kShoreWaves;
        const TerrainInfo& info = *mTable.GetInfo(record);
        if (gLogLevel > 0)
            LogMessage("  - %s\n", TerrainTable::Name(info));
        mSpecialTextures[i] = LoadTableImage(info, repeats ? kWrapRepeat : kWrapClamp);
    }
}

// A record without a name, or with an empty one, gives null. A name such as "grass" gives
// "terrain/textures/grass.spa".
WImageSPA* CTerrainDisplay::LoadTableImage(const TerrainInfo& info, int wrap)
{
    if (!info.mName || !*info.mName.Get())
        return nullptr;
    const std::string path = std::string("terrain/textures/") + info.mName.Get() + ".spa";
    return WGraphicUtils::LoadImage(path.c_str(), wrap);
}

void CTerrainDisplay::LoadSlotTextures()
{
    LogMessage("- Common Textures (%d)\n", 1);
    if (!mTable.IsLoaded())
    {
        // Without a table the group headings are still logged, but no tiling or image is set.
        for (int g = 0; g < TerrainTable::kFactionGroups; ++g)
            LogMessage("- %s Textures (%d)\n", GetFactionName(1u << g), TerrainTable::kGroupSize);
        return;
    }
    for (int slot = 0; slot <= TerrainTable::kFactionGroups * TerrainTable::kGroupSize; ++slot)
    {
        // Slot 0 is the common texture and each group starts one slot after a multiple of
        // kGroupSize, so remainder 1 marks its first slot. Slot 1 selects faction bit 0 and slot
        // kGroupSize + 1 selects bit 1.
        if (slot % TerrainTable::kGroupSize == 1)
            LogMessage("- %s Textures (%d)\n", GetFactionName(1u << (slot / TerrainTable::kGroupSize)),
                       TerrainTable::kGroupSize);
        const TerrainInfo& info = *mTable.GetInfo(slot);
        // Every slot gets its tiling now, even those whose image comes later, because
        // LoadTerrainTexture sets only the image.
        gTerrainDisp->SetTiling(slot, info.mUScale, info.mVScale);
        // Only the common texture and the first faction texture load now; map loading asks for
        // the others it uses.
        if (slot <= 1)
            LoadTerrainTexture(slot);
    }
    // The last slot shows the common texture until a sky colours it.
    gTerrainDisp->SetMaterialImage(TerrainTable::kFirstSpecial, LoadTableImage(*mTable.GetInfo(0), kWrapRepeat), 0,
                                   true);
}

// Frees the table along with the images, so a TerrainInfo pointer must not be kept across this
// call. Code that reads records tests mTable.IsLoaded() first.
void CTerrainDisplay::ReleaseSpecialTextures()
{
    for (WImageSPA*& image : mSpecialTextures)
        WGraphicUtils::ReleaseImage(image);
    mTable.Free();
}

void CTerrainDisplay::Shutdown()
{
    mWaterEffect->Release();
    ReleaseSpecialTextures();
    for (WImageSPA*& image : mBorderImages)
        WGraphicUtils::ReleaseImage(image);
    ReleaseGraphics();
    // The renderer lets go of the terrain before the terrain is deleted.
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
    DrawEdgeCurtains();
    DrawForestsAndGrass();
    // Untextured until the terrain textures are built.
    gTerrainDisp->Draw();
    if (IsGridShown())
        DrawGrid();
}

void CTerrainDisplay::DrawEdgeCurtains() const
{
    if (!gMap)
        return;
    // A side of n cells has n + 1 grid points, 0 to n, and the last point the terrain holds is
    // ROAMSIZE - 1. That is why the size is capped there and the loop below includes its end.
    const int sizeX = std::min<int>(gMap->GetSizeX(), ROAMSIZE - 1);
    const int sizeY = std::min<int>(gMap->GetSizeY(), ROAMSIZE - 1);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor4ub(0, 0, 0, 255);
    // Two edges along x (y = 0 and y = height), two along y (x = 0 and x = width).
    for (const auto& [alongX, line, count] :
         {std::tuple{true, 0, sizeX}, std::tuple{true, sizeY, sizeX}, std::tuple{false, 0, sizeY},
          std::tuple{false, sizeX, sizeY}})
    {
        glBegin(GL_QUAD_STRIP);
        for (int step = 0; step <= count; ++step)
        {
            const int x = alongX ? step : line;
            const int y = alongX ? line : step;
            const float top = GroundHeight(x, y);
            // Each step adds a point on the ground and one far beneath it, so the strip follows
            // the slope of the edge without gaps.
            glVertex3f(static_cast<float>(x) * kCellSize, static_cast<float>(y) * kCellSize, top);
            glVertex3f(static_cast<float>(x) * kCellSize, static_cast<float>(y) * kCellSize, top - kCurtainDepth);
        }
        glEnd();
    }
    glPopAttrib();
}

// Covers the whole ROAMSIZE grid, whatever the size of the map. The terrain is not tested here,
// since Draw has already done so.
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
            // OpenGL does not accept a width change between glBegin and glEnd, so each line is a
            // strip of its own.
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

// Sets the blending, alpha test and texture mode that the four steps share, and restores them at
// the end. The pushed groups do not include the depth mask or the matrix mode, so a step that
// changes those has to put them back itself, as DrawShoreWaves does.
void CTerrainDisplay::DrawWaterAndDecals()
{
    if (!mMapShown || !gMap || !gTerrain || !gTerrainDisp || !gTerrainDisp->GetData())
        return;
    // Tested before the push, so an early return leaves the attribute stack balanced.
    if (gMap->GetSizeX() < kMinDecalMapSize || gMap->GetSizeY() < kMinDecalMapSize)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, kDecalAlphaFloor);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const OverlayList& list : mOverlayLists)
        DrawOverlayList(list);
    DrawDebugLines();
    DrawWaterPlane();
    DrawShoreWaves();
    glPopAttrib();
}

// Takes grid point indices, not world units, and reads gTerrain without a test. The drawing
// methods here rely on the checks made in Draw and DrawWaterAndDecals.
float CTerrainDisplay::GroundHeight(int x, int y)
{
    return static_cast<float>(gTerrain->GetHeightByte(x, y) - kFlatHeight) * kHeightStep;
}

void CTerrainDisplay::DrawOverlayList(const OverlayList& list) const
{
    if (list.mHidden)
        return;
    // A set without a usable frame is still drawn, in the plain colours of its entries.
    WPixmap* pixmap = list.mTexture ? list.mTexture->GetFramePixmap(list.mFrame) : nullptr;
    if (pixmap)
    {
        glEnable(GL_TEXTURE_2D);
        pixmap->Bind();
    }
    else
        glDisable(GL_TEXTURE_2D);
    // Decals touch only the map's own cells, whatever their centre and size.
    const int lastX = std::min<int>(gMap->GetSizeX(), ROAMSIZE - 1) - 1;
    const int lastY = std::min<int>(gMap->GetSizeY(), ROAMSIZE - 1) - 1;
    glBegin(GL_TRIANGLES);
    for (const OverlayEntry& entry : list.mEntries)
    {
        // The size is half the side and the side is a divisor below, so zero and negative sizes
        // are skipped; written this way, the test also skips a NaN.
        if (entry.mHidden || !(entry.mSize > 0.0f))
            continue;
        const float left = entry.mX - entry.mSize;
        const float top = entry.mY - entry.mSize;
        const float side = 2.0f * entry.mSize;
        // Finds the cells the square touches. Centre 5000 and size 1000 span 4000 to 6000, giving
        // cells 4 and 5; the ceiling less one keeps out cell 6, which is only met at its edge.
        // Parts beyond the map are cut off by the limits.
        const int firstCellX = std::max(0, static_cast<int>(std::floor(left / kCellSize)));
        const int firstCellY = std::max(0, static_cast<int>(std::floor(top / kCellSize)));
        const int endCellX = std::min(lastX, static_cast<int>(std::ceil((left + side) / kCellSize)) - 1);
        const int endCellY = std::min(lastY, static_cast<int>(std::ceil((top + side) / kCellSize)) - 1);
        glColor4ub(entry.mColour[1], entry.mColour[2], entry.mColour[3], entry.mColour[0]);
        const auto vertex = [&](int x, int y) {
            // Whole cells are drawn so that the decal bends with the ground, which takes the
            // coordinates outside 0 to 1. With centre 5000 and size 250, the points at 4000, 5000
            // and 6000 get u = -1.5, 0.5 and 2.5. The picture fills only its square when the image
            // was loaded with clamping.
            float u = (static_cast<float>(x) * kCellSize - left) / side;
            float v = (static_cast<float>(y) * kCellSize - top) / side;
            // Each pass is a quarter turn about the middle: corner (0, 0) goes to (0, 1), then (1,
            // 1), then (1, 0). Masking with 3 makes four turns equal none.
            for (int turn = 0; turn < (entry.mRotation & 3); ++turn)
            {
                const float turned = v;
                v = 1.0f - u;
                u = turned;
            }
            glTexCoord2f(u, v);
            glVertex3f(static_cast<float>(x) * kCellSize, static_cast<float>(y) * kCellSize,
                       GroundHeight(x, y) + list.mLift);
        };
        for (int cx = firstCellX; cx <= endCellX; ++cx)
            for (int cy = firstCellY; cy <= endCellY; ++cy)
            {
                // The same diagonal as the terrain's, alternating with the cell's parity.
                if ((cx + cy) % 2 == 0)
                {
                    for (const auto& [x, y] : {std::pair{cx, cy}, std::pair{cx + 1, cy}, std::pair{cx + 1, cy + 1},
                                               std::pair{cx, cy}, std::pair{cx + 1, cy + 1}, std::pair{cx, cy + 1}})
                        vertex(x, y);
                }
                else
                {
                    for (const auto& [x, y] : {std::pair{cx, cy}, std::pair{cx + 1, cy}, std::pair{cx, cy + 1},
                                               std::pair{cx + 1, cy}, std::pair{cx + 1, cy + 1}, std::pair{cx, cy + 1}})
                        vertex(x, y);
                }
            }
    }
    glEnd();
}

void CTerrainDisplay::DrawWaterPlane() const
{
    const TerrainInfo* surface = mTable.IsLoaded() ? mTable.GetInfo(TerrainTable::kWaterSurface) : nullptr;
    const TerrainInfo* layer = mTable.IsLoaded() ? mTable.GetInfo(TerrainTable::kWaterLayer) : nullptr;
    WImageSPA* image = mSpecialTextures[TerrainTable::kWaterSurface - TerrainTable::kFirstSpecial];
    if (!surface || !layer || !image || image->GetFrameCount() < 1)
        return;
    // The surface's animation runs on the world time.
    const int frame = image->GetFrameRate() > 0.0f
                          ? static_cast<int>(mForest->mWorldTime * image->GetFrameRate()) % image->GetFrameCount()
                          : 0;
    // With 8 frames at 10 a second, world time 1.25 gives 12 % 8, frame 4. A rate of zero stays on
    // frame 0.
    WPixmap* pixmap = image->GetFramePixmap(frame);
    if (!pixmap)
        return;
    glEnable(GL_TEXTURE_2D);
    // Bound first: the shader reflects the frame's texture, which exists once it is uploaded.
    pixmap->Bind();
    // When shaders are off or Begin fails, the same geometry is drawn without the effect, and End
    // is then skipped so that it pairs only with a successful Begin. The side walls lie inside the
    // pair and get the same look as the surface.
    const bool shaded = gGameSettings && gGameSettings->mUseShaders &&
                        mWaterEffect->Begin(mForest->mWorldTime, pixmap->GetTextureName());
    glColor4ub(255, 255, 255, 255);
    DrawSideWalls();
    // As t grows, the lower sheet's u rises and its v falls, while the upper sheet's do the
    // reverse, so the two slide against each other. Both use the same image; the layer record
    // supplies only the lower sheet's scales.
    const float t = mWaterTime * kWaterScroll;
    const float left = kWaterInset;
    const float bottom = kWaterInset;
    const float right = static_cast<float>(gMap->GetSizeX()) * kCellSize - kWaterInset;
    const float top = static_cast<float>(gMap->GetSizeY()) * kCellSize - kWaterInset;
    const float su = surface->mUScale;
    const float sv = surface->mVScale;
    const float ru = layer->mUScale;
    const float rv = layer->mVScale;
    struct Corner
    {
        float mX, mY, mLowerU, mLowerV, mUpperU, mUpperV;
    };
    const Corner corners[4] = {
        {right, bottom, t + ru + kLowerWaterShift, -t, 1.0f - t + su, t},
        {right, top, t + ru + kLowerWaterShift, rv - t, 1.0f - t + su, sv + t},
        {left, top, t + kLowerWaterShift, rv - t, 1.0f - t, sv + t},
        {left, bottom, t + kLowerWaterShift, -t, 1.0f - t, t},
    };
    glBegin(GL_QUADS);
    for (const Corner& c : corners)
    {
        // The lower sheet goes first so that the upper one, 2 units above, blends over it.
        glTexCoord2f(c.mLowerU, c.mLowerV);
        glVertex3f(c.mX, c.mY, kWaterLevel - kLowerWaterDrop);
    }
    for (const Corner& c : corners)
    {
        glTexCoord2f(c.mUpperU, c.mUpperV);
        glVertex3f(c.mX, c.mY, kWaterLevel);
    }
    glEnd();
    if (shaded)
        mWaterEffect->End();
}

void CTerrainDisplay::DrawSideWalls() const
{
    // From the ground (never above the water) up to just over the water, so no view along the
    // map's edge sees under the water's surface.
    const int width = gMap->GetSizeX();
    const int height = gMap->GetSizeY();
    glDisable(GL_CULL_FACE);
    const auto wall = [](int cells, const auto& point) {
        glBegin(GL_QUAD_STRIP);
        for (int cell = 0; cell <= cells; ++cell)
        {
            float x = 0.0f;
            float y = 0.0f;
            float ground = 0.0f;
            point(cell, x, y, ground);
            // Where the ground stands above the water the wall shrinks to the 8 units between the
            // water level and its lifted top.
            ground = std::min(ground, kWaterLevel);
            const auto u = static_cast<float>(cell);
            // One repeat per cell along the wall and one per 1000 units of depth: ground 2000
            // below the water gets v = 2.
            glTexCoord2f(u, (kWaterLevel - ground) * 0.001f);
            glVertex3f(x, y, ground);
            glTexCoord2f(u, 0.0f);
            glVertex3f(x, y, kWaterLevel + kWallTopLift);
        }
        glEnd();
    };
    const float right = static_cast<float>(width) * kCellSize - kWaterInset;
    const float top = static_cast<float>(height) * kCellSize - kWaterInset;
    // Only the terrain lookups need this cap, since grid points end at ROAMSIZE - 1.
    const int lastX = std::min(width, ROAMSIZE - 1);
    const int lastY = std::min(height, ROAMSIZE - 1);
    wall(lastY, [&](int cell, float& x, float& y, float& ground) {
        x = kWaterInset;
        y = static_cast<float>(cell) * kCellSize;
        ground = GroundHeight(0, cell);
    });
    wall(lastY, [&](int cell, float& x, float& y, float& ground) {
        x = right;
        y = static_cast<float>(cell) * kCellSize;
        ground = GroundHeight(lastX, cell);
    });
    wall(lastX, [&](int cell, float& x, float& y, float& ground) {
        x = static_cast<float>(cell) * kCellSize;
        y = kWaterInset;
        ground = GroundHeight(cell, 0);
    });
    wall(lastX, [&](int cell, float& x, float& y, float& ground) {
        x = static_cast<float>(cell) * kCellSize;
        y = top;
        ground = GroundHeight(cell, lastY);
    });
}

// Draws one upright sheet along a grid line, following the ground: its top is `height` above each
// point and it reaches `depth` down from there. With both at 600, as for the surf, the foot rests
// on the ground.
void CTerrainDisplay::DrawStrip(bool alongX, int line, int from, int to, float height, float depth,
                                float phase) const
{
    // The ends may come in either order: 7 to 3 draws points 3 to 7 with u from 0 to 4.
    if (from > to)
        std::swap(from, to);
    const int limit = ROAMSIZE - 1;
    if (line < 0 || line > limit)
        return;
    // A range wholly off one side collapses to a single point, and one pair of vertices makes no
    // quad, so nothing appears.
    from = std::clamp(from, 0, limit);
    to = std::clamp(to, 0, limit);
    glBegin(GL_QUAD_STRIP);
    for (int cell = from; cell <= to; ++cell)
    {
        const int gx = alongX ? cell : line;
        const int gy = alongX ? line : cell;
        const float x = static_cast<float>(gx) * kCellSize;
        const float y = static_cast<float>(gy) * kCellSize;
        const float ground = GroundHeight(gx, gy);
        const float top = ground + height;
        float bottom = top - depth;
        if (height == 0.0f && ground >= kWaterLevel + depth)
            bottom = kWaterLevel;
        const float u = static_cast<float>(cell - from);
        // A phase other than zero makes the foot's v swing between 0.35 and 0.65, differing from
        // cell to cell, so the picture stretches and shrinks as the phase advances. Phase zero
        // holds it at 1.
        const float v = phase != 0.0f
                            ? 0.5f + 0.15f * std::sin((static_cast<float>(cell) + phase + static_cast<float>(line)) * 10.0f)
                            : 1.0f;
        glTexCoord2f(u, v);
        glVertex3f(x, y, bottom);
        glTexCoord2f(u, 0.0f);
        glVertex3f(x, y, top);
    }
    glEnd();
}

void CTerrainDisplay::DrawShoreWaves()
{
    mShoreStripsDrawn = 0;
    // An id of -1 means there is no water rectangle; SetWaterRect sets it when given null.
    if (mWaterRect.mWaterId == -1)
        return;
    WImageSPA* image = mSpecialTextures[TerrainTable::kShoreWaves - TerrainTable::kFirstSpecial];
    WPixmap* pixmap = image ? image->GetFramePixmap(0) : nullptr;
    if (!pixmap)
        return;
    glEnable(GL_TEXTURE_2D);
    pixmap->Bind();
    // Thin sheets seen from either side.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Adds the texture to what is already there, so black parts vanish and the order of the sheets
    // does not matter. Depth writes are off so that one sheet does not hide another.
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glColor4ub(255, 255, 255, 255);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    const float w = mWaveTime;
    const WaterRect& r = mWaterRect;
    // Lays two sheets on each side: a tall one and one half as high whose phase runs three times
    // as fast. The counter goes up per call, reaching 8 after all four sides.
    const auto waves = [&](bool alongX, int line, int from, int to) {
        DrawStrip(alongX, line, from, to, kSurfHeight, kSurfHeight, w);
        DrawStrip(alongX, line, from, to, kWaveHeight, kWaveHeight, 3.0f * w);
        mShoreStripsDrawn += 2;
    };
    glTranslatef(0.5f * w, 0.0f, 0.0f);
    waves(false, r.mX1, r.mY1, r.mY2);
    waves(true, r.mY2, r.mX2, r.mX1);
    // This adds to the shift already on the matrix: 0.5w - w leaves -0.5w, so the last two sides
    // flow the opposite way to the first two.
    glTranslatef(-w, 0.0f, 0.0f);
    waves(false, r.mX2, r.mY2, r.mY1);
    waves(true, r.mY1, r.mX1, r.mX2);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDepthMask(GL_TRUE);
}

void CTerrainDisplay::DrawDebugLines()
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    for (DebugLineStrip& strip : mDebugLines)
    {
        // A strip is drawn in one pass and then skipped, so showing it again requires mDrawn to be
        // cleared.
        if (strip.mDrawn)
            continue;
        glColor3ub(strip.mColour[0], strip.mColour[1], strip.mColour[2]);
        glBegin(GL_LINE_STRIP);
        // Takes whole points only: 7 floats give two points and the last float is ignored.
        for (size_t i = 0; i + 2 < strip.mPoints.size(); i += 3)
            glVertex3f(strip.mPoints[i], strip.mPoints[i + 1], strip.mPoints[i + 2]);
        glEnd();
        strip.mDrawn = 1;
    }
}

void CTerrainDisplay::SetCellOverlay(bool on)
{
    // Stored before the returns below, so the flag changes even when there is no terrain or map to
    // colour.
    mCellOverlayOn = on ? 1 : 0;
    // Mode 0 is the grid alone: the cells keep their colours.
    if (on && mCellOverlayMode == 0)
        return;
    if (!gTerrain || !gMap)
        return;
    const int lastX = std::min<int>(gMap->GetSizeX(), ROAMSIZE - 1);
    const int lastY = std::min<int>(gMap->GetSizeY(), ROAMSIZE - 1);
    // Colours belong to grid points, so the loops include the far edge, one past the last cell.
    // Switching off paints them all white, whatever the mode.
    for (int x = 0; x <= lastX; ++x)
        for (int y = 0; y <= lastY; ++y)
            gTerrain->SetVertexColour(x, y, on ? CellColour(x, y) : kWhite);
    if (gTerrainDisp)
        gTerrainDisp->RebuildRect(0, 0, ROAMSIZE - 1, ROAMSIZE - 1);
}

// Mode 1 marks cells closed to ground movement, mode 2 those closed to flying, and other modes
// paint black. A blocked cell is red even when it is also steep; a null cell goes straight to the
// slope test.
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
    // For a normal of length one, 0.9 is a lean of about 26 degrees, so cells at that slope or
    // steeper turn orange.
    if (gMap->GetCellNormal(x, y, normal) && normal[2] <= kSteepNormal)
        return kOrange;
    return kWhite;
}

// The caller may keep the returned pointer, as the border lists and the spell circle do, so
// growing mOverlayLists must not move existing sets.
OverlayList* CTerrainDisplay::CreateLineSet(float lift, WImageSPA* texture, int frame)
{
    OverlayList& set = mOverlayLists.emplace_back();
    set.mLift = lift;
    set.mTexture = texture;
    set.mFrame = frame;
    return &set;
}

void CTerrainDisplay::LoadTerrainTexture(int slot)
{
    if (slot < 0 || slot >= kTerrainTextureSlots)
    {
        LogMessage("Terrain texture slot %d refused\n", slot);
        return;
    }
    const TerrainInfo* info = mTable.IsLoaded() ? mTable.GetInfo(slot) : nullptr;
    // A missing table, record or renderer is passed over silently, unlike a slot out of range; so
    // is a record with no image to load.
    if (!info || !gTerrainDisp)
        return;
    WImageSPA* image = LoadTableImage(*info, kWrapRepeat);
    if (!image)
        return;
    if (gLogLevel > 0)
        LogMessage("Terrain Texture Loaded: %s\n", TerrainTable::Name(*info));
    gTerrainDisp->SetMaterialImage(slot, image, 0, true);
}

void CTerrainDisplay::ResetTerrainTextures(bool flatten)
{
    if (flatten && gTerrain)
        gTerrain->Flatten(kFlatHeight);
    if (!gTerrainDisp)
        return;
    // Clears how much each texture covers the ground, but leaves the loaded images in their slots.
    for (int texture = 0; texture < gTerrainDisp->GetTextureCount(); ++texture)
        gTerrainDisp->FillTextureLayer(texture, 0.0f);
}

int CTerrainDisplay::GetTextureCount() const
{
    return gTerrainDisp ? gTerrainDisp->GetTextureCount() : 0;
}

void CTerrainDisplay::SetTerrainColour(int index, uint32_t colour)
{
    if (gTerrainDisp)
        gTerrainDisp->SetMaterialColourWord(index, colour);
}

// Copies the rectangle, so the caller's may go afterwards. Null changes only the id, which is
// enough to stop the shore waves.
void CTerrainDisplay::SetWaterRect(const WaterRect* rect)
{
    if (rect)
        mWaterRect = *rect;
    else
        mWaterRect.mWaterId = -1;
}

void CTerrainDisplay::ShowTerritoryBorders(bool show)
{
    if (!show || !gMap)
    {
        ClearBorders();
        return;
    }
    // A map 100 cells wide with a margin of 10 gets its lines at 10 and 90.
    const int margin = gMap->GetMargin();
    OutlineCells(margin, margin, gMap->GetSizeX() - margin, gMap->GetSizeY() - margin);
}

void CTerrainDisplay::ClearBorders()
{
    // Only the decals go; the sets stay so that OutlineCells can fill them again.
    for (OverlayList* list : mBorderLists)
        if (list)
            list->Clear();
}

void CTerrainDisplay::OutlineCells(int left, int top, int right, int bottom)
{
    ClearBorders();
    static const char* const kBorderImageNames[2] = {"terrain/textures/territory_horiz",
                                                     "terrain/textures/territory_vert"};
    for (int which = 0; which < 2; ++which)
    {
        // Image and set are made on first use and kept, as a new set for each call would pile up
        // in mOverlayLists.
        if (!mBorderImages[which])
            mBorderImages[which] = WGraphicUtils::LoadImage(kBorderImageNames[which], kWrapClamp);
        if (!mBorderLists[which])
            mBorderLists[which] = CreateLineSet(kBorderLift, mBorderImages[which], 0);
    }
    const auto place = [](OverlayList* list, int cellX, int cellY) {
        OverlayEntry& entry = list->Add();
        entry.mHidden = 0;
        entry.mX = static_cast<float>(cellX) * kCellSize;
        entry.mY = static_cast<float>(cellY) * kCellSize;
        // This is half the side, so each decal's square reaches 250 units to either side of its
        // grid point.
        entry.mSize = kBorderSize;
        std::memcpy(entry.mColour, kBorderColour, sizeof entry.mColour);
    };
    // The loops start one cell in: the corners get no decal.
    for (int j = left + 1; j < right; ++j)
    {
        // Image 0 serves the two edges along x and image 1 the two along y. With left 10 and right
        // 90, j runs from 11 to 89, giving 79 decals on each x edge.
        place(mBorderLists[0], j, top);
        place(mBorderLists[0], j, bottom);
    }
    for (int i = top + 1; i < bottom; ++i)
    {
        place(mBorderLists[1], left, i);
        place(mBorderLists[1], right, i);
    }
}
