/*
 * Drives CMap through loading, cell writing, passability, sealing, height queries and building
 * placement, and reads the results back from its cells, lists and log. The fixture writes a
 * building list, loads it into a real CBuildingManager and publishes that and a flat terrain
 * through the globals gBuildingManager and gTerrain before it creates the map. Map files come from
 * MapFileWriter and go through the disk, so loader and writer must agree on the layout. Two cell
 * arrays matter: GetCell reads the one that carries whole footprints, GetCellAt the base one,
 * where a building marks only its anchor.
 */
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Terrain/WTerrain.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMapTerrainLink.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/MapFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Building types of the fixture (index: code, footprint, height value). Types without an entry
// are 1-cell types "T%02d".
struct TypeSpec
{
    int mIndex;
    uint32_t mCode;
    uint8_t mFootprint;
    int32_t mHeight;
};
constexpr int kHouse = 1;
constexpr int kBarn = 2;    // 2 cells
constexpr int kQuarry = 3;  // 'SQry', 2 cells
constexpr int kMine = 4;    // 'GdMn'
constexpr int kKeep = 6;    // 3 cells, tall
constexpr int kWall = 10;
constexpr int kGrouped = 17;
constexpr int kFourCell = 28;
constexpr TypeSpec kSpecialTypes[] = {
    {kHouse, 'Hous', 1, 5}, {kBarn, 'Barn', 2, 0},  {kQuarry, 'SQry', 2, 0}, {kMine, 'GdMn', 1, 0},
    {kKeep, 'Keep', 3, 21}, {kWall, 'Wall', 1, 0},  {kGrouped, 'Grp1', 1, 0}, {kFourCell, 'Four', 2, 0},
};
constexpr int kNumTypes = 39;

// Saves types and stats in index order with the same code in both, so that list position and type
// number agree. ASSERT_TRUE returns on failure, which requires a helper that returns void.
void WriteBuildingTypes()
{
    BuildingListWriter writer;
    for (int type = 0; type < kNumTypes; ++type)
    {
        // The sum changes the last two characters of the code: type 27 adds 2 * 256 and 7, giving
        // 'Tb27'. An entry in kSpecialTypes then replaces the whole spec, so its code, footprint
        // and height win over the defaults.
        TypeSpec spec{type, static_cast<uint32_t>('Tb00' + (type / 10) * 256 + type % 10), 1, 0};
        for (const TypeSpec& special : kSpecialTypes)
            if (special.mIndex == type)
                spec = special;
        BuildingWriterType info;
        info.Values().typeId = spec.mCode;
        writer.AddType(info);
        BuildingStats stats{};
        stats.id = spec.mCode;
        stats.footprint = spec.mFootprint;
        stats.launchHeight = spec.mHeight;
        writer.AddStats(stats);
    }
    ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
}

// Records what the map asks of the display.
class FakeTerrainLink : public CMapTerrainLink
{
public:
    int GetTextureLayerCount() const override { return 14; }
    void FillTextureLayer(int layer, float weight) override { mFills.push_back({layer, weight}); }
    void SetTextureWeight(int x, int y, int layer, uint8_t weight) override
    {
        // Only full weight on the last of the 14 layers is counted. A counter instead of a flag
        // shows how often a cell was sealed, so a corner reached by both its row and its column
        // reads 2. The indexes are not checked, so x and y must lie from 0 to MAX_MAP_SIZE - 1.
        if (layer == 13 && weight == 255)
            ++mEdgeWeights[x][y];
    }
    bool GetEnvironmentColour(uint32_t& outColour) const override
    {
        outColour = 0x30201000u; // alpha 0, red 0x10, green 0x20, blue 0x30
        return true;
    }

    std::vector<std::pair<int, float>> mFills;
    int mEdgeWeights[MAX_MAP_SIZE][MAX_MAP_SIZE] = {};
};

class CMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        WriteBuildingTypes();
        mBuildings = std::make_unique<CBuildingManager>();
        mBuildings->Load();
        gBuildingManager = mBuildings.get();
        mTerrain = std::make_unique<WTerrain>();
        mTerrain->SetHeightScale(75.0f);
        mTerrain->SetGridSpacing(1000.0f);
        mTerrain->Flatten(kTerrainZeroHeight);
        gTerrain = mTerrain.get();
        mMap = std::make_unique<CMap>();
    }

    void TearDown() override
    {
        // The globals point at objects the fixture owns, so they are cleared before those objects
        // go away; otherwise they would dangle between tests.
        gBuildingManager = nullptr;
        gTerrain = nullptr;
    }

    // A flat 60 × 60 map without margin, passability built: cells 1..59 open.
    void MakeFlatMap()
    {
        ASSERT_TRUE(mMap->Reset(60, 60, 0));
        mMap->BuildPassability();
    }

    // A building as the battle and domain modes stamp one: ground-blocked footprint.
    void Place(int type, int x, int y, int footprint = 1)
    {
        mMap->SetSquareBlocking(x, y, static_cast<uint8_t>(type), footprint, 0, false, 1);
    }

    bool Open(int x, int y, bool flying) const
    {
        // A cell is open for one kind of movement when that kind's bit is clear; the other bit is
        // ignored. GetCell returns null outside 0..128, so callers must keep x and y inside.
        return !(mMap->GetCell(x, y)->mFlags & (flying ? kMapBlockedFlying : kMapBlockedGround));
    }

    std::unique_ptr<CBuildingManager> mBuildings;
    std::unique_ptr<WTerrain> mTerrain;
    std::unique_ptr<CMap> mMap;
};

