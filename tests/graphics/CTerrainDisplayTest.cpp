/*
 * Checks the terrain display from set-up to shutdown, both by its data and by what it draws.
 * Constructing a display creates the renderer, Setup creates the terrain and reads the table,
 * textures and water shader, and Shutdown or the destructor frees the two engine objects. Tests
 * therefore write their files and settings before Setup, and point gMap at a local map before
 * anything that works on cells. The drawing tests look through GroundView, which runs one draw
 * hook and reads one pixel back. Most of the state is reached through the globals gTerrain,
 * gTerrainDisp and gMap, whose old values are kept in ScopedGlobal objects.
 */
#include "source/graphics/CTerrainDisplay.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TerrainTableWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both engine globals must be null at the start, because the tests check which call creates them:
// the constructor makes gTerrainDisp, and gTerrain stays null until Setup.
class TerrainDisplayTest : public testing::Test
{
protected:
    ScopedGlobal<WTerrain*> mTerrain{gTerrain};
    ScopedGlobal<WTerrainDisplay*> mTerrainDisp{gTerrainDisp};

    void SetUp() override
    {
        ASSERT_EQ(gTerrain, nullptr);
        ASSERT_EQ(gTerrainDisp, nullptr);
    }
};

TEST_F(TerrainDisplayTest, SetUpMakesAFlatTerrainAndItsRendererAndShutDownFreesBoth)
{
    auto display = std::make_unique<CTerrainDisplay>();
    ASSERT_NE(gTerrainDisp, nullptr);
    EXPECT_EQ(gTerrain, nullptr);

    display->Setup();
    ASSERT_NE(gTerrain, nullptr);
    EXPECT_EQ(gTerrainDisp->GetTerrain(), gTerrain);
    EXPECT_FLOAT_EQ(gTerrain->GetHeightScale(), 75.0f);
    EXPECT_FLOAT_EQ(gTerrain->GetGridSpacing(), 1000.0f);
    // Two opposite corners and one point off the diagonal stand for the whole grid. Height byte
    // 127 is the flat level; the drawing tests below take it as world height 0.
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{64, 17}, std::pair{ROAMSIZE - 1, ROAMSIZE - 1}})
    {
        EXPECT_EQ(gTerrain->GetHeightByte(i, j), 127) << i << "," << j;
        EXPECT_EQ(gTerrain->GetFlag(i, j), 1) << i << "," << j;
    }
    EXPECT_EQ(gTerrainDisp->GetTextureCount(), MAXROAMTEXTURES);
    EXPECT_EQ(gTerrainDisp->GetMaterialCount(), MAXROAMTEXTURES);
    EXPECT_EQ(gTerrainDisp->GetDecalCount(), 0);

    // A second set-up replaces the terrain and keeps the renderer's block.
    const void* block = gTerrainDisp->GetData();
    display->Setup();
    EXPECT_EQ(gTerrainDisp->GetData(), block);
    EXPECT_EQ(gTerrainDisp->GetTerrain(), gTerrain);

    display->Shutdown();
    EXPECT_EQ(gTerrain, nullptr);
    EXPECT_EQ(gTerrainDisp, nullptr);
    // The destructor runs after an explicit Shutdown here, so it has to cope with a renderer that
    // is already gone.
    display.reset();
    EXPECT_EQ(gTerrainDisp, nullptr);
}

TEST_F(TerrainDisplayTest, DestroyingAnUnshutDisplayFreesTheEngineTerrain)
{
    auto display = std::make_unique<CTerrainDisplay>();
    display->Setup();
    display.reset();
    EXPECT_EQ(gTerrain, nullptr);
    EXPECT_EQ(gTerrainDisp, nullptr);
}

TEST_F(TerrainDisplayTest, CellOverlayKeepsItsSwitchAndMode)
{
    CTerrainDisplay display;
    EXPECT_TRUE(display.IsCellOverlayOn());
    EXPECT_EQ(display.GetCellOverlayMode(), 0);

    struct Case
    {
        uint8_t mMode;
        bool mOn;
    };
    // The mode and the switch are set independently: choosing a mode must not turn the overlay on,
    // and switching it off must not reset the mode. Mode 2 appears both off and on for that
    // reason.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{2, true}, Case{0, true}})
    {
        display.SetCellOverlayMode(c.mMode);
        display.SetCellOverlay(c.mOn);
        EXPECT_EQ(display.IsCellOverlayOn(), c.mOn) << int(c.mMode);
        EXPECT_EQ(display.GetCellOverlayMode(), c.mMode);
    }
}

