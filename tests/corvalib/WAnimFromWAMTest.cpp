/*
 * Tests animations read from WAM files, animations made from point lists, and lists that load
 * several animations by name. Writers build the file images in memory, the tests save them in the
 * working directory, and the classes read them back through WFile. The search directories and the
 * load callback are static state of WFile, so the fixture sets up the first and clears both after
 * each test. Refusals are provoked by damaging an image that is otherwise good, and are recognised
 * by their log message.
 */
#include "corvalib/Anim/WAnimFromWAM.h"
#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WPointList.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/AnimListWriter.h"
#include "tools/writers/WamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The cosine and sine of 45 degrees. Quaternions are written w first, so {kHalfSqrt2, 0, 0,
// kHalfSqrt2} is a turn of 90 degrees about z.
const float kHalfSqrt2 = std::sqrt(0.5f);

// A position channel with keys at 1, 3 and 5 s, a one-key vector channel and a rotation
// channel turning a quarter about z between 0 and 2 s.
WamWriter KeyedAnimation()
{
    WamWriter writer(5.0f);
    writer.AddChannel("root", WANIM_TYPE_POSITION, 0,
                      {{1.0f, {0, 0, 0}}, {3.0f, {4, 8, -2}}, {5.0f, {4, 8, 6}}});
    writer.AddChannel("still", WANIM_TYPE_VECTOR, 1, {{2.0f, {7, -7, 1}}});
    // Shares the name "root" with the position channel and differs in type. Its keys end at 2 s
    // although the animation lasts 5 s, so later times test the holding of the last key.
    writer.AddChannel("root", WANIM_TYPE_ROTATION, 0,
                      {{0.0f, {1, 0, 0, 0}}, {2.0f, {kHalfSqrt2, 0, 0, kHalfSqrt2}}});
    return writer;
}

class WAnimFiles : public testing::Test
{
protected:
    void SetUp() override { WFile::AddSearchDir(".", false); }
    void TearDown() override
    {
        // The callback would otherwise stay set for the tests that follow and go on counting their
        // loads.
        WFile::SetLoadCallback(nullptr);
        WFile::ClearSearchDirs();
    }

    static bool Save(const std::string& name, const std::vector<uint8_t>& bytes) { return WriteWholeFile(name, bytes); }
};

// A plain function is passed as the callback, so the count has to be a global; the test that uses
// it sets it to zero first.
int gLoads = 0;
void CountLoad()
{
    ++gLoads;
}
} // namespace