// A 100 × 100 ".m2b" with a ramp along x, textures, a house, a quarry, doodads and areas.
MapFileWriter SampleM2b()
{
    // Heights rise by one step per ten columns: column 73 holds 73 / 10 = 7. The slope is gentle
    // enough to leave ramp cells open.
    MapFileWriter writer(100, 100);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y)
            writer.SetHeight(x, y, static_cast<int8_t>(x / 10));
    writer.SetTextureWeight(40, 41, 3, 77);
    writer.SetHeight(50, 50, -5);
    writer.SetHeight(51, 50, -4);
    writer.AddBuilding({kHouse, 0xC5, 40, 60});
    writer.AddBuilding({kQuarry, 0x02, 60, 40});
    writer.AddBuilding({kBarn, 0x01, 45, 45});
    writer.AddDoodad({81, 83, 5, 2, {9, 8}});
    writer.AddArea({31, 32, 40, 41, 'AREA'});
    return writer;
}
} // namespace

TEST_F(CMapTest, CellLookupsAndWritersStayInsideTheGrid)
{
    EXPECT_NE(mMap->GetCell(128, 128), nullptr);
    EXPECT_NE(mMap->GetCellAt(0, 128), nullptr);
    // These are the first indexes past either end of each axis: 128 is still a cell, 129 and -1
    // are not. The three writers must ignore such positions rather than write to a neighbouring
    // row.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{129, 0}, {0, 129}, {-1, 5}, {5, -1}})
    {
        EXPECT_EQ(mMap->GetCell(x, y), nullptr) << x << "," << y;
        EXPECT_EQ(mMap->GetCellAt(x, y), nullptr) << x << "," << y;
        mMap->SetCellValue(x, y, 1, 7, 7, 1);
        mMap->SetCellBlocking(x, y, 1, 7, true, 1);
        mMap->ClearCell(x, y, true);
    }
    // Rectangles and squares reaching past the grid touch only the cells inside it.
    mMap->ClearCells();
    mMap->FillRect(-5, -5, 500, 3, false, 1);
    EXPECT_FALSE(Open(0, 0, false));
    EXPECT_FALSE(Open(128, 3, false));
    EXPECT_TRUE(Open(128, 4, false));
    // Size 5 from (127, 1) spans columns 127..131 and rows -3..1, of which columns 127..128 and
    // rows 0..1 exist.
    mMap->FillSquare(127, 1, 5, true, 1);
    EXPECT_FALSE(Open(128, 0, true));
    EXPECT_TRUE(Open(126, 0, true));
    mMap->SetSquareBlocking(-3, 130, 2, 6, 1, false, 1);
    EXPECT_EQ(mMap->GetCell(2, 128)->mBuilding, 2);
}

TEST_F(CMapTest, CellBitWritersKeepTheBitsTheyDoNotOwn)
{
    MapCell* cell = mMap->GetCell(5, 6);
    // Writes building 9, 5 into bits 3-5, 3 into bits 0-2 and the ground bit 0x80, together 0x80 +
    // 0x28 + 0x03 = 0xAB. The flying bit 0x40 then gives 0xEB, and the later blocking call with
    // value 6 and ground 0 leaves 0x6E.
    mMap->SetCellValue(5, 6, 9, 5, 3, 1);
    EXPECT_EQ(cell->mBuilding, 9);
    EXPECT_EQ(cell->mFlags, 0x80 | 5 << 3 | 3);
    mMap->SetCellBlocked(5, 6, true, 1);
    EXPECT_EQ(cell->mFlags, 0xC0 | 5 << 3 | 3);
    mMap->SetCellBlocking(5, 6, 12, 6, false, 0);
    EXPECT_EQ(cell->mBuilding, 12);
    EXPECT_EQ(cell->mFlags, 0x40 | 5 << 3 | 6) << "ground cleared, bits 3-5 and the flying bit kept";
    mMap->ClearCell(5, 6, false);
    EXPECT_EQ(cell->mFlags, 0);
    EXPECT_EQ(cell->mBuilding, 12);
    mMap->ClearCell(5, 6, true);
    EXPECT_EQ(cell->mBuilding, kMapNoBuilding);
}

TEST_F(CMapTest, FootprintsGrowTowardsPlusXAndMinusY)
{
    MakeFlatMap();
    mMap->FillSquare(10, 20, 3, false, 1);
    // The scan reaches one cell beyond the 3 by 3 square on each side, so a footprint that is a
    // cell too wide or shifted is caught. The anchor (10, 20) holds the smallest x and the largest
    // y.
    for (int x = 9; x <= 13; ++x)
    {
        for (int y = 17; y <= 21; ++y)
        {
            const bool inside = x >= 10 && x <= 12 && y >= 18 && y <= 20;
            EXPECT_EQ(Open(x, y, false), !inside) << x << "," << y;
            EXPECT_TRUE(Open(x, y, true)) << x << "," << y;
        }
    }
    // IsAreaBlocked looks at the same square, and only at cells with a building.
    EXPECT_FALSE(mMap->IsAreaBlocked(3, 10, 20)) << "blocked cells without a building";
    Place(kHouse, 12, 18);
    EXPECT_TRUE(mMap->IsAreaBlocked(3, 10, 20));
    // These two squares miss the house at (12, 18) by one cell: the first covers rows 15..17, the
    // second starts at column 13. Squares that leave the grid count as blocked even with no
    // building there.
    EXPECT_FALSE(mMap->IsAreaBlocked(3, 10, 17));
    EXPECT_FALSE(mMap->IsAreaBlocked(3, 13, 20));
    EXPECT_TRUE(mMap->IsAreaBlocked(3, 127, 20)) << "reaches column 129";
    EXPECT_TRUE(mMap->IsAreaBlocked(2, 5, 0)) << "reaches row -1";
}