// The overlay colours the map's cells by their blocking bits in modes 1 and 2, leaves them in
// mode 0 (the grid) and whitens them when switched off; the 'g' toggle is the same switch.
TEST_F(TerrainDisplayTest, CellOverlayColoursTheMapsCellsByTheModesBlockingBit)
{
    ScopedGlobal<CMap*> savedMap(gMap);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(12, 12, 0));
    CTerrainDisplay display;
    display.Setup();
    constexpr int kGround[2] = {2, 3};
    constexpr int kFlying[2] = {4, 3};
    constexpr int kSteep[2] = {6, 3};
    constexpr int kPlain[2] = {8, 8};
    // Reset may leave flags of its own on cells, so they are cleared first, up to and including
    // the row and column at the map's size. After this only the cells marked below carry a
    // blocking bit.
    for (int x = 0; x <= map.GetSizeX(); ++x)
        for (int y = 0; y <= map.GetSizeY(); ++y)
            map.GetCell(x, y)->mFlags = 0;
    // Bit 0x80 is the one mode 1 turns red and 0x40 the one mode 2 turns red, so each marked cell
    // must stay white in the other mode.
    map.GetCell(kGround[0], kGround[1])->mFlags = 0x80;
    map.GetCell(kFlying[0], kFlying[1])->mFlags = 0x40;
    // The height is raised at (7, 3), the next cell in x, while (6, 3) is the one expected to turn
    // orange. The step between neighbours counts, not a flag, so the colour is the same in modes 1
    // and 2.
    map.GetCell(kSteep[0] + 1, kSteep[1])->mHeight = 10;
    // The colour is read from the terrain vertex with the cell's own indices, so this works only
    // once Setup has created gTerrain.
    const auto colourAt = [](const int (&cell)[2]) {
        const uint8_t* c = gTerrain->GetVertex(cell[0], cell[1])->mColour;
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    using Rgb = std::array<int, 3>;
    const Rgb white{255, 255, 255};
    const Rgb red{255, 0, 0};
    const Rgb orange{255, 128, 0};
    struct Case
    {
        uint8_t mMode;
        bool mOn;
        Rgb mGround, mFlying, mSteep, mPlain;
    };
    // The rows run in order on one display and depend on each other. The last row expects the
    // colours of mode 1 because the row before it left them there, and that row in turn shows that
    // the colours come back after the overlay was switched off.
    const Case cases[] = {
        {1, true, red, white, orange, white},
        {2, true, white, red, orange, white},
        {1, false, white, white, white, white},
        {1, true, red, white, orange, white},
        {0, true, red, white, orange, white}, // the grid alone: the colours stay
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mMode) << (c.mOn ? " on" : " off"));
        display.SetCellOverlayMode(c.mMode);
        display.SetCellOverlay(c.mOn);
        EXPECT_EQ(colourAt(kGround), c.mGround);
        EXPECT_EQ(colourAt(kFlying), c.mFlying);
        EXPECT_EQ(colourAt(kSteep), c.mSteep);
        EXPECT_EQ(colourAt(kPlain), c.mPlain);
        EXPECT_EQ(display.IsGridShown(), c.mOn && c.mMode == 0);
    }
    // The last case left the overlay on in mode 0. The first toggle switches it off and whitens
    // the cells; the second switches it on again with the mode unchanged, so the grid shows.
    display.ToggleGrid();
    EXPECT_FALSE(display.IsCellOverlayOn());
    EXPECT_EQ(colourAt(kGround), white);
    display.ToggleGrid();
    EXPECT_TRUE(display.IsGridShown());
}

