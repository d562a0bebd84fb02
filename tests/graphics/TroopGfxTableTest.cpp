// The troop graphics table: written records read back in place, and records that are damaged
// against the file left out (a record naming arrays past the end used to be read past the file).

#include "source/graphics/TroopGfxInfo.h"

#include "corvalib/Io/WFile.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SlbWriter.h"
#include "tools/writers/TroopGfxWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFile = "characters/chargraphics.slb";
constexpr size_t kFirstRecord = 12; // after the 12-byte root

TroopGfxWriterType Troop(uint32_t type, std::vector<std::string> lods)
{
    TroopGfxWriterType troop;
    troop.mTypeIndex = type;
    troop.mPicture = "pic_" + std::to_string(type);
    troop.mSkeleton = "animations/humanoid/skeleton.whe";
    troop.mLodModels = std::move(lods);
    return troop;
}

std::vector<uint8_t> ThreeTypes()
{
    TroopGfxWriter writer;
    TroopGfxWriterType archer = Troop(45, {"characters/archer_0.glb", "characters/archer_1.glb"});
    archer.mRemaps = {{50, 7}, {3, 4}};
    writer.AddType(archer);
    TroopGfxWriterType knight = Troop(12, {"characters/knight_0.glb"});
    knight.mAnimList = "animations/knight/knight_anims.slb";
    writer.AddType(knight);
    writer.AddType(Troop(77, {"characters/golem_0.glb"}));
    return writer.Build();
}

// Files are found in the test's working folder only.
class TroopGfxTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
    void TearDown() override { WFile::ClearSearchDirs(); }
};

void Put(std::vector<uint8_t>& file, size_t offset, int32_t value)
{
    std::memcpy(file.data() + offset, &value, sizeof(value));
}
} // namespace

TEST_F(TroopGfxTableTest, WrittenRecordsReadBackInPlace)
{
    ASSERT_TRUE(WriteWholeFile(kFile, ThreeTypes()));
    TroopGfxTable table;
    ASSERT_TRUE(table.Load(kFile));
    ASSERT_EQ(table.GetRecords().size(), 3u);

    const TroopGfxInfo* archer = table.Find(45);
    ASSERT_NE(archer, nullptr);
    EXPECT_STREQ(archer->picture.Get(), "pic_45");
    EXPECT_STREQ(archer->skeleton.Get(), "animations/humanoid/skeleton.whe");
    EXPECT_STREQ(TroopGfxAnimListName(*archer), kHumanoidAnimList);
    ASSERT_EQ(archer->lodCount, 2);
    EXPECT_STREQ(archer->lods[1].pieces->modelName.Get(), "characters/archer_1.glb");
    ASSERT_EQ(archer->remapCount, 2);
    EXPECT_EQ(archer->remaps[0].from, 50);
    EXPECT_EQ(archer->remaps[0].to, 7);

    const TroopGfxInfo* knight = table.Find(12);
    ASSERT_NE(knight, nullptr);
    EXPECT_STREQ(TroopGfxAnimListName(*knight), "animations/knight/knight_anims.slb");
    EXPECT_EQ(table.Find(13), nullptr);

    table.Free();
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.Find(45), nullptr);
}

TEST_F(TroopGfxTableTest, MissingOrRefusedFilesLeaveTheTableEmpty)
{
    TroopGfxTable table;
    EXPECT_FALSE(table.Load(kFile));
    std::vector<uint8_t> file = ThreeTypes();
    Put(file, offsetof(TroopGfxTableRoot, count), 1000000);
    ASSERT_TRUE(WriteWholeFile(kFile, file));
    EXPECT_FALSE(table.Load(kFile));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_NE(ReadLog().find("the record array does not fit the file"), std::string::npos);
}

TEST_F(TroopGfxTableTest, DamagedRecordsAreMissingAndTheOthersStay)
{
    struct Case
    {
        const char* mName;
        size_t mField;
        int32_t mValue;
    };
    const Case cases[] = {
        {"no level of detail", offsetof(TroopGfxInfo, lodCount), 0},
        {"negative level count", offsetof(TroopGfxInfo, lodCount), -3},
        {"levels past the file", offsetof(TroopGfxInfo, lodCount), 100000},
        {"remap pairs past the file", offsetof(TroopGfxInfo, remapCount), 1 << 28},
        {"negative remap count", offsetof(TroopGfxInfo, remapCount), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint8_t> file = ThreeTypes();
        Put(file, kFirstRecord + c.mField, c.mValue);
        ASSERT_TRUE(WriteWholeFile(kFile, file));
        TroopGfxTable table;
        ASSERT_TRUE(table.Load(kFile));
        EXPECT_EQ(table.Find(45), nullptr);
        EXPECT_NE(table.Find(12), nullptr);
        EXPECT_NE(table.Find(77), nullptr);
        EXPECT_EQ(table.GetRecords().size(), 2u);
        EXPECT_NE(ReadLog().find("record 0 (type 45) is malformed"), std::string::npos);
    }
}

// Levels one byte off their alignment used to be read as records.
TEST_F(TroopGfxTableTest, MisalignedLevelsMakeTheRecordMissing)
{
    std::vector<uint8_t> file = ThreeTypes();
    // The patch trailer's pairs (slot, target) decide where fields point: move that target. In
    // the file, a field holds its target's offset.
    const auto slot = static_cast<uint32_t>(kFirstRecord + offsetof(TroopGfxInfo, lods));
    uint32_t target = 0;
    std::memcpy(&target, file.data() + slot, sizeof(target));
    ASSERT_TRUE(SlbRetarget(file, slot, target + 1));
    ASSERT_TRUE(WriteWholeFile(kFile, file));
    TroopGfxTable table;
    ASSERT_TRUE(table.Load(kFile));
    EXPECT_EQ(table.Find(45), nullptr);
    EXPECT_NE(table.Find(12), nullptr);
}

TEST_F(TroopGfxTableTest, TheFirstRecordOfATypeCountsEvenWhenRefused)
{
    TroopGfxWriter writer;
    writer.AddType(Troop(45, {}));
    writer.AddType(Troop(45, {"characters/archer_0.glb"}));
    ASSERT_TRUE(WriteWholeFile(kFile, writer.Build()));
    TroopGfxTable table;
    ASSERT_TRUE(table.Load(kFile));
    EXPECT_EQ(table.Find(45), nullptr);
    EXPECT_EQ(table.GetRecords().size(), 1u);
}

// A model description that counts material bindings it has no array for is refused with its
// record (the bindings would be read from wherever the null field points).
TEST_F(TroopGfxTableTest, APieceCountingBindingsItDoesNotHaveMakesTheRecordMissing)
{
    std::vector<uint8_t> file = ThreeTypes();
    // In the file a field holds its target's offset: record 0's levels, then level 0's piece.
    uint32_t level = 0;
    std::memcpy(&level, file.data() + kFirstRecord + offsetof(TroopGfxInfo, lods), sizeof(level));
    uint32_t piece = 0;
    std::memcpy(&piece, file.data() + level + offsetof(WPieceLevel, pieces), sizeof(piece));
    ASSERT_GT(piece, 0u);
    Put(file, piece + offsetof(WPieceDescription, bindingCount), 3);
    ASSERT_TRUE(WriteWholeFile(kFile, file));
    TroopGfxTable table;
    ASSERT_TRUE(table.Load(kFile));
    EXPECT_EQ(table.Find(45), nullptr);
    EXPECT_NE(table.Find(12), nullptr);
    EXPECT_EQ(table.GetRecords().size(), 2u);
    EXPECT_NE(ReadLog().find("record 0 (type 45) is malformed"), std::string::npos);
}