TEST_F(CMapTest, LoadingAnM2bUsesItsOwnMarginAndCopiesCellsToBothArrays)
{
    ASSERT_TRUE(SampleM2b().SaveM2b("maps/plain.m2b"));
    // The 7 is ignored for this layout: the margin stays 30, leaving 100 - 2 * 30 = 40 playable
    // cells per axis.
    ASSERT_TRUE(mMap->LoadMap("maps/plain", 7));
    EXPECT_EQ(mMap->GetSizeX(), 100);
    EXPECT_EQ(mMap->GetSizeY(), 100);
    EXPECT_EQ(mMap->GetMargin(), 30);
    EXPECT_EQ(mMap->GetCell(73, 2)->mHeight, 7);
    EXPECT_EQ(mMap->GetCellAt(73, 2)->mHeight, 7);
    EXPECT_EQ(mMap->GetCell(40, 41)->mTextureWeights[3], 77);
    EXPECT_EQ(mMap->GetCellAt(40, 41)->mTextureWeights[0], 255);
    EXPECT_EQ(mMap->GetCell(99, 99)->mBuilding, kMapNoBuilding);
    ASSERT_EQ(mMap->GetDoodads().size(), 1u);
    EXPECT_EQ(mMap->GetDoodads()[0].mExtra[1], 8);
    ASSERT_NE(mMap->FindArea('AREA'), nullptr);
    EXPECT_EQ(mMap->FindArea('AREA')->mY2, 41);
    EXPECT_EQ(mMap->FindArea('NONE'), nullptr);
    // The occupancy grid covers the 40 × 40 playable cells from the margin on.
    EXPECT_EQ(mMap->GetOccupancy().GetColumns(), 160);
    EXPECT_EQ(mMap->GetOccupancy().GetIndex(30000.0f, 30000.0f), 0);
    // The occupancy grid divides a cell into 4 by 4 squares of 250 units. From the margin corner
    // at 30000 the point lies 250 along x and 1000 along y: column 1, row 4, index 1 + 160 * 4 =
    // 641.
    EXPECT_EQ(mMap->GetOccupancy().GetIndex(30250.0f, 31000.0f), 1 + 160 * 4);
    EXPECT_EQ(mMap->GetOccupancy().GetIndex(29000.0f, 30000.0f), -1);

    // Wiping the cells first removes the flags the buildings brought, so the blocked cells seen
    // below come from BuildPassability. Its border includes the margin lines themselves: 30 and 70
    // are shut, 31 and 69 are open.
    mMap->ClearCells();
    mMap->BuildPassability();
    for (const int edge : {0, 1, 30, 70, 99, 100})
    {
        EXPECT_FALSE(Open(edge, 45, false)) << edge;
        EXPECT_FALSE(Open(edge, 45, true)) << edge;
        EXPECT_FALSE(Open(45, edge, true)) << edge;
    }
    EXPECT_TRUE(Open(31, 45, true));
    EXPECT_TRUE(Open(69, 69, false));
}

TEST_F(CMapTest, PassabilityBlocksWaterForGroundOnlyAndSteepSlopes)
{
    MapFileWriter writer = SampleM2b();
    writer.FillHeight(0);
    writer.SetHeight(50, 50, -5);
    writer.SetHeight(52, 52, -4);
    // A cliff: 20 steps between x = 60 and 61 make Dx = 20 at 60 and 61.
    for (int y = 0; y < 100; ++y)
        for (int x = 61; x < 100; ++x)
            writer.SetHeight(x, y, 20);
    ASSERT_TRUE(writer.SaveM2b("maps/plain.m2b"));
    ASSERT_TRUE(mMap->LoadMap("maps/plain.m2b", 0));
    mMap->BuildPassability();
    // Steep ground sets the ground bit and leaves the flying bit clear, as water does. The
    // difference at x = 63 is height(64) - height(62) = 20 - 20 = 0, so the plateau is open again
    // there.
    const struct
    {
        const char* name;
        int x, y;
        bool ground, flying;
    } cases[] = {
        {"water at -5", 50, 50, false, true},
        {"-4 on flat ground", 52, 52, true, true},
        {"cliff foot", 60, 55, false, true},
        {"cliff top", 61, 55, false, true},
        {"above the cliff", 63, 55, true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Open(c.x, c.y, false), c.ground) << c.name;
        EXPECT_EQ(Open(c.x, c.y, true), c.flying) << c.name;
    }
}

TEST_F(CMapTest, CellNormalsFollowTheHeightDifferencesExactly)
{
    ASSERT_TRUE(mMap->Reset(40, 40, 0));
    // Height 2·x along x, 1·y along y: Dx = 4 and Dy = 2 inside and, one-sided, at the edges.
    for (int x = 0; x <= 40; ++x)
        for (int y = 0; y <= 40; ++y)
            mMap->GetCell(x, y)->mHeight = static_cast<int8_t>(2 * x + y - 60);
    // Each component is the height difference times 75 / 1000: 4 * 0.075 = 0.3 and 2 * 0.075 =
    // 0.15, then the vector is scaled to length 1. At an edge only one neighbour exists, a step of
    // 2 along x, which must be doubled to give the same normal as inside.
    const float length = std::sqrt(0.3f * 0.3f + 0.15f * 0.15f + 1.0f);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {0, 0}, {39, 39}, {40, 12}, {1, 40}})
    {
        float normal[3];
        ASSERT_TRUE(mMap->GetCellNormal(x, y, normal));
        ExpectVecNear(normal, -0.3f / length, -0.15f / length, 1.0f / length);
    }
    EXPECT_FALSE(mMap->GetCellNormal(20, 20, nullptr));
    EXPECT_NE(ReadLog().find("normOut"), std::string::npos);
    float unused[3];
    EXPECT_FALSE(mMap->GetCellNormal(129, 0, unused));
}