TEST_F(TerrainDisplayTest, OverlayEntriesAreNumberedInOrderAndClearingKeepsTheCount)
{
    CTerrainDisplay display;
    OverlayList* blobs = display.CreateLineSet(10.0f, nullptr, 0);
    OverlayList* flags = display.CreateLineSet(4.0f, nullptr, 2);
    ASSERT_EQ(display.GetOverlayLists().size(), 2u);
    EXPECT_EQ(&display.GetOverlayLists().front(), blobs);
    EXPECT_EQ(&display.GetOverlayLists().back(), flags);
    EXPECT_FLOAT_EQ(flags->mLift, 4.0f);
    EXPECT_EQ(flags->mFrame, 2);
    EXPECT_EQ(flags->mHidden, 0);

    // A new entry starts hidden and just off the map at (-10, -10), so a caller has to give it a
    // place and clear mHidden before it can be seen.
    OverlayEntry& first = blobs->Add();
    EXPECT_EQ(first.mHidden, 1);
    EXPECT_FLOAT_EQ(first.mX, -10.0f);
    EXPECT_FLOAT_EQ(first.mY, -10.0f);
    EXPECT_EQ(first.mRotation, 2);
    EXPECT_EQ(first.mOnWater, 0);
    for (uint8_t byte : first.mColour)
        EXPECT_EQ(byte, 255);

    first.mSize = 300.0f;
    OverlayEntry& second = blobs->Add();
    // Callers keep pointers to their entries while more are added.
    EXPECT_FLOAT_EQ(first.mSize, 300.0f);
    EXPECT_EQ(first.mNumber, 0);
    EXPECT_EQ(second.mNumber, 1);
    // Numbers are counted per set: the first entry of this set is 0 although the other set has
    // already given out 0 and 1.
    EXPECT_EQ(flags->Add().mNumber, 0);

    blobs->Clear();
    EXPECT_TRUE(blobs->mEntries.empty());
    // Clear drops the entries but not the counter, so after 0 and 1 the next number is 2 and an
    // old number is not given out again.
    EXPECT_EQ(blobs->Add().mNumber, 2);
}

// Writes a table whose records can be told apart: record i is named "ground<i>" and has scales 2 +
// i and 5 + i. Record 86 thus has scales 88 and 91 and takes its image from a file named ground86.
// The display needs 89 records; the short-table test passes 88.
void WriteTerrainTable(int records)
{
    TerrainTableWriter writer;
    for (int i = 0; i < records; ++i)
    {
        TerrainWriterRecord record;
        record.mName = "ground" + std::to_string(i);
        record.mUScale = 2.0f + static_cast<float>(i);
        record.mVScale = 5.0f + static_cast<float>(i);
        writer.mRecords.push_back(record);
    }
    std::filesystem::create_directories("terrain");
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(writer.Save("terrain/terrain.slb"));
}

// A 2 x 2 texture of one colour, "terrain/textures/<name>.spa" as the table names it.
void WriteFlatTexture(const std::string& name, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> pixels;
    // Four pixels of four bytes each, in the order red, green, blue, alpha, with alpha fully
    // opaque.
    for (int k = 0; k < 4; ++k)
        pixels.insert(pixels.end(), {red, green, blue, 255});
    SpaWriter image;
    image.AddSingleImageFrame(2, 2, 2, pixels);
    std::filesystem::create_directories("terrain/textures");
    ASSERT_TRUE(image.Save("terrain/textures/" + name + ".spa"));
}