TEST_F(WAnimFiles, KeysBeforeAtAndAfterTheirTimes)
{
    ASSERT_TRUE(Save("keys.wam", KeyedAnimation().Build()));
    WAnimFromWAM anim;
    ASSERT_TRUE(anim.LoadFile("keys.wam"));
    ASSERT_EQ(anim.GetChannelCount(), 3);
    EXPECT_FLOAT_EQ(anim.GetLength(), 5.0f);
    EXPECT_STREQ(anim.GetChannelName(1), "still");

    struct Case
    {
        const char* name;
        float time;
        float position[3];
    };
    // Between keys the value is interpolated linearly: 2 s is half-way from 1 to 3 s, so {4, 8,
    // -2} gives {2, 4, -1}. Outside the keys the nearest one holds, even at 9 s, past the length
    // of 5 s; nothing loops or extrapolates here.
    const Case cases[] = {
        {"before the first key", 0.0f, {0, 0, 0}},
        {"at the first key", 1.0f, {0, 0, 0}},
        {"half-way", 2.0f, {2, 4, -1}},
        {"at an inner key", 3.0f, {4, 8, -2}},
        {"at the last key", 5.0f, {4, 8, 6}},
        {"after the last key", 9.0f, {4, 8, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WAnimValue values[3];
        // Goes in as the capacity of the array and comes back as the number of values written.
        int count = 3;
        anim.Evaluate(c.time, values, &count);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(values[0].type, WANIM_TYPE_POSITION);
        ExpectVecNear(values[0].value, c.position[0], c.position[1], c.position[2]);
        // One key: its value at every time.
        EXPECT_EQ(values[1].type, WANIM_TYPE_VECTOR);
        ExpectVecNear(values[1].value, 7, -7, 1);
        EXPECT_EQ(values[2].type, WANIM_TYPE_ROTATION);
    }

    WAnimValue values[3];
    int count = 3;
    anim.Evaluate(1.0f, values, &count);
    WQuat expected;
    // 1 s is half-way between the rotation keys at 0 and 2 s, so the result is a turn of 45
    // degrees.
    WQuat::Slerp(WQuat{}, WQuat{kHalfSqrt2, 0, 0, kHalfSqrt2}, 0.5f, expected);
    ExpectQuatNear(WQuat{values[2].value[0], values[2].value[1], values[2].value[2], values[2].value[3]}, expected);
    // Past the last rotation key, though still within the animation: the quarter turn holds.
    anim.Evaluate(4.0f, values, &count);
    ExpectQuatNear(WQuat{values[2].value[0], values[2].value[1], values[2].value[2], values[2].value[3]},
                   WQuat{kHalfSqrt2, 0, 0, kHalfSqrt2});
}

TEST_F(WAnimFiles, EvaluateKeepsWithinTheCallersCapacity)
{
    ASSERT_TRUE(Save("keys.wam", KeyedAnimation().Build()));
    WAnimFromWAM anim;
    ASSERT_TRUE(anim.LoadFile("keys.wam"));
    WAnimValue values[3];
    // A marker in the second element, which a write past the capacity of 1 would change.
    values[1].type = 99;
    int count = 1;
    anim.Evaluate(3.0f, values, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(values[1].type, 99);
    ExpectVecNear(values[0].value, 4, 8, -2);
}

TEST_F(WAnimFiles, AnOldVersionIsLoggedAndReadAsCurrent)
{
    // The second argument is the version written to the file. A different version is logged as a
    // failed check, but does not stop the load.
    WamWriter writer(1.0f, 2);
    writer.AddChannel("a", WANIM_TYPE_POSITION, 0, {{0.0f, {1, 2, 3}}});
    ASSERT_TRUE(Save("old.wam", writer.Build()));
    WAnimFromWAM anim;
    EXPECT_TRUE(anim.LoadFile("old.wam"));
    EXPECT_NE(ReadLog().find("version == WAM_CUR_VERSION"), std::string::npos);
    EXPECT_EQ(anim.GetChannelCount(), 1);
}

TEST_F(WAnimFiles, MalformedFilesAreRefused)
{
    const std::vector<uint8_t> good = KeyedAnimation().Build();
    // The record of "still", the second channel; the damages below that use it leave the first
    // channel intact.
    constexpr size_t kChannel1 = WamWriter::kChannelTableOffset + sizeof(WAMChannel);
    // The key count is read from the low 16 bits of the value written: -65536 is 0xFFFF0000 and
    // gives 0, -1 gives -1, and -36864 is 0xFFFF7000 and gives 28672. Each row also names the text
    // expected in the log, so a file refused for another reason does not pass.
    const FileDamage damages[] = {
        {"cut inside the header", FileDamage::kCut, 40, "hold no header"},
        {"cut inside the channels", FileDamage::kCut, 100, "do not fit"},
        {"cut inside the keys", FileDamage::kCut, static_cast<int32_t>(good.size() - 4), "run past the end"},
        {"lying channel count", WamWriter::kNumChannelsOffset, 0x7FFF, "do not fit"},
        {"negative channel count", WamWriter::kNumChannelsOffset, 0xFFFF, "do not fit"},
        {"key offset past the end", kChannel1 + WamWriter::kChannelKeyOffsetOffset, 0x7FFFFFF0, "run past the end"},
        {"no keys", kChannel1 + WamWriter::kChannelLenOffset, -65536, "has 0 keys"},
        {"negative key count", kChannel1 + WamWriter::kChannelLenOffset, -1, "has -1 keys"},
        {"lying key count", kChannel1 + WamWriter::kChannelLenOffset, -36864, "run past the end"},
        {"name without terminator", kChannel1 + WamWriter::kChannelNameOffset + 28, 0x41414141, "no terminator"},
    };
    for (const FileDamage& damage : damages)
    {
        SCOPED_TRACE(damage.mName);
        std::vector<uint8_t> bad = damage.Apply(good);
        // The damage alone changes just a few bytes at offset 28. "still" ends long before that,
        // so the whole name field is filled to leave no terminator in it.
        if (std::string(damage.mName) == "name without terminator")
            std::fill(bad.begin() + kChannel1 + WamWriter::kChannelNameOffset,
                      bad.begin() + kChannel1 + WamWriter::kChannelNameOffset + WAM_STR_LEN, 'A');
        ASSERT_TRUE(Save("bad.wam", bad));
        WAnimFromWAM anim;
        EXPECT_FALSE(anim.LoadFile("bad.wam"));
        EXPECT_FALSE(anim.IsLoaded());
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos);
    }
}

// Needs no files, so it runs without the fixture. The points are spread evenly over the length:
// three points over 2 s give keys at 0, 1 and 2 s.
TEST(WAnimFromWAMPoints, APointListBecomesPositionAndRotationKeys)
{
    WPointListPoint points[3];
    for (int i = 0; i < 3; ++i)
    {
        points[i].position[0] = 10.0f * i;
        points[i].orientation = WQuat{0.0f, 1.0f, 0.0f, 0.0f};
    }
    // The first orientation differs from the other two, so the rotation read at 1 s shows that the
    // second point's key is used.
    points[0].orientation = WQuat{};
    auto list = WPointList::CreateFromPoints(points, 3);
    WAnimFromWAM anim;
    ASSERT_TRUE(anim.CreateFromPointList(*list, 2.0f));
    ASSERT_EQ(anim.GetChannelCount(), 2);
    EXPECT_STREQ(anim.GetChannelName(0), "pos_rot");
    EXPECT_EQ(anim.GetChannel(1)->type, WANIM_TYPE_ROTATION);
    WAnimValue values[2];
    int count = 2;
    anim.Evaluate(1.5f, values, &count); // between the keys at 1 and 2 s
    // Half-way between x = 10 at 1 s and x = 20 at 2 s.
    ExpectVecNear(values[0].value, 15, 0, 0);
    anim.Evaluate(1.0f, values, &count);
    EXPECT_FLOAT_EQ(values[1].value[1], 1.0f);

    // One point: one key at time 0. None: no animation.
    auto one = WPointList::CreateFromPoints(points + 2, 1);
    // The same object is filled again, and the new key replaces the three earlier ones. Its point
    // is the last of the array, at x = 20.
    ASSERT_TRUE(anim.CreateFromPointList(*one, 2.0f));
    anim.Evaluate(0.7f, values, &count);
    ExpectVecNear(values[0].value, 20, 0, 0);
    auto none = WPointList::CreateFromPoints(nullptr, 0);
    // A failed creation also drops the animation held until then, so the object ends up not
    // loaded.
    EXPECT_FALSE(anim.CreateFromPointList(*none, 2.0f));
    EXPECT_FALSE(anim.IsLoaded());
}

TEST_F(WAnimFiles, AListNamingOneFileThreeWaysLoadsItOnce)
{
    WriteWholeFile("anims/walk.wam", KeyedAnimation().Build());
    ASSERT_TRUE(Save("run.wam", KeyedAnimation().Build()));
    // Of the six records, 11 has no name and 12 an empty one, and neither becomes an entry.
    // Records 13 and 15 name the file of record 10 in other case or with a backslash, and must be
    // recognised as the same file.
    AnimListWriter writer;
    writer.AddRecord(10, std::string("anims/walk.wam"), 4, 0.5f);
    writer.AddRecord(11, std::nullopt);
    writer.AddRecord(12, std::string(""));
    writer.AddRecord(13, std::string("ANIMS\\Walk.WAM"));
    writer.AddRecord(14, std::string("run.wam"));
    writer.AddRecord(15, std::string("anims/WALK.wam"));
    ASSERT_TRUE(Save("list.slb", writer.Build()));

    gLoads = 0;
    // Set after the files are written and just before the load, so that the count covers the
    // list's own work.
    WFile::SetLoadCallback(&CountLoad);
    auto list = std::make_unique<WAnimList>();
    ASSERT_TRUE(list->Load("list"));
    EXPECT_EQ(gLoads, 3); // the list, walk and run

    ASSERT_EQ(list->GetCount(), 4);
    WAnimListEntry entries[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(list->GetEntry(i, &entries[i]), nullptr);
    EXPECT_EQ(entries[0].id, 10);
    EXPECT_EQ(entries[0].value6, 4);
    EXPECT_FLOAT_EQ(entries[0].value8, 0.5f);
    EXPECT_EQ(entries[0].flags, 0);
    EXPECT_EQ(entries[1].id, 13);
    // The entry that loaded the file has no flags; a later one that reuses its animation is marked
    // as shared, which keeps the animation from being deleted twice.
    EXPECT_EQ(entries[1].flags, WANIMLIST_SHARED);
    EXPECT_EQ(entries[1].anim, entries[0].anim);
    EXPECT_EQ(entries[2].flags, 0);
    EXPECT_NE(entries[2].anim, entries[0].anim);
    EXPECT_EQ(entries[3].anim, entries[0].anim);

    WAnimListEntry found;
    EXPECT_EQ(list->FindEntry(14, &found), entries[2].anim);
    EXPECT_EQ(found.id, 14);
    // The nameless record cannot be found by its ID, and a null output is accepted.
    EXPECT_EQ(list->FindEntry(11, nullptr), nullptr);
    list.reset(); // deletes walk once (a second delete is a sanitizer failure)
}

TEST_F(WAnimFiles, LoadOneAndAddFileMakeOwnEntries)
{
    ASSERT_TRUE(Save("walk.wam", KeyedAnimation().Build()));
    AnimListWriter writer;
    writer.AddRecord(1, std::string("walk.wam"));
    // Shares the ID 2 with the next record but names no file, so LoadOne must go on to the record
    // with value 7.
    writer.AddRecord(2, std::string(""));
    writer.AddRecord(2, std::string("walk.wam"), 7);
    ASSERT_TRUE(Save("list.slb", writer.Build()));

    WAnimList list;
    ASSERT_TRUE(list.LoadOne("list", 2));
    ASSERT_EQ(list.GetCount(), 1);
    WAnimListEntry entry;
    list.GetEntry(0, &entry);
    EXPECT_EQ(entry.value6, 7);
    EXPECT_EQ(entry.flags, 0);

    // Returns the index of the new entry, or -1 when the file cannot be loaded, in which case the
    // count stays as it was.
    EXPECT_EQ(list.AddFile("walk.wam", 30), 1);
    list.GetEntry(1, &entry);
    EXPECT_EQ(entry.id, 30);
    EXPECT_EQ(entry.value6, -1);
    EXPECT_FLOAT_EQ(entry.value8, 1.0f);
    EXPECT_EQ(list.AddFile("missing.wam", 31), -1);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(WAnimFiles, AListWhoseRecordsLieOutsideIsRefused)
{
    ASSERT_TRUE(Save("walk.wam", KeyedAnimation().Build()));
    AnimListWriter writer;
    writer.AddRecord(1, std::string("walk.wam"));
    std::vector<uint8_t> bytes = writer.Build();
    // Written over the first four bytes of the list, this puts the record array outside the file.
    // The whole list is refused, although its one record is unchanged.
    const int32_t lying = 1000;
    std::memcpy(bytes.data(), &lying, sizeof(lying));
    ASSERT_TRUE(Save("list.slb", bytes));
    WAnimList list;
    EXPECT_FALSE(list.Load("list"));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_NE(ReadLog().find("record array does not lie in the file"), std::string::npos);
}