TEST_F(CMapTest, BuildingRecordsStampTheirFootprintTowardsMinusY)
{
    ASSERT_TRUE(SampleM2b().SaveM2b("maps/plain.m2b"));
    ASSERT_TRUE(mMap->LoadMap("maps/plain", 0));
    // House (1 cell) at (40, 60) with flags 0xC5.
    EXPECT_EQ(mMap->GetCell(40, 60)->mBuilding, kHouse);
    // The record's 0xC5 is split: the low bits 0x05 go into mFlags and the top two, 0xC0, into
    // mBuildingBits. In mFlags those top two positions are the ground and flying block bits, so
    // copying them over would change passability.
    EXPECT_EQ(mMap->GetCell(40, 60)->mFlags, 0x05);
    EXPECT_EQ(mMap->GetCell(40, 60)->mBuildingBits, 0xC0);
    EXPECT_EQ(mMap->GetCellAt(40, 60)->mBuilding, kHouse) << "the anchor's base cell gets a copy";
    // Barn (2 cells) at (45, 45): cells 45..46 by 44..45 — it used to be stamped towards +y.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{45, 45}, {46, 45}, {45, 44}, {46, 44}})
        EXPECT_EQ(mMap->GetCell(x, y)->mBuilding, kBarn) << x << "," << y;
    EXPECT_EQ(mMap->GetCell(45, 46)->mBuilding, kMapNoBuilding);
    EXPECT_EQ(mMap->GetCellAt(45, 44)->mBuilding, kMapNoBuilding) << "only the anchor in the base array";
    // Quarry at (60, 40) stands one row lower: 60..61 by 38..39.
    EXPECT_EQ(mMap->GetCell(60, 40)->mBuilding, kMapNoBuilding);
    EXPECT_EQ(mMap->GetCell(61, 38)->mBuilding, kQuarry);
    EXPECT_EQ(mMap->GetCell(60, 39)->mBuilding, kQuarry);
    EXPECT_EQ(mMap->GetCell(60, 37)->mBuilding, kMapNoBuilding);
}

TEST_F(CMapTest, OldLayoutLandsInsideTheAskedMargin)
{
    MapFileWriter writer(40, 40);
    writer.SetHeight(0, 0, 9);
    writer.SetHeight(39, 39, -9);
    writer.SetRawBuilding(5, 6, kHouse, 0x83);
    writer.AddDoodad({10, 12, 1, 1, {0, 0}});
    writer.AddArea({1, 2, 3, 4, 'ZONE'});
    ASSERT_TRUE(writer.SaveRaw("maps/old.RAW"));
    // This layout takes the margin from the caller: 40 + 2 * 30 = 100. Cells and areas move by 30,
    // so (5, 6) becomes (35, 36); doodads count half-cells and move by 60, so 10 becomes 70.
    ASSERT_TRUE(mMap->LoadMap("maps/old.RAW", 30));
    EXPECT_EQ(mMap->GetSizeX(), 100);
    EXPECT_EQ(mMap->GetMargin(), 30);
    EXPECT_EQ(mMap->GetCell(30, 30)->mHeight, 9);
    EXPECT_EQ(mMap->GetCell(69, 69)->mHeight, -9);
    EXPECT_EQ(mMap->GetCellAt(35, 36)->mBuilding, kHouse);
    EXPECT_EQ(mMap->GetCell(35, 36)->mFlags, 0x83);
    EXPECT_EQ(mMap->GetDoodads().at(0).mX, 70);
    EXPECT_EQ(mMap->GetDoodads().at(0).mY, 72);
    EXPECT_EQ(mMap->FindArea('ZONE')->mX1, 31);
    EXPECT_EQ(mMap->FindArea('ZONE')->mY2, 34);
}

TEST_F(CMapTest, BadMapFilesAreRefusedAndLeaveTheMapCleared)
{
    const std::vector<uint8_t> good = SampleM2b().BuildM2b();
    // Two 16-bit sizes, then 11 bytes for each of the 100 * 100 cells, put the building count at
    // offset 110004. The doodad count follows that 2-byte count and three 6-byte records, 20 bytes
    // later.
    const size_t buildingCount = 4 + 11 * 100 * 100;
    const auto with = [&good](size_t offset, int16_t value) { return WithValueAt(good, offset, value); };
    // Each row spoils a file that otherwise loads. For the sizes, 59 is one less than the two
    // margins of 30 together, and 129 is one more than the grid can take.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the cells", std::vector<uint8_t>(good.begin(), good.begin() + 5000)},
        {"cut inside the areas", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"a building count past the end", with(buildingCount, 2000)},
        {"a negative building count", with(buildingCount, -1)},
        {"a doodad count past the end", with(buildingCount + 2 + 6 * 3, 30000)},
        {"below the margins", with(0, 59)},
        {"beyond the grid", with(2, 129)},
        {"a negative size", with(0, -100)},
    };
    for (const auto& c : cases)
    {
        // Starting each round from a filled map shows that a refused load clears it. The size is
        // 50 + 2 * 4 = 58, and the added doodad makes the later check for an empty list
        // meaningful.
        ASSERT_TRUE(mMap->Reset(50, 50, 4));
        mMap->GetDoodads().push_back({1, 1, 1, 1, {0, 0}});
        ASSERT_TRUE(WriteWholeFile("maps/bad.m2b", c.bytes));
        EXPECT_FALSE(mMap->LoadMap("maps/bad", 0)) << c.name;
        EXPECT_EQ(mMap->GetSizeX(), 58) << c.name << ": sizes stay as Clear left them";
        EXPECT_EQ(mMap->GetMargin(), 0) << c.name;
        EXPECT_TRUE(mMap->GetDoodads().empty()) << c.name;
        EXPECT_EQ(mMap->GetCell(45, 45)->mBuilding, kMapNoBuilding) << c.name;
        EXPECT_EQ(mMap->GetCell(45, 45)->mFlags, kMapBlockedBoth) << c.name;
        EXPECT_EQ(mMap->GetCell(45, 45)->mHeight, 0) << c.name;
    }
    EXPECT_FALSE(mMap->LoadMap("maps/missing", 0));

    // The older layout: short files and margins that would not fit.
    MapFileWriter old(40, 40);
    std::vector<uint8_t> raw = old.BuildRaw();
    raw.resize(raw.size() - 1);
    ASSERT_TRUE(WriteWholeFile("maps/short.map", raw));
    EXPECT_FALSE(mMap->LoadMap("maps/short.map", 0));
    ASSERT_TRUE(old.SaveRaw("maps/whole.map"));
    EXPECT_FALSE(mMap->LoadMap("maps/whole.map", 45));
    EXPECT_TRUE(mMap->LoadMap("maps/whole.map", 44));
    EXPECT_EQ(mMap->GetSizeX(), 128);
}