TEST_F(TerrainDisplayTest, SetUpLogsItsStepsInOrderAndTakesTheTablesScales)
{
    WriteTerrainTable(89);
    CTerrainDisplay display;
    display.Setup();
    // The logged counts add up to the table's 89 records: 4 special, 1 common and 7 groups of 12,
    // which is 4 + 1 + 84.
    ExpectLinesInOrder(ReadLog(), {"Setup Terrain", "- Load Data File", "- Special Textures (4)", "- Create Object",
                                   "- Create Renderer", "- Common Textures (1)", "- Light Textures (12)",
                                   "- Nature Textures (12)", "- Magic Textures (12)", "- War Textures (12)",
                                   "- Machines Textures (12)", "- Undead Textures (12)", "- Neutral Textures (12)",
                                   "- Grass"});
    EXPECT_EQ(CountOf(ReadLog(), "mInfo"), 0u);
    // The water records' scales become 40 over their value; the others stay as written.
    for (int i : {86, 87})
    {
        EXPECT_FLOAT_EQ(display.GetTerrainInfo(i)->mUScale, 40.0f / (2.0f + static_cast<float>(i))) << i;
        EXPECT_FLOAT_EQ(display.GetTerrainInfo(i)->mVScale, 40.0f / (5.0f + static_cast<float>(i))) << i;
    }
    // Record 85 lies directly before the water records and must keep its written scale, 2 + 85 =
    // 87.
    EXPECT_FLOAT_EQ(display.GetTerrainInfo(85)->mUScale, 87.0f);
    for (int slot : {0, 1, 13, 84})
    {
        EXPECT_FLOAT_EQ(gTerrainDisp->GetTilingU(slot), 2.0f + static_cast<float>(slot)) << slot;
        EXPECT_FLOAT_EQ(gTerrainDisp->GetTilingV(slot), 5.0f + static_cast<float>(slot)) << slot;
    }
    EXPECT_EQ(display.GetTextureCount(), MAXROAMTEXTURES);

    // A second set-up reads the file again rather than scaling the scales twice.
    display.Setup();
    // Record 86 is written with 88, so one set-up gives 40 / 88. Scaling that result again would
    // give 40 / (40 / 88) = 88, the written value.
    EXPECT_FLOAT_EQ(display.GetTerrainInfo(86)->mUScale, 40.0f / 88.0f);
}

TEST_F(TerrainDisplayTest, AShortTableLogsTheAssertionAndFillsNoSlot)
{
    // One record short of the 89 needed. The table is then refused as a whole, so even record 0,
    // which is in the file, is not available.
    WriteTerrainTable(88);
    CTerrainDisplay display;
    display.Setup();
    EXPECT_EQ(CountOf(ReadLog(), "Assertion failed: mInfo"), 1u);
    ASSERT_NE(gTerrain, nullptr);
    EXPECT_EQ(display.GetTerrainInfo(0), nullptr);
    for (int slot : {0, 1, 85})
    {
        // Tiling 1 is the untouched value; a slot filled from this table would show 2 + slot, so
        // at least 2.
        EXPECT_FLOAT_EQ(gTerrainDisp->GetTilingU(slot), 1.0f) << slot;
        EXPECT_EQ(gTerrainDisp->GetMaterial(slot)->mImage, nullptr) << slot;
    }
    // Slots outside the terrain display's 86 are refused.
    display.LoadTerrainTexture(86);
    display.LoadTerrainTexture(-1);
    EXPECT_EQ(CountOf(ReadLog(), "Terrain texture slot"), 2u);
}

TEST_F(TerrainDisplayTest, TerritoryBordersLineThePlayableEdgeWithoutCorners)
{
    ScopedGlobal<CMap*> savedMap(gMap);
    CMap map;
    gMap = &map;
    // 16 playable cells a side and a margin of 2 around them: 20 cells.
    ASSERT_TRUE(map.Reset(16, 16, 2));
    ASSERT_EQ(map.GetSizeX(), 20);
    CTerrainDisplay display;
    // The two border sets do not exist until the borders are shown for the first time.
    EXPECT_EQ(display.GetBorderList(0), nullptr);
    display.ShowTerritoryBorders(true);
    OverlayList* horizontal = display.GetBorderList(0);
    OverlayList* vertical = display.GetBorderList(1);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_FLOAT_EQ(horizontal->mLift, 0.35f);
    // Cells 3 to 17 along each of the two edges of each direction.
    ASSERT_EQ(horizontal->mEntries.size(), 30u);
    ASSERT_EQ(vertical->mEntries.size(), 30u);
    for (const OverlayEntry& e : horizontal->mEntries)
    {
        EXPECT_TRUE(e.mY == 2000.0f || e.mY == 18000.0f) << e.mY;
        EXPECT_GE(e.mX, 3000.0f);
        EXPECT_LE(e.mX, 17000.0f);
    }
    for (const OverlayEntry& e : vertical->mEntries)
    {
        EXPECT_TRUE(e.mX == 2000.0f || e.mX == 18000.0f) << e.mX;
        EXPECT_GE(e.mY, 3000.0f);
        EXPECT_LE(e.mY, 17000.0f);
    }
    const OverlayEntry& first = horizontal->mEntries.front();
    EXPECT_EQ(first.mHidden, 0);
    EXPECT_FLOAT_EQ(first.mSize, 250.0f);
    EXPECT_EQ(first.mRotation, 2);
    EXPECT_EQ(first.mOnWater, 0);
    // Alpha comes first, then red, green and blue: this is a dark red at about half opacity.
    EXPECT_EQ((std::array<int, 4>{first.mColour[0], first.mColour[1], first.mColour[2], first.mColour[3]}),
              (std::array<int, 4>{128, 184, 0, 0}));

    // Shown again, the sets are refilled rather than grown; hidden, they are emptied.
    display.ShowTerritoryBorders(true);
    EXPECT_EQ(horizontal->mEntries.size(), 30u);
    // Showing the borders twice must reuse the same two sets, which also keeps the pointers taken
    // above valid.
    EXPECT_EQ(display.GetOverlayLists().size(), 2u);
    display.ShowTerritoryBorders(false);
    EXPECT_TRUE(horizontal->mEntries.empty());
    EXPECT_TRUE(vertical->mEntries.empty());
}

