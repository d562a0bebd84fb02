/*
 * Checks the editor's map files by saving, loading and comparing, both with its own output and
 * with files built by a separate writer. A save produces two files with the same bytes, one under
 * rip/maps and one under maps. A load must rebuild buildings, doodads, regions, heights and
 * texture layers from the file, or leave the current map alone when it refuses. FillMap supplies
 * the content, and ContentsOf turns the editor's state into tuples that can be compared before and
 * after.
 */
#include "source/editor/EditorMapFile.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/editor/EditorFixture.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/EditorLayouts.h"
#include "tools/writers/MapFileWriter.h"

#include "corvalib/Io/WFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace EditorTypes;
namespace fs = std::filesystem;

namespace
{
// Two 16-bit sides take 4 bytes and three 4-byte counts take 12, which makes the 16; each cell
// takes 11. The sides are 40 + 2 · 30 = 100, so the file is 110016 bytes.
constexpr size_t kEmptyMapSize = 16 + 11 * 100 * 100; // the editor's new 40 × 40 map with its margins

// What a rebuilt editor holds, in comparable form.
struct EditorContents
{
    std::vector<std::tuple<int, int, int, int>> mBuildings; // type, x, y, rotation
    std::vector<std::tuple<int, int, int, int>> mDoodads;   // type, x, y, rotation
    // Both corners as x1, y1, x2, y2, then the id.
    std::vector<std::tuple<int, int, int, int, uint32_t>> mRegions;

    bool operator==(const EditorContents&) const = default;
};

EditorContents ContentsOf(CVeskEditor& editor)
{
    EditorContents contents;
    for (const CBuilding& building : editor.GetBuildings())
    {
        const BuildingInfo& info = building.GetInfo();
        contents.mBuildings.emplace_back(info.type, info.cellX, info.cellY, info.Rotation());
    }
    for (const auto& doodad : editor.GetDoodads())
    {
        const MapDoodad& info = doodad->GetInfo();
        contents.mDoodads.emplace_back(info.mType, info.mX, info.mY, info.mRotation);
    }
    for (const MapArea& region : editor.GetRegions())
        contents.mRegions.emplace_back(region.mX1, region.mY1, region.mX2, region.mY2, region.mId);
    // Buildings are compared without regard to order, because a rebuild need not list them as they
    // were placed. Doodads and regions are left unsorted, so their order has to survive a save and
    // load.
    std::sort(contents.mBuildings.begin(), contents.mBuildings.end());
    return contents;
}

class EditorMapFileTest : public EditorFixture
{
protected:
    // Buildings of every rotation, a quarry, a two-cell keep, a tree, two rocks and two regions,
    // heights and texture weights on a few cells.
    void FillMap()
    {
        // Rotations 1 to 5 stand at columns 42, 44, 46, 48 and 50 of row 40, with a free cell
        // between neighbours.
        for (int rotation = 1; rotation <= 5; ++rotation)
            ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 40 + 2 * rotation, 40, rotation)), nullptr);
        ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kQuarry, 50, 50, 1)), nullptr);
        ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 3)), nullptr);
        ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kTree, 81, 83, 2)), nullptr);
        ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kRock, 90, 90, 4)), nullptr);
        ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kRock, 120, 94, 1)), nullptr);
        // Drawn backwards, from (35, 36) to the lower corner (31, 33); the second region runs the
        // usual way.
        mEditor->AddRegionAt(35, 36);
        mEditor->FinishLastRegion(31, 33, 'STRT');
        mEditor->AddRegionAt(44, 45);
        mEditor->FinishLastRegion(46, 47, 'RGN0');
        // The heights include a negative one and the largest a signed byte holds, and (99, 99) is
        // the last cell of the map. The weights x + y are 63, 115 and 198, which all fit a byte.
        for (const auto& [x, y, height] : {std::tuple{31, 32, 40}, {70, 45, -90}, {99, 99, 127}})
        {
            // The whole cell is copied into the other grid afterwards so that both hold the same
            // height and weights.
            MapCell* cell = gMap->GetCell(x, y);
            cell->mHeight = static_cast<int8_t>(height);
            cell->mTextureWeights[3] = static_cast<uint8_t>(x + y);
            *gMap->GetCellAt(x, y) = *cell;
        }
    }
};
} // namespace