TEST_F(CMapTest, BuildingsAnchoredOutsideTheGridAreLeftOut)
{
    MapFileWriter writer(100, 100);
    // The limit is the grid, not the 100 by 100 map: 500 and 129 are refused, yet 127 is accepted.
    // The keep then spans columns 127..129 and rows -1..1, and only columns 127..128 and rows 0..1
    // are written.
    writer.AddBuilding({kHouse, 0, 500, 20});
    writer.AddBuilding({kHouse, 0, 20, 129});
    writer.AddBuilding({kKeep, 0, 127, 1}); // inside; its footprint is cut at the grid
    ASSERT_TRUE(writer.SaveM2b("maps/odd.m2b"));
    ASSERT_TRUE(mMap->LoadMap("maps/odd", 0));
    EXPECT_EQ(mMap->GetCell(127, 0)->mBuilding, kKeep);
    EXPECT_EQ(mMap->GetCell(128, 1)->mBuilding, kKeep);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("building 0 (type 1) anchored outside the map at (500, 20) left out"), std::string::npos);
    EXPECT_NE(log.find("building 1 (type 1) anchored outside the map at (20, 129) left out"), std::string::npos);
}

TEST_F(CMapTest, QuadrantsAreCroppedToTheirPlayableCells)
{
    MapFileWriter first(100, 100);
    first.SetHeight(30, 30, 3);
    first.SetHeight(69, 69, 4);
    ASSERT_TRUE(first.SaveM2b("maps/q3.m2b"));
    MapFileWriter second(100, 100);
    second.SetHeight(30, 30, 5);
    second.AddBuilding({kHouse, 0, 35, 35});
    second.AddDoodad({61, 61, 1, 1, {0, 0}});
    second.AddDoodad({60, 100, 2, 1, {0, 0}});  // x not above 60: dropped
    second.AddDoodad({100, 60, 3, 1, {0, 0}});  // y of 60 is kept
    second.AddArea({30, 30, 69, 69, 'QUAD'});
    ASSERT_TRUE(second.SaveM2b("maps/q1.m2b"));

    mMap->Clear(true, true, true);
    // Quadrant 3 starts at cell (0, 0), quadrant 1 at (40, 40). In the second file a cell moves by
    // -30 + 40, so the house at 35 lands on 45; a doodad moves by -60 + 80, so 61 becomes 81.
    ASSERT_TRUE(mMap->InsertMap("maps/q3", 3, true));
    EXPECT_EQ(mMap->GetSizeX(), 40);
    ASSERT_TRUE(mMap->InsertMap("maps/q1", 1, true));
    EXPECT_EQ(mMap->GetSizeX(), 80);
    EXPECT_EQ(mMap->GetSizeY(), 80);
    EXPECT_EQ(mMap->GetMargin(), 0);
    EXPECT_EQ(mMap->GetCell(0, 0)->mHeight, 3);
    EXPECT_EQ(mMap->GetCell(39, 39)->mHeight, 4);
    EXPECT_EQ(mMap->GetCell(40, 40)->mHeight, 5);
    EXPECT_EQ(mMap->GetCell(45, 45)->mBuilding, kHouse);
    ASSERT_EQ(mMap->GetDoodads().size(), 2u);
    EXPECT_EQ(mMap->GetDoodads()[0].mX, 81);
    EXPECT_EQ(mMap->GetDoodads()[1].mY, 80);
    EXPECT_EQ(mMap->FindArea('QUAD')->mX1, 40);

    EXPECT_FALSE(mMap->InsertMap("maps/q1", 4, true));
    EXPECT_FALSE(mMap->InsertMap("maps/q1", 1, false)) << "with its margins the map would pass 128 cells";
    EXPECT_EQ(mMap->GetSizeX(), 80);
}

// Older-layout quadrants carry their building bytes and land at the quadrant's corner; their
// doodads move by twice the offset (half-cells) and their areas by the offset.
TEST_F(CMapTest, OlderLayoutQuadrantsLandAtTheirCorner)
{
    MapFileWriter first(40, 40);
    first.SetHeight(0, 0, 3);
    first.SetHeight(39, 39, 4);
    first.SetRawBuilding(5, 6, kHouse, 2);
    first.AddDoodad({10, 12, 1, 1, {0, 0}});
    ASSERT_TRUE(first.SaveRaw("maps/oldq3.raw"));
    MapFileWriter second(40, 40);
    second.SetHeight(0, 0, 5);
    second.SetHeight(39, 39, 6);
    second.AddDoodad({4, 6, 2, 1, {0, 0}});
    second.AddArea({1, 2, 3, 4, 'OLDQ'});
    ASSERT_TRUE(second.SaveRaw("maps/oldq1.raw"));

    mMap->Clear(true, true, true);
    ASSERT_TRUE(mMap->InsertMap("maps/oldq3.raw", 3, true));
    EXPECT_EQ(mMap->GetSizeX(), 40);
    // This layout has no margin to strip, so the file's (0, 0) goes to (40, 40), a doodad x of 4
    // becomes 4 + 80 = 84 and an area edge of 1 becomes 41.
    ASSERT_TRUE(mMap->InsertMap("maps/oldq1.raw", 1, true));
    EXPECT_EQ(mMap->GetSizeX(), 80);
    EXPECT_EQ(mMap->GetSizeY(), 80);
    EXPECT_EQ(mMap->GetMargin(), 0);
    const struct
    {
        int x, y;
        int8_t height;
    } heights[] = {{0, 0, 3}, {39, 39, 4}, {40, 40, 5}, {79, 79, 6}, {40, 0, 0}, {0, 40, 0}};
    for (const auto& h : heights)
    {
        ASSERT_NE(mMap->GetCell(h.x, h.y), nullptr) << h.x << "," << h.y;
        EXPECT_EQ(mMap->GetCell(h.x, h.y)->mHeight, h.height) << h.x << "," << h.y;
    }
    EXPECT_EQ(mMap->GetCell(5, 6)->mBuilding, kHouse);
    EXPECT_EQ(mMap->GetCell(5, 6)->mFlags, 2);
    ASSERT_EQ(mMap->GetDoodads().size(), 2u);
    EXPECT_EQ(mMap->GetDoodads()[0].mX, 10);
    EXPECT_EQ(mMap->GetDoodads()[0].mY, 12);
    EXPECT_EQ(mMap->GetDoodads()[1].mX, 84);
    EXPECT_EQ(mMap->GetDoodads()[1].mY, 86);
    ASSERT_NE(mMap->FindArea('OLDQ'), nullptr);
    EXPECT_EQ(mMap->FindArea('OLDQ')->mX1, 41);
    EXPECT_EQ(mMap->FindArea('OLDQ')->mY2, 44);

    // Uncropped, its margins would take the map past 128 cells: refused, the map unchanged.
    EXPECT_FALSE(mMap->InsertMap("maps/oldq1.raw", 0, false));
    EXPECT_EQ(mMap->GetSizeX(), 80);
    EXPECT_EQ(mMap->GetDoodads().size(), 2u);
}