TEST_F(TerrainDisplayTest, WaterRectangleIsCopiedAndNoneClearsItsId)
{
    CTerrainDisplay display;
    EXPECT_EQ(display.GetWaterRect().mWaterId, -1);
    const WaterRect rect{2, 3, 18, 17, 7};
    display.SetWaterRect(&rect);
    EXPECT_EQ(display.GetWaterRect().mX2, 18);
    EXPECT_EQ(display.GetWaterRect().mWaterId, 7);
    // Passing null resets only the id and leaves the old corners in place, so the id has to be
    // checked before the corners are used.
    display.SetWaterRect(nullptr);
    EXPECT_EQ(display.GetWaterRect().mWaterId, -1);
    EXPECT_EQ(display.GetWaterRect().mY2, 17);
}

TEST_F(TerrainDisplayTest, DecalsAndDebugStripsDrawOnlyOnShownMapsOfAtLeast21Cells)
{
    GlTestWindow window;
    ASSERT_TRUE(window.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    CMap map;
    gMap = &map;
    CTerrainDisplay display;
    display.Setup();
    OverlayList* decals = display.CreateLineSet(1.0f, nullptr, 0);
    OverlayEntry& decal = decals->Add();
    decal.mHidden = 0;
    decal.mSize = 100000.0f; // far past the map: only its cells are touched
    struct Case
    {
        int mSide;
        bool mShown;
        bool mDrawn;
    };
    // The first row has a large enough map that is not shown, the second a shown map one cell too
    // small, and the third sits exactly on the limit of 21. Each condition is thus tested on its
    // own.
    const Case cases[] = {{40, false, false}, {20, true, false}, {21, true, true}, {64, true, true}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(map.Reset(c.mSide, c.mSide, 0));
        display.SetMapShown(c.mShown);
        DebugLineStrip strip;
        // Two points of x, y and z each, the smallest strip that makes a line.
        strip.mPoints = {0.0f, 0.0f, 10.0f, 5000.0f, 5000.0f, 10.0f};
        // A fresh strip replaces the old one for each case, so a mDrawn set by an earlier case
        // cannot be mistaken for this one's.
        display.GetDebugLines().assign(1, strip);
        display.DrawWaterAndDecals();
        EXPECT_EQ(display.GetDebugLines().front().mDrawn, c.mDrawn ? 1 : 0) << c.mSide << " " << c.mShown;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.mSide;
    }
    display.Shutdown();
}

// A window and a camera, by default looking straight down on (20500, 20500) from 8000 up (a cell
// is about 19 pixels across), to read back what the draw hooks put on the screen.
class GroundView
{
public:
    GroundView(const std::array<float, 3>& eye = {20500.0f, 20500.0f, 8000.0f},
               const std::array<float, 3>& target = {20500.0f, 20500.0f, 0.0f},
               const std::array<float, 3>& up = {0.0f, 1.0f, 0.0f})
    {
        mCamera.SetEye(eye.data());
        mCamera.SetTarget(target.data());
        mCamera.SetUp(up.data());
        mCamera.SetNearFar(10.0f, 100000.0f);
    }
    bool IsReady() const { return mWindow.IsReady(); }

    // Clears to the colour, draws one hook (the first or the second) and reads the pixel over the
    // world point.
    uint32_t PixelAfterDrawing(CTerrainDisplay& display, float x, float y, float z, bool firstHook = false,
                               uint32_t clear = kBlack)
    {
        mWindow.Clear(clear);
        // The order matters: the 3D state and the camera must be in place before the hook draws,
        // and Project must run while they still apply, so that the pixel read is the one over the
        // world point. The z passed in counts too, as the water lies lower than the ground.
        gRenderState->Begin3D();
        mCamera.Apply();
        if (firstHook)
            display.Draw();
        else
            display.DrawWaterAndDecals();
        float px = 0.0f;
        float py = 0.0f;
        gRenderState->Project(x, y, z, &px, &py);
        return mWindow.ReadPixel(static_cast<int>(px), static_cast<int>(py));
    }

    // Packed colours keep alpha in the low byte, then red, green and blue, so this is opaque black
    // and 0x0000FFFF is opaque red.
    static constexpr uint32_t kBlack = 0x000000FF;

private:
    // Declared before mCamera, so CAMERA is saved before the view's own camera is built and put
    // back after that camera is destroyed.
    ScopedGlobal<WCamera*> mSavedCamera{CAMERA};
    GlTestWindow mWindow{128, 128};
    WCamera mCamera;
};

TEST_F(TerrainDisplayTest, DecalsColourTheGroundUnderThemOnly)
{
    constexpr uint32_t kBlack = GroundView::kBlack;
    constexpr uint32_t kRed = 0x0000FFFF;
    GroundView view;
    ASSERT_TRUE(view.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(40, 40, 0));
    CTerrainDisplay display;
    display.Setup();
    display.SetMapShown(true);
    OverlayList* set = display.CreateLineSet(1.0f, nullptr, 0);
    OverlayEntry& shown = set->Add();
    shown.mHidden = 0;
    shown.mX = 20500.0f;
    shown.mY = 20500.0f;
    // The size reaches this far to each side of the centre: the square covers 19000 to 22000. The
    // case at 21800, 19200 is 1300 away on both axes and inside, the one at 22400 is 1900 away and
    // outside.
    shown.mSize = 1500.0f;
    // Decal colours start with alpha, so these bytes are opaque red. With red first they would
    // mean yellow with no opacity.
    const uint8_t red[4] = {255, 255, 0, 0};
    std::memcpy(shown.mColour, red, sizeof red);
    // This entry keeps the hidden state it was created with. It covers 17000 to 18000 in x, clear
    // of the shown decal's edge at 19000, so red there could come only from this entry.
    OverlayEntry& hidden = set->Add();
    hidden.mX = 17500.0f;
    hidden.mY = 20500.0f;
    hidden.mSize = 500.0f;
    std::memcpy(hidden.mColour, red, sizeof red);

    const auto pixelAt = [&](float x, float y) { return view.PixelAfterDrawing(display, x, y, 0.0f); };
    struct Case
    {
        const char* mName;
        float mX, mY;
        uint32_t mExpected;
    };
    const Case cases[] = {
        {"centre", 20500.0f, 20500.0f, kRed},
        {"inside the square's edge", 21800.0f, 19200.0f, kRed},
        {"past the square", 22400.0f, 20500.0f, kBlack},
        {"under the hidden decal", 17500.0f, 20500.0f, kBlack},
    };
    for (const Case& c : cases)
    {
        const uint32_t actual = pixelAt(c.mX, c.mY);
        EXPECT_TRUE(ColoursNearRgb(actual, c.mExpected, 8)) << c.mName << ": " << DescribeColour(actual);
    }
    // A hidden set and an unshown map draw nothing.
    set->mHidden = 1;
    EXPECT_TRUE(ColoursNearRgb(pixelAt(20500.0f, 20500.0f), kBlack, 8));
    set->mHidden = 0;
    display.SetMapShown(false);
    EXPECT_TRUE(ColoursNearRgb(pixelAt(20500.0f, 20500.0f), kBlack, 8));
    display.Shutdown();
}

TEST_F(TerrainDisplayTest, WaterCoversTheMapInItsSurfaceTexture)
{
    constexpr uint32_t kBlack = GroundView::kBlack;
    constexpr uint32_t kBlue = 0xFF0000FF;
    GroundView view;
    ASSERT_TRUE(view.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    WriteTerrainTable(89);
    // Record 86 supplies the water surface. The file must exist before Setup, which loads the
    // textures.
    WriteFlatTexture("ground86", 0, 0, 255);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(40, 40, 0));
    CTerrainDisplay display;
    display.Setup();
    // The water lies at the map's water height, 5 height steps of 75 below flat ground.
    const auto centrePixel = [&] { return view.PixelAfterDrawing(display, 20500.0f, 20500.0f, -375.0f); };
    struct Case
    {
        int mSide;
        bool mShown;
        uint32_t mExpected;
    };
    // Maps under 21 cells a side and unshown maps get no water.
    const Case cases[] = {{40, true, kBlue}, {40, false, kBlack}, {20, true, kBlack}, {21, true, kBlue}};
    // The display is set up once and the map is reset under it, so the size has to be looked at
    // when drawing. A map of 21 cells reaches to 21000, which still takes in the point at 20500.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(map.Reset(c.mSide, c.mSide, 0));
        display.SetMapShown(c.mShown);
        const uint32_t actual = centrePixel();
        EXPECT_TRUE(ColoursNearRgb(actual, c.mExpected, 8)) << c.mSide << " " << c.mShown << ": " << DescribeColour(actual);
    }
    display.Shutdown();
}

