/*
 * Saves small map lists to disk with MapListWriter, loads them through CMapList and compares what
 * the lookups hand back with what was written. The path is fixed, so each test writes or removes
 * that one file before it loads. Malformed lists are made by building the bytes in memory and
 * overwriting part of them before the save. Lookups go by a four-character identifier, and a
 * failed load shows as zero maps and null entries.
 */
#include "source/sharedNetwork/CMapList.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/MapListWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kMapListFile = "maps/map_file_list.slb";

class CMapListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // Builds three entries, not two: the third repeats the identifier of the second under another
    // file name, so a lookup that returned the last match would give maps/other instead of
    // maps/swamp.raw.
    static MapListWriter TwoMaps()
    {
        MapListWriter writer;
        MapListWriterEntry first;
        first.mFileName = "maps/plains";
        first.mId = 'PLN1';
        first.mTextureSetBit = 4;
        first.mMapData[74] = 0x5A;
        writer.AddMap(first);
        MapListWriterEntry second;
        second.mFileName = "maps/swamp.raw";
        second.mId = 'SWMP';
        writer.AddMap(second);
        MapListWriterEntry duplicate = second;
        duplicate.mFileName = "maps/other";
        writer.AddMap(duplicate);
        return writer;
    }
};
} // namespace

TEST_F(CMapListTest, FindsMapsByIdentifierFirstMatchFirst)
{
    ASSERT_TRUE(TwoMaps().Save(kMapListFile));
    CMapList list;
    EXPECT_EQ(list.GetNumMaps(), 0);
    list.Load();
    ASSERT_EQ(list.GetNumMaps(), 3);

    const MapListEntry* plains = list.FindMap('PLN1');
    ASSERT_NE(plains, nullptr);
    EXPECT_STREQ(plains->mFileName, "maps/plains");
    EXPECT_EQ(plains->mTextureSetBit, 4);
    EXPECT_EQ(plains->mMapData[74], 0x5A);
    ASSERT_NE(list.FindMap('SWMP'), nullptr);
    EXPECT_STREQ(list.FindMap('SWMP')->mFileName, "maps/swamp.raw");
    EXPECT_EQ(list.FindMap('NONE'), nullptr);
}

TEST_F(CMapListTest, LoadsTheFileOncePerObject)
{
    ASSERT_TRUE(TwoMaps().Save(kMapListFile));
    CMapList list;
    list.Load();
    MapListWriter other;
    other.AddMap({"maps/new", 'NEW1', 1, 0, {}, {}});
    // The replacement holds a single map, so a second read would change the count from 3 to 1, or
    // to 4 if it appended, and would make NEW1 findable.
    ASSERT_TRUE(other.Save(kMapListFile));
    list.Load();
    EXPECT_EQ(list.GetNumMaps(), 3);
    EXPECT_EQ(list.FindMap('NEW1'), nullptr);
}

TEST_F(CMapListTest, MissingOrLyingFilesLeaveAnEmptyList)
{
    struct Case
    {
        const char* name;
        int32_t count; // written over the root's count; 0 = no file at all
    };
    // The built file holds three entries, so a count of 4 runs one entry past its end.
    const Case cases[] = {{"missing file", 0}, {"count past the end", 4}, {"negative count", -2}};
    for (const Case& c : cases)
    {
        // The tests share this path, so a list left by an earlier test or round must go first;
        // otherwise the missing-file case would load it.
        std::remove(kMapListFile);
        if (c.count != 0)
        {
            std::vector<uint8_t> bytes = TwoMaps().Build();
            // The count is the first four bytes of the file, so it is copied to offset 0.
            std::memcpy(bytes.data(), &c.count, sizeof(c.count));
            ASSERT_TRUE(WriteWholeFile(kMapListFile, bytes));
        }
        CMapList list;
        list.Load();
        EXPECT_EQ(list.GetNumMaps(), 0) << c.name;
        EXPECT_EQ(list.FindMap('PLN1'), nullptr) << c.name;
        EXPECT_EQ(list.GetMap(0), nullptr) << c.name;
    }
    EXPECT_NE(ReadLog().find("mMapList != NULL"), std::string::npos);
}

TEST_F(CMapListTest, AnUnterminatedFileNameIsCutInsideItsField)
{
    MapListWriter writer;
    writer.AddMap({std::string(300, 'm'), 'LONG', 1, 0, {}, {}});
    std::vector<uint8_t> bytes = writer.Build();
    // The writer terminates names; fill the whole field (the entry follows the 8-byte root) as a
    // foreign file might.
    ASSERT_GE(bytes.size(), 8 + sizeof(MapListEntry));
    std::memset(bytes.data() + 8, 'm', sizeof(MapListEntry::mFileName));
    ASSERT_TRUE(WriteWholeFile(kMapListFile, bytes));

    CMapList list;
    list.Load();
    ASSERT_NE(list.FindMap('LONG'), nullptr);
    // The name field has no terminator on disk, so the load itself must end it; 255 characters
    // then remain of the filled field.
    EXPECT_EQ(std::strlen(list.FindMap('LONG')->mFileName), 255u);
}

TEST_F(CMapListTest, AMapKeepsItsQuestsScenarioAndWorldCell)
{
    MapListWriter writer;
    const struct
    {
        uint32_t id;
        uint32_t scenario;
        std::array<int16_t, 2> cell;
    } maps[] = {{'QST1', 'SC01', {58, 93}}, {'QST2', 0, {-1, -1}}, {'QST3', 7, {226, 0}}};
    for (const auto& map : maps)
    {
        MapListWriterEntry entry;
        entry.mFileName = "maps/quest";
        entry.mId = map.id;
        entry.mScenarioId = map.scenario;
        entry.mWorldCell = map.cell;
        writer.AddMap(entry);
    }
    ASSERT_TRUE(writer.Save(kMapListFile));
    CMapList list;
    list.Load();
    for (const auto& map : maps)
    {
        const MapListEntry* const entry = list.FindMap(map.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(MapListScenarioId(*entry), map.scenario);
        EXPECT_EQ(MapListWorldCell(*entry).x, map.cell[0]);
        EXPECT_EQ(MapListWorldCell(*entry).y, map.cell[1]);
    }
}