TEST_F(CMapTest, SealingCopiesTheLastRowAndColumnIntoTheEdge)
{
    FakeTerrainLink link;
    mMap->SetTerrainLink(&link);
    ASSERT_TRUE(mMap->Reset(10, 8, 0));
    // The bump at x = 1 tilts the normal at (0, 5) once normals are computed. Without it that
    // normal would be upright before sealing, and the last check on it would prove nothing.
    mTerrain->SetHeight(1, 5, 200);
    mTerrain->ComputeNormals();
    for (int x = 0; x < 10; ++x)
        mMap->GetCell(x, 7)->mHeight = static_cast<int8_t>(x);
    // This loop also overwrites (9, 7), which ends as -7; the corner (10, 8) must copy that value.
    for (int y = 0; y < 8; ++y)
        mMap->GetCell(9, y)->mHeight = static_cast<int8_t>(-y);
    mMap->SealEdges();

    EXPECT_EQ(mMap->GetCell(4, 8)->mHeight, 4);
    EXPECT_EQ(mMap->GetCell(10, 3)->mHeight, -3);
    EXPECT_EQ(mMap->GetCell(10, 8)->mHeight, mMap->GetCell(9, 7)->mHeight);
    EXPECT_EQ(mTerrain->GetHeightByte(4, 8), 4 + 128) << "the edge copy uses + 128";
    EXPECT_EQ(mTerrain->GetHeightByte(10, 3), 128 - 3);
    // Row 0 and column 0 are sealed too, not just the far sides. The corner is counted once with
    // its row and once with its column.
    EXPECT_EQ(link.mEdgeWeights[4][0], 1);
    EXPECT_EQ(link.mEdgeWeights[0][3], 1);
    EXPECT_EQ(link.mEdgeWeights[10][8], 2);
    EXPECT_EQ(link.mEdgeWeights[4][4], 0);
    const uint8_t* colour = mTerrain->GetVertex(10, 5)->mColour;
    EXPECT_EQ(colour[0], 0x10);
    EXPECT_EQ(colour[2], 0x30);
    EXPECT_EQ(colour[3], 0xFF) << "opaque whatever the environment says";
    ExpectVecNear(mTerrain->GetPointNormal(0, 5), 0.0f, 0.0f, 1.0f);

    // Clear and SetSize fill layer 1 with 1.0 and Clear empties the last layer.
    link.mFills.clear();
    mMap->Clear(false, false, false);
    ASSERT_EQ(link.mFills.size(), 2u);
    EXPECT_EQ(link.mFills[1], std::make_pair(13, 0.0f));
    // The link lives on this test's stack while the map lasts until the fixture is destroyed, so
    // it has to be detached here.
    mMap->SetTerrainLink(nullptr);
}

TEST_F(CMapTest, SizesAreLimitedToTheGridAndDriveTheTerrainFlags)
{
    // 69 + 2 * 30 = 129 fails the strict comparison with MAX_MAP_SIZE, while 68 + 60 = 128 further
    // down passes. A refused size leaves the old one, here 0.
    EXPECT_FALSE(mMap->SetSize(69, 40, 30));
    EXPECT_NE(ReadLog().find("sizeX + margin2 < MAX_MAP_SIZE && sizeY + margin2 < MAX_MAP_SIZE"), std::string::npos);
    EXPECT_EQ(mMap->GetSizeX(), 0);
    EXPECT_FALSE(mMap->SetSize(-1, 10, 0));
    ASSERT_TRUE(mMap->SetSize(68, 40, 30));
    EXPECT_EQ(mMap->GetSizeX(), 128);
    EXPECT_EQ(mTerrain->GetFlag(127, 99), 0);
    EXPECT_EQ(mTerrain->GetFlag(128, 99), 1);
    EXPECT_EQ(mTerrain->GetFlag(5, 100), 1);
    float minimum[3];
    float maximum[3];
    // With true the margin is left out: the bounds run from 30 * 1000 to just under (128 - 30) *
    // 1000 = 98000 in x and (100 - 30) * 1000 = 70000 in y. With false they start at 0.
    mMap->GetCameraBounds(true, minimum, maximum);
    ExpectVecNear(minimum, 30000.0f, 30000.0f, 0.0f);
    ExpectVecNear(maximum, 97999.9f, 69999.9f, 0.0f, 0.01f);
    mMap->GetCameraBounds(false, minimum, maximum);
    ExpectVecNear(minimum, 0.0f, 0.0f, 0.0f);
}