TEST_F(TerrainDisplayTest, BlackCurtainsHangBelowTheMapEdges)
{
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    // From outside the map's x = 0 edge, level with the ground, looking in and down.
    GroundView view({-6000.0f, 20500.0f, -1000.0f}, {0.0f, 20500.0f, -3000.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(view.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(40, 40, 0));
    CTerrainDisplay display;
    display.Setup();
    // The overlay starts switched on in mode 0, which shows the grid. It is switched off so that
    // grid lines cannot colour the pixel.
    display.SetCellOverlay(false);
    for (bool shown : {true, false})
    {
        display.SetMapShown(shown);
        // The curtains belong to the first hook. The screen is cleared to white because black on
        // black could not be told from nothing drawn; the point lies on the x = 0 edge, 3000 below
        // the ground.
        const uint32_t actual = view.PixelAfterDrawing(display, 0.0f, 20500.0f, -3000.0f, true, kWhite);
        EXPECT_TRUE(ColoursNearRgb(actual, shown ? GroundView::kBlack : kWhite, 8))
            << shown << ": " << DescribeColour(actual);
    }
    display.Shutdown();
}

// Shore waves stand along the water rectangle's edges, added onto what lies behind them, and only
// while the map has a rectangle.
TEST_F(TerrainDisplayTest, ShoreWavesRunAlongTheWaterRectangleOnly)
{
    // From inside the rectangle's x = 10 edge, level with the higher waves only, looking across it.
    GroundView view({14000.0f, 20500.0f, 450.0f}, {10000.0f, 20500.0f, 450.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(view.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    WriteTerrainTable(89);
    WriteFlatTexture("ground86", 0, 0, 255);
    // Record 88 supplies the waves. Its red is 200 rather than 255, so a single wave added to
    // black gives 200, while two on top of each other would saturate and fail the check.
    WriteFlatTexture("ground88", 200, 0, 0);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(40, 40, 0));
    CTerrainDisplay display;
    display.Setup();
    display.SetMapShown(true);
    const WaterRect rect{10, 10, 30, 30, 1};
    struct Case
    {
        const WaterRect* mRect;
        int mStrips;
        uint32_t mExpected;
    };
    // 0x0000C8FF is opaque with red 0xC8 = 200, the wave texture's own colour over the black
    // background. Without a rectangle no strip is counted and the pixel stays black.
    const Case cases[] = {{&rect, 8, 0x0000C8FF}, {nullptr, 0, GroundView::kBlack}};
    for (const Case& c : cases)
    {
        display.SetWaterRect(c.mRect);
        const uint32_t actual = view.PixelAfterDrawing(display, 10000.0f, 20500.0f, 450.0f);
        EXPECT_EQ(display.GetShoreStripsDrawn(), c.mStrips);
        EXPECT_TRUE(ColoursNearRgb(actual, c.mExpected, 8)) << c.mStrips << ": " << DescribeColour(actual);
    }
    // The waves' own clock runs at a tenth of the frame time.
    const float before = display.GetWaveTime();
    ScopedGlobal<float> savedDelta(gFrameDeltaSeconds);
    gFrameDeltaSeconds = 0.5f;
    display.Update();
    // 0.5 seconds of frame time moves the waves by 0.05. The difference is compared, so the clock
    // may already have a value.
    EXPECT_FLOAT_EQ(display.GetWaveTime() - before, 0.05f);
    display.Shutdown();
}

// With shaders on, the water draws through "./terrain/water.fx": the surface tinted 30 % towards
// the fog colour, read through the reflection texture also when that sampler is not on the unit
// the surface is bound to. A water.fx that does not compile is logged and the plain surface is
// drawn.
TEST_F(TerrainDisplayTest, TheWaterShaderTintsTheSurfaceAndABrokenOneLeavesItPlain)
{
    GroundView view;
    ASSERT_TRUE(view.IsReady());
    ScopedGlobal<CMap*> savedMap(gMap);
    ScopedGlobal<CGameSettings*> savedSettings(gGameSettings);
    CGameSettings settings;
    // Shaders must be on before Setup, since that is where water.fx is compiled and its result
    // logged.
    settings.mUseShaders = true;
    gGameSettings = &settings;
    WriteTerrainTable(89);
    WriteFlatTexture("ground86", 0, 0, 255);
    CMap map;
    gMap = &map;
    ASSERT_TRUE(map.Reset(40, 40, 0));
    const std::string shader = ReadWholeFile(std::filesystem::path(VESK_SOURCE_DIR) / "data/terrain/water.fx");
    ASSERT_FALSE(shader.empty());
    // Another sampler first: the reflection texture's sampler takes the second unit.
    std::string secondUnit = shader;
    const size_t reflect = secondUnit.find("parameter sampler2D gReflectTex;");
    ASSERT_NE(reflect, std::string::npos);
    secondUnit.insert(reflect, "parameter sampler2D gFirst;\n");
    const struct
    {
        const char* mName;
        std::string mEffect;
        const char* mLogged;
        uint32_t mExpected;
    } cases[] = {
        {"compiled", shader, "  - Shader Loaded Successfully!", PackColour(77, 0, 178, 255)},
        {"second unit", secondUnit, "  - Shader Loaded Successfully!", PackColour(77, 0, 178, 255)},
        {"broken", "technique Water { pass { fragment { void main() { oops } } } }", "  - Shader Compile Error: ",
         PackColour(0, 0, 255, 255)},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile("terrain/water.fx", c.mEffect));
        // Two cases expect the same log line, so the search starts at the log's length before this
        // Setup; otherwise the first case's line would satisfy the second.
        const size_t before = ReadLog().size();
        CTerrainDisplay display;
        display.Setup();
        display.SetMapShown(true);
        EXPECT_NE(ReadLog().find(c.mLogged, before), std::string::npos) << c.mName;
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        // The red fog may reach the pixel only through the shader. The broken case has the same
        // fog settings and still expects plain blue.
        glFogfv(GL_FOG_COLOR, red);
        glFogf(GL_FOG_START, 0.0f);
        glFogf(GL_FOG_END, 0.0f);
        const uint32_t actual = view.PixelAfterDrawing(display, 20500.0f, 20500.0f, -375.0f);
        EXPECT_TRUE(ColoursNearRgb(actual, c.mExpected, 10)) << c.mName << ": " << DescribeColour(actual);
        // What draws next (the interface, the next frame's ground) must not go through the water.
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0) << c.mName;
        display.Shutdown();
    }
}

} // namespace