TEST(EditorMapPaths, SavePathsAndRefusedNames)
{
    struct Case
    {
        const char* mName;
        bool mTaken;
        const char* mFirst;
        const char* mSecond;
        const char* mLoad;
    };
    // Saving drops an extension and picks its own for each folder, while loading keeps one that
    // was typed and adds .m2a to a bare name. Names that are empty, start at a root or climb with
    // ".." are refused, even when the climb comes after a folder, as in "a/../../x".
    const Case cases[] = {
        {"hills", true, "rip/maps/hills.m2a", "maps/hills.m2b", "rip/maps/hills.m2a"},
        {"hills.m2b", true, "rip/maps/hills.m2a", "maps/hills.m2b", "rip/maps/hills.m2b"},
        {"", false, "", "", ""},
        {"/etc/passwd", false, "", "", ""},
        {"\\share\\x", false, "", "", ""},
        {"..", false, "", "", ""},
        {"../../x", false, "", "", ""},
        {"a/../../x", false, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::string first, second, load;
        EXPECT_EQ(EditorMapSavePaths(c.mName, first, second), c.mTaken);
        EXPECT_EQ(EditorMapLoadPath(c.mName, load), c.mTaken);
        if (c.mTaken)
        {
            EXPECT_EQ(first, c.mFirst);
            EXPECT_EQ(second, c.mSecond);
            EXPECT_EQ(load, c.mLoad);
        }
    }
}

TEST_F(EditorMapFileTest, AnEmptyMapHoldsTheCellsAndThreeZeroCounts)
{
    mEditor->SetMapName("empty.m2a");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    const std::vector<uint8_t> first = ReadFileBytes("rip/maps/empty.m2a");
    ASSERT_EQ(first.size(), kEmptyMapSize);
    // Low byte first: 0x64 and 0x00 give 100.
    EXPECT_EQ(first[0] | first[1] << 8, 100);
    EXPECT_EQ(first[2] | first[3] << 8, 100);
    EXPECT_TRUE(std::all_of(first.end() - 12, first.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(ReadFileBytes("maps/empty.m2b"), first);
    // The extension given to SetMapName is no longer part of the name.
    EXPECT_STREQ(mEditor->GetMapName(), "empty");
}

TEST_F(EditorMapFileTest, AMapRoundTripsThroughTheGameLoaderAndTheRebuild)
{
    FillMap();
    const EditorContents placed = ContentsOf(*mEditor);
    ASSERT_EQ(placed.mBuildings.size(), 7u);
    mEditor->SetMapName("round");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    const std::vector<uint8_t> saved = ReadFileBytes("rip/maps/round.m2a");
    // Adds 6 bytes for each of the 7 buildings, 8 for each of the 3 doodads and 12 for each of the
    // 2 regions: 90 more than the empty map, 110106 in all.
    EXPECT_EQ(saved.size(), kEmptyMapSize + 6 * 7 + 8 * 3 + 12 * 2);

    ASSERT_TRUE(mEditor->LoadMapFile("round"));
    const EditorContents loaded = ContentsOf(*mEditor);
    EXPECT_EQ(loaded.mBuildings, placed.mBuildings);
    EXPECT_EQ(loaded.mDoodads, placed.mDoodads);
    EXPECT_EQ(loaded.mRegions, placed.mRegions);
    EXPECT_EQ(gMap->GetCellAt(70, 45)->mHeight, -90);
    // The heights are indexed with x as the major index, so swapping the two reads another cell.
    EXPECT_EQ(gEditorHeights[70 * MAX_MAP_SIZE + 45], -90.0f);
    EXPECT_EQ(gTerrain->GetHeightByte(99, 99), 254);
    // Weight 3 of faction 0 lies in layer 2 + 3, as a set's weights start at its third layer; 63
    // is 31 + 32 from FillMap.
    EXPECT_EQ(mTerrainDisplay->GetTextureWeight(31, 32, 2 + 3), 63);
    // The quarry stands a row lower than its anchor in the game's cells.
    EXPECT_EQ(gMap->GetCell(50, 49)->mBuilding, kQuarry);

    // Saved again, both copies repeat the bytes.
    ASSERT_TRUE(mEditor->WriteMapFiles());
    EXPECT_EQ(ReadFileBytes("rip/maps/round.m2a"), saved);
    EXPECT_EQ(ReadFileBytes("maps/round.m2b"), saved);
}

TEST_F(EditorMapFileTest, AWrittenMapFileLoadsWhole)
{
    // The file comes from a writer outside the editor, so a mistake shared by the editor's save
    // and load cannot hide here.
    MapFileWriter writer(100, 100);
    writer.SetHeight(33, 34, -20);
    writer.SetTextureWeight(33, 34, 9, 77);
    // The writer takes type, rotation, x, y, while the expected tuples below put the rotation
    // last.
    writer.AddBuilding({kPlain, 2, 41, 42});
    writer.AddBuilding({kGoldMine, 4, 60, 70});
    writer.AddDoodad(DoodadAt(kTree, 70, 71, 3));
    writer.AddDoodad(DoodadAt(kRock, 100, 102, 1));
    writer.AddArea({31, 31, 40, 35, 'STRT'});
    ASSERT_TRUE(writer.SaveM2b("rip/maps/made.m2a"));

    ASSERT_TRUE(mEditor->LoadMapFile("made"));
    const EditorContents loaded = ContentsOf(*mEditor);
    // Buildings are listed in ContentsOf's sorted order, type 1 before type 9.
    const EditorContents expected{{{kPlain, 41, 42, 2}, {kGoldMine, 60, 70, 4}},
                                  {{kTree, 70, 71, 3}, {kRock, 100, 102, 1}},
                                  {{31, 31, 40, 35, 'STRT'}}};
    EXPECT_EQ(loaded, expected);
    mEditor->SetMapName("made-again");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    EXPECT_EQ(ReadFileBytes("rip/maps/made-again.m2a"), writer.BuildM2b());
}

TEST_F(EditorMapFileTest, AnotherFactionPaintsTheBytesIntoItsLayersAndKeepsWhatWasPlaced)
{
    // Set in this grid alone, so the layers checked below must have been painted from it.
    MapCell* cell = gMap->GetCellAt(45, 46);
    cell->mTextureWeights[0] = 200;
    cell->mTextureWeights[9] = 17;
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kKeep, 50, 50, 2)), nullptr);
    mEditor->AddRegionAt(32, 33);
    mEditor->FinishLastRegion(34, 35, 'RGN1');

    // The argument is not the index: 8 selects faction index 3.
    mEditor->SetFaction(8);
    EXPECT_EQ(mEditor->GetFaction(), 3);
    // A faction's layers are consecutive, and its first weight is the third of them. Weights 0 and
    // 9 therefore land at first and first + 9, and the base layer just below is fully opaque.
    const int first = 3 * CVeskEditor::kLayersPerFaction + 2;
    EXPECT_EQ(mTerrainDisplay->GetTextureWeight(45, 46, first), 200);
    EXPECT_EQ(mTerrainDisplay->GetTextureWeight(45, 46, first + 9), 17);
    EXPECT_EQ(mTerrainDisplay->GetTextureWeight(45, 46, first - 1), 255); // the set's base layer
    const EditorContents contents = ContentsOf(*mEditor);
    const std::vector<std::tuple<int, int, int, int>> buildings = {{kKeep, 50, 50, 2}};
    EXPECT_EQ(contents.mBuildings, buildings);
    // The keep was placed from a record of faction 0 and now carries the editor's new faction.
    EXPECT_EQ(mEditor->GetBuildings().front().GetInfo().FactionIndex(), 3);
    ASSERT_EQ(contents.mRegions.size(), 1u);
    EXPECT_EQ(std::get<4>(contents.mRegions[0]), static_cast<uint32_t>('RGN1'));
}