TEST_F(CMapTest, HeightQueriesReadTheTerrainInsideTheUsedSize)
{
    ASSERT_TRUE(mMap->Reset(20, 20, 0));
    // Zero height is byte 127 here, as the expected value shows: (137 - 127) * 75 = 750. The
    // answer is returned and also written into the point's z.
    mTerrain->SetHeight(5, 5, 137);
    float point[3] = {5000.0f, 5000.0f, -1.0f};
    EXPECT_FLOAT_EQ(mMap->GetHeightAt(point), 750.0f);
    EXPECT_FLOAT_EQ(point[2], 750.0f);
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1.0f, 5.0f}, {20000.0f, 5.0f}, {5.0f, 20000.0f}})
    {
        float outside[3] = {x, y, 9.0f};
        EXPECT_EQ(mMap->GetHeightAt(outside), 0.0f) << x << "," << y;
    }

    // A building's height counts only where its cell is ground-blocked.
    Place(kHouse, 7, 7);
    mMap->SetCellValue(8, 8, kKeep, 0, 0, 0);
    const float onHouse[3] = {7400.0f, 6600.0f, 0.0f};
    const float onUnblocked[3] = {8000.0f, 8000.0f, 0.0f};
    const float rounding[3] = {7500.0f, 7000.0f, 0.0f}; // rounds half up, to cell 8
    EXPECT_EQ(mMap->GetBuildingHeightAt(onHouse), 5);
    EXPECT_EQ(mMap->GetBuildingHeightAt(onUnblocked), 0);
    EXPECT_EQ(mMap->GetBuildingHeightAt(rounding), 0);
}

TEST_F(CMapTest, GroundPointsMarchDownTheRayOrFallBackToTheZeroPlane)
{
    ASSERT_TRUE(mMap->Reset(40, 40, 0));
    mTerrain->SetHeight(10, 10, 131); // 300 world units high
    const float nearPoint[3] = {10000.0f, 10000.0f, 2000.0f};
    const float farPoint[3] = {10000.0f, 10000.0f, -2000.0f};
    float ground[3];
    mMap->GetGroundPointOnRay(nearPoint, farPoint, ground);
    ExpectVecNear(ground, 10000.0f, 10000.0f, 300.0f);

    // A ray that climbs never meets the ground: its line crosses z = 0 behind it.
    const float low[3] = {5000.0f, 6000.0f, 100.0f};
    const float high[3] = {5100.0f, 6000.0f, 200.0f};
    // The line gains 100 in x for 100 in z, so going back from z = 100 to 0 takes x from 5000 to
    // 4900.
    mMap->GetGroundPointOnRay(low, high, ground);
    ExpectVecNear(ground, 4900.0f, 6000.0f, 0.0f, 0.01f);
    // Outside the viewport there is no ray at all.
    mMap->GetGroundPoint(0xFFFFFFFFu, ground);
    ExpectVecNear(ground, 0.0f, 0.0f, 0.0f);
}

TEST_F(CMapTest, DoodadsBlockTheirCellsByHalvedCoordinates)
{
    MakeFlatMap();
    // Coordinates are half-cells: (21, 41) halves to cell (10, 20), and the footprint of 2 covers
    // columns 10..11 and rows 19..20. The callback returns a footprint, with 0 for a type that
    // does not block.
    mMap->GetDoodads() = {{21, 41, 1, 1, {0, 0}}, {30, 30, 2, 1, {0, 0}}, {-1, 10, 1, 1, {0, 0}}};
    // Type 1 blocks with a 2-cell footprint; type 2 does not block.
    mMap->ApplyDoodadBlocking([](uint8_t type) { return type == 1 ? 2 : 0; });
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 20}, {11, 20}, {10, 19}, {11, 19}})
        EXPECT_FALSE(Open(x, y, false)) << x << "," << y;
    EXPECT_TRUE(Open(10, 21, false));
    EXPECT_TRUE(Open(15, 15, false));

    mMap->RemoveDoodad({30, 30, 2, 1, {7, 0}});
    EXPECT_EQ(mMap->GetDoodads().size(), 3u) << "the byte after the rotation must match";
    mMap->RemoveDoodad({30, 30, 2, 1, {0, 5}});
    EXPECT_EQ(mMap->GetDoodads().size(), 2u) << "the last byte is not compared";
}

TEST_F(CMapTest, WorldHelpersRoundAndConvertSafely)
{
    MakeFlatMap();
    mMap->SetCellBlocked(3, 4, false, 1);
    EXPECT_FALSE(IsCellOpen(*mMap, 2500.0f, 3500.0f, false)) << "half rounds up";
    EXPECT_TRUE(IsCellOpen(*mMap, 2499.0f, 3500.0f, false));
    EXPECT_TRUE(IsCellOpen(*mMap, 2500.0f, 3500.0f, true));
    EXPECT_FALSE(IsCellOpen(*mMap, -600.0f, 3500.0f, true));
    // A NaN or 1e20 cannot be converted to int with a defined result, so the range has to be
    // tested before the cast. Asking for flying keeps the ground bit from being the reason for a
    // false answer.
    EXPECT_FALSE(IsCellOpen(*mMap, std::nanf(""), 0.0f, true));
    EXPECT_FALSE(IsCellOpen(*mMap, 1e20f, 0.0f, true));

    const float world[3] = {12345.0f, -1e12f, 0.0f};
    float cell[2];
    WorldToCell(world, cell);
    EXPECT_FLOAT_EQ(cell[0], 12.345f);
    int16_t shortCell[2];
    WorldToCellShort(world, shortCell);
    EXPECT_EQ(shortCell[0], 12);
    EXPECT_EQ(shortCell[1], -32768);

    // The nearest cell index: half rounds up, anything off the grid is -1.
    constexpr float kLastCell = (MAX_MAP_SIZE - 1) * 1000.0f;
    // Rounding is applied before the range test: -499 still belongs to cell 0, while 128000 + 500
    // rounds to 129 and is off the grid.
    const std::pair<float, int> indexes[] = {
        {0.0f, 0},
        {499.0f, 0},
        {500.0f, 1},
        {-499.0f, 0},
        {-501.0f, -1},
        {kLastCell + 499.0f, MAX_MAP_SIZE - 1},
        {kLastCell + 500.0f, -1},
        {1e20f, -1},
        {-1e20f, -1},
        {std::numeric_limits<float>::infinity(), -1},
        {std::nanf(""), -1},
    };
    for (const auto& [coordinate, index] : indexes)
        EXPECT_EQ(WorldToCellIndex(coordinate), index) << coordinate;

    for (int set = 0; set < 3; ++set)
        for (int texture = 0; texture < kMapTextureCount; ++texture)
            EXPECT_EQ(TextureFromLayer(TextureLayerIndex(texture, set), set), texture);
    EXPECT_EQ(TextureLayerIndex(3, 1), 17);
    EXPECT_EQ(TextureFromLayer(0, 2), 0);
}

TEST_F(CMapTest, PlacementAnswersWithTheFirstRuleThatFires)
{
    struct Case
    {
        const char* name;
        int type, x, y;
        // Runs on a flat map after its passability was built, so a height changed here leaves the
        // cell flags as they were and TestBuildingPlacement has to notice the height itself.
        std::function<void()> setUp;
        int expected;
    };
    const auto none = [] {};
    // Some rows break more than one rule and so fix the order. The keep at 127 covers columns
    // 127..129 and also lies outside the used 60 cells, yet answers kPlaceBlocked. The slope rows
    // give Dx = 8 at the site, less than the 20 of the cliff test. The barn at (20, 20) covers
    // 20..21 by 19..20, so a house at (22, 18) touches only its corner and is still too close.
    const Case cases[] = {
        {"clear ground", kHouse, 20, 20, none, kPlaceOk},
        {"a footprint past column 128 comes first", kKeep, 127, 20, none, kPlaceBlocked},
        {"on a building", kHouse, 20, 20, [this] { Place(kHouse, 20, 20); }, kPlaceBlocked},
        {"outside the used size", kHouse, 70, 20, none, kPlaceBadGround},
        {"water", kHouse, 20, 20, [this] { mMap->GetCell(20, 20)->mHeight = -5; }, kPlaceBadGround},
        {"a moderate slope stops a house", kHouse, 20, 20,
         [this] { mMap->GetCell(21, 20)->mHeight = 8; }, kPlaceTooSteep},
        {"but not a grouped type", kGrouped, 20, 20, [this] { mMap->GetCell(21, 20)->mHeight = 8; },
         kPlaceOk},
        {"a wall needs its own kind", kWall, 20, 20, none, kPlaceNeedsSameType},
        {"a spot of type-0 cells", kHouse, 20, 20,
         [this] { mMap->SetCellValue(20, 20, 0, 0, 0, 0); }, kPlaceBadGround},
        {"grouped next to a house", kGrouped, 20, 20, [this] { Place(kHouse, 21, 19); },
         kPlaceGroupTouchesOther},
        {"grouped next to grouped", kGrouped, 20, 20, [this] { Place(kGrouped, 21, 19); }, kPlaceOk},
        {"grouped at the map's edge", kGrouped, 0, 20, none, kPlaceOutsideGrid},
        {"walled in", kHouse, 20, 20,
         [this] {
             // Fills the eight cells round (20, 20) and leaves the site free, so the answer comes
             // from the missing access and not from an occupied site.
             for (int i = 19; i <= 21; ++i)
                 for (int j = 19; j <= 21; ++j)
                     if (i != 20 || j != 20)
                         Place(kHouse, i, j);
         },
         kPlaceNoAccess},
        {"a ring cell outside the grid", kHouse, 0, 20, none, kPlaceOutsideGrid},
        {"next to a gold mine", kHouse, 20, 20, [this] { Place(kMine, 21, 21); }, kPlaceNextToSpecial},
        {"a wall next to a house", kWall, 20, 20,
         [this] {
             // A wall is refused on cells that do not hold its type. Storing kWall with the ground
             // bit clear passes that rule and lets the check on the neighbouring house answer.
             mMap->SetCellValue(20, 20, kWall, 0, 0, 0);
             Place(kHouse, 19, 19);
         },
         kPlaceTooClose},
        {"next to a barn", kHouse, 20, 20, [this] { Place(kBarn, 21, 21, 2); }, kPlaceTooClose},
        {"next to a grouped building", kHouse, 20, 20, [this] { Place(kGrouped, 19, 20); },
         kPlaceNextToGroup},
        {"a neighbour would lose its way in", kHouse, 21, 20,
         [this] {
             // The house at (22, 20) keeps only (21, 21) and (21, 19) free besides the new site.
             for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                      {22, 20}, {22, 19}, {23, 19}, {23, 20}, {23, 21}, {22, 21}})
                 Place(kHouse, x, y);
         },
         kPlaceBlocksNeighbour},
        {"a neighbour that keeps its way in", kHouse, 21, 20, [this] { Place(kHouse, 22, 20); },
         kPlaceOk},
        {"a big building with room", kBarn, 20, 20, none, kPlaceOk},
        {"a big building too close", kBarn, 20, 20, [this] { Place(kHouse, 22, 18); }, kPlaceTooClose},
        {"a four-cell type beside a house", kFourCell, 20, 20, [this] { Place(kHouse, 19, 21); },
         kPlaceGroupTouchesOther},
    };
    for (const Case& c : cases)
    {
        MakeFlatMap();
        c.setUp();
        EXPECT_EQ(mMap->TestBuildingPlacement(c.type, c.x, c.y), c.expected) << c.name;
    }
}