TEST_F(EditorMapFileTest, RefusedSavesAreShownAndWriteNothing)
{
    struct Case
    {
        const char* mLabel;
        const char* mName;
        int mRegions;
        bool mBlockFolder;
        const char* mShown;
    };
    // A count of 32768 is one more than a signed 16-bit number holds; 32767 is saved at the end of
    // the test.
    const Case cases[] = {
        {"unsafe name", "../up", 0, false, "is not a map name"},
        {"too many regions", "big", 32768, false, "more objects than a map file can"},
        {"folder is a file", "blocked", 0, true, "Unable to save map file rip/maps/blocked.m2a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // Each case starts without the output folder, and WFile has to drop what it remembers of
        // it, since the deletion went around WFile.
        fs::remove_all("rip");
        WFile::ForgetFolderListings();
        if (c.mBlockFolder)
        {
            // An ordinary file in the folder's place makes it impossible to create the map file
            // beneath it.
            ASSERT_TRUE(WriteWholeFile("rip/maps", "not a folder"));
        }
        for (int i = 0; i < c.mRegions; ++i)
            mEditor->AddRegionAt(31, 31);
        mEditor->SetMapName(c.mName);
        // Limits the search to messages logged by this save, so an earlier case's text cannot
        // satisfy it.
        const size_t mark = LogMark();
        EXPECT_FALSE(mEditor->WriteMapFiles());
        EXPECT_NE(LogSince(mark).find(c.mShown), std::string::npos) << LogSince(mark);
        EXPECT_FALSE(fs::exists(std::string("rip/maps/") + c.mName + ".m2a"));
        // Empties the list from its last index, so that the regions of one case do not count in
        // the next.
        while (!mEditor->GetRegions().empty())
            mEditor->DeleteRegion(static_cast<int>(mEditor->GetRegions().size()) - 1);
    }
    // A count that still fits is written.
    for (int i = 0; i < 32767; ++i)
        mEditor->AddRegionAt(31, 31);
    // The last case left a file where the folder belongs, and this save needs the folder.
    fs::remove_all("rip");
    WFile::ForgetFolderListings();
    mEditor->SetMapName("full");
    EXPECT_TRUE(mEditor->WriteMapFiles());
}

TEST_F(EditorMapFileTest, ARefusedFileLeavesTheMapAsItWas)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 44, 44, 1)), nullptr);
    // Announces a 100 × 100 map and then holds a single byte of cells. The length is passed
    // because the text contains zero bytes and would otherwise end after the first one.
    ASSERT_TRUE(WriteWholeFile("rip/maps/cut.m2a", std::string("\x64\x00\x64\x00\x01", 5)));
    for (const char* name : {"cut", "missing", "../../etc/x"})
    {
        SCOPED_TRACE(name);
        const size_t mark = LogMark();
        EXPECT_FALSE(mEditor->LoadMapFile(name));
        EXPECT_NE(LogSince(mark).find("Unable to load"), std::string::npos);
        // The load has to refuse before it changes anything: the building is still in the editor's
        // list and in the map's cell.
        EXPECT_EQ(mEditor->GetBuildings().size(), 1u);
        EXPECT_EQ(gMap->GetSizeX(), 100);
        EXPECT_EQ(gMap->GetCellAt(44, 44)->mBuilding, kPlain);
    }
}

TEST_F(EditorMapFileTest, TheSampleMapLoadsWithItsRegionsAndRidge)
{
    ASSERT_TRUE(WriteWholeFile("rip/maps/ridge.m2a", BuildEditorSampleMap()));
    ASSERT_TRUE(mEditor->LoadMapFile("ridge"));
    EXPECT_EQ(gMap->GetSizeX(), 100);
    ASSERT_EQ(mEditor->GetRegions().size(), 2u);
    EXPECT_EQ(mEditor->GetRegions()[0].mId, static_cast<uint32_t>('STRT'));
    // Column 40, row 50 is on raised ground, while column 65, row 38 lies below zero, so both
    // signs come through the load.
    EXPECT_EQ(gEditorHeights[40 * MAX_MAP_SIZE + 50], 30.0f);
    EXPECT_LT(gEditorHeights[65 * MAX_MAP_SIZE + 38], 0.0f);
}
