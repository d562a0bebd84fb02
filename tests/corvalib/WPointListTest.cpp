/*
 * Tests how a point list is read from a WPO file, searched by name or index, and built in memory
 * from an array. A WpoWriter produces the bytes, which reach the loader through a file in the
 * working folder, so the tests hold only while writer and loader agree on one layout: a 52-byte
 * header, 40-byte groups, optional padding, then points of 92 bytes, or 76 in version 1. Malformed
 * files are made by patching or cutting a good image. The log is read where a failure has to be
 * reported as well as answered.
 */
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WPointList.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestMath.h"
#include "tools/writers/WpoWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float kTolerance = 1e-6f;

// Stores the low byte first, so 9999 (0x270F) becomes 0F 27 and -1 becomes FF FF. The caller must
// leave room for both bytes, as nothing is resized here.
void Put16(std::vector<uint8_t>& bytes, size_t at, int16_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    // The value is shifted as unsigned, so a negative number keeps its two's complement bits: -92
    // is written as A4 FF FF FF.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// The lists are found through the file system, here in the test's working folder.
class WPointListFiles : public testing::Test
{
protected:
    // The search folders are shared state of WFile that outlives a single test, so they are added
    // before each test and cleared after it.
    void SetUp() override { WFile::AddSearchDir(".", false); }
    void TearDown() override { WFile::ClearSearchDirs(); }
};

// Three points with distinct names, places and angles.
WpoWriter ThreePoints(int16_t version)
{
    WpoWriter writer(version);
    // No row is all zeros, so no point has the identity as its orientation; the version 1 test
    // depends on that.
    const float angles[3][3] = {{0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 1.5f}, {-0.7f, 0.4f, 0.0f}};
    // The first and last names differ only in case, which lets the FindPoint test tell an exact
    // match from one that ignores case.
    const char* names[3] = {"Smoke", "fire_01", "smoke"};
    for (int i = 0; i < 3; ++i)
    {
        // Point 1 lies at (1, -2, 1.5) and point 2 at (2, -4, 2.5). A float holds these values
        // exactly, so they can be compared with EXPECT_EQ.
        const float position[3] = {1.0f * i, -2.0f * i, 0.5f + i};
        writer.AddPoint(names[i], position, angles[i]);
    }
    return writer;
}
} // namespace

TEST_F(WPointListFiles, Version2RoundTripAtAnUnalignedPointOffset)
{
    WpoWriter writer = ThreePoints(WPL_CUR_VERSION);
    WpoWriter::GroupRecord group{};
    group[0] = 7;
    writer.AddGroup(group);
    writer.AddGroup(group);
    writer.SetPointPadding(3); // the points start at an odd offset
    // An orientation that is not the one of the angles: version 2 reads the stored quaternion.
    WPointListPoint odd;
    std::strcpy(odd.name, "odd");
    odd.orientation = WQuat{0.0f, 1.0f, 0.0f, 0.0f};
    odd.size[1] = 4.0f;
    writer.AddPoint(odd);
    ASSERT_TRUE(writer.Save("effects.wpo"));

    const auto list = WPointList::LoadFromFile("effects.wpo");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHeader().version, WPL_CUR_VERSION);
    EXPECT_EQ(list->GetHeader().numGroups, 2);
    // The sum is 135, which is not a multiple of 4, so the float fields of the points do not lie
    // on aligned offsets in the file.
    EXPECT_EQ(list->GetHeader().pointOffset, 52 + 2 * 40 + 3);
    ASSERT_EQ(list->GetNumPoints(), 4);

    const WPointListPoint& second = list->GetPoint(1);
    EXPECT_STREQ(second.name, "fire_01");
    EXPECT_EQ(second.position[0], 1.0f);
    EXPECT_EQ(second.position[1], -2.0f);
    EXPECT_EQ(second.position[2], 1.5f);
    EXPECT_EQ(second.angles[2], 1.5f);
    // This point was given to the writer as angles only, so the quaternion stored for it has to
    // equal the one FromEuler makes of them.
    WQuat expected;
    WQuat::FromEuler(0.0f, 0.0f, 1.5f, expected);
    ExpectQuatNear(second.orientation, expected, kTolerance);

    const WPointListPoint& last = list->GetPoint(3);
    ExpectQuatNear(last.orientation, {0.0f, 1.0f, 0.0f, 0.0f}, kTolerance);
    EXPECT_EQ(last.size[1], 4.0f);
}

TEST_F(WPointListFiles, Version1PointsGetTheOrientationOfTheirAngles)
{
    WpoWriter writer = ThreePoints(WPL_PRE_QUAT_VERSION);
    const std::vector<uint8_t> bytes = writer.Build();
    // A version 1 point is 16 bytes shorter than a version 2 point, the room of four floats, so
    // the file has 280 bytes.
    EXPECT_EQ(bytes.size(), 52u + 3u * 76u);
    WriteWholeFile("old.WPO", bytes);

    const auto list = WPointList::LoadFromFile("old");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHeader().version, WPL_PRE_QUAT_VERSION) << "the header is kept as read";
    ASSERT_EQ(list->GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const WPointListPoint& point = list->GetPoint(i);
        WQuat expected;
        WQuat::FromEuler(point.angles[0], point.angles[1], point.angles[2], expected);
        // Makes the next check meaningful: if the expected value were the identity, an orientation
        // that was never computed could pass.
        EXPECT_NE(expected.w, 1.0f);
        ExpectQuatNear(point.orientation, expected, kTolerance);
        EXPECT_EQ(point.position[2], 0.5f + i);
    }
}

TEST_F(WPointListFiles, NameWithoutExtensionGetsDotWPO)
{
    ThreePoints(WPL_CUR_VERSION).Save("building.WPO");
    ThreePoints(WPL_CUR_VERSION).Save("building.pts");

    EXPECT_NE(WPointList::LoadFromFile("building"), nullptr);
    EXPECT_NE(WPointList::LoadFromFile("building.pts"), nullptr) << "any extension is kept";
    EXPECT_EQ(WPointList::LoadFromFile("missing"), nullptr);
    // The log names the file with the extension already added, not the name as the caller gave it.
    EXPECT_NE(ReadLog().find("missing.WPO"), std::string::npos);
}

TEST_F(WPointListFiles, FindPointIsCaseSensitiveAndTakesTheFirstMatch)
{
    ThreePoints(WPL_CUR_VERSION).Save("find.wpo");
    const auto list = WPointList::LoadFromFile("find.wpo");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FindPoint("Smoke"), 0);
    EXPECT_EQ(list->FindPoint("smoke"), 2);
    EXPECT_EQ(list->FindPoint("SMOKE"), -1);
    // The start of "fire_01" is not enough; the whole name has to match.
    EXPECT_EQ(list->FindPoint("fire"), -1);
    EXPECT_EQ(list->FindPoint(""), -1);
    EXPECT_EQ(list->FindPoint(nullptr), -1);
}

TEST_F(WPointListFiles, GetPointOutOfRangeAssertsAndAnswersAZeroPoint)
{
    ThreePoints(WPL_CUR_VERSION).Save("range.wpo");
    const auto list = WPointList::LoadFromFile("range.wpo");
    ASSERT_NE(list, nullptr);
    // 3 is the first index past the three points, -1 tests the lower bound, and 9999 lies far
    // outside.
    for (const int index : {3, -1, 9999})
    {
        // The failed assertion is logged and the call still returns, so the reference must lead to
        // a readable point, zeroed but with the identity orientation.
        const WPointListPoint& point = list->GetPoint(index);
        EXPECT_EQ(point.name[0], '\0');
        EXPECT_EQ(point.position[0], 0.0f);
        EXPECT_EQ(point.orientation.w, 1.0f);
    }
    EXPECT_NE(ReadLog().find("index < mHeader->numPoints"), std::string::npos);
}

TEST_F(WPointListFiles, MalformedFilesAreRefused)
{
    // The good image has 52 + 3 * 92 = 328 bytes, no groups, and points from offset 52. The cases
    // are measured against that: four points would need 420 bytes, and nine groups would end at
    // 412.
    const std::vector<uint8_t> good = ThreePoints(WPL_CUR_VERSION).Build();
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The offset 0x7FFFFFF0 is 15 below the largest int32_t, so adding the 276 bytes of points to
    // it in 32 bits would overflow. The last case fills the name of the second point, so checking
    // the first name alone is not enough.
    const Case cases[] = {
        {"shorter than the header", [](auto& b) { b.resize(51); }},
        {"unknown version", [](auto& b) { Put16(b, WpoWriter::kVersionOffset, 3); }},
        {"zero points", [](auto& b) { Put16(b, WpoWriter::kNumPointsOffset, 0); }},
        {"negative points", [](auto& b) { Put16(b, WpoWriter::kNumPointsOffset, -1); }},
        {"9999 points", [](auto& b) { Put16(b, WpoWriter::kNumPointsOffset, 9999); }},
        {"more points than the file holds", [](auto& b) { Put16(b, WpoWriter::kNumPointsOffset, 4); }},
        {"negative groups", [](auto& b) { Put16(b, WpoWriter::kNumGroupsOffset, -1); }},
        {"groups past the end", [](auto& b) { Put16(b, WpoWriter::kNumGroupsOffset, 9); }},
        {"point offset 0", [](auto& b) { Put32(b, WpoWriter::kPointOffsetOffset, 0); }},
        {"negative point offset", [](auto& b) { Put32(b, WpoWriter::kPointOffsetOffset, -92); }},
        {"point offset past the end", [](auto& b) { Put32(b, WpoWriter::kPointOffsetOffset, 0x7FFFFFF0); }},
        {"last point cut short", [](auto& b) { b.pop_back(); }},
        {"version 2 points cut to version 1 size",
         [](auto& b) {
             // 280 bytes fit three version 1 points exactly, so the file is too short only because
             // its version is 2.
             Put16(b, WpoWriter::kVersionOffset, 2);
             b.resize(52 + 3 * 76);
         }},
        {"name without terminator",
         [](auto& b) { std::memset(b.data() + 52 + 92 + 8, 'n', WPL_STR_LEN); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the damage does not add up from one case to the next.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteWholeFile("bad.wpo", bytes);
        EXPECT_EQ(WPointList::LoadFromFile("bad.wpo"), nullptr);
    }
    EXPECT_NE(ReadLog().find("WPointList: 'bad.wpo'"), std::string::npos);
}

TEST_F(WPointListFiles, CreateFromPointsCopiesThemBehindAMemoryHeader)
{
    WPointListPoint points[2];
    std::strcpy(points[0].name, "a");
    points[0].position[0] = 3.0f;
    std::memset(points[1].name, 'z', WPL_STR_LEN); // no terminator
    const auto list = WPointList::CreateFromPoints(points, 2);
    // Changing the source after the call must not reach the list.
    points[0].position[0] = 99.0f;

    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHeader().version, -1);
    EXPECT_EQ(list->GetHeader().numPoints, 2);
    EXPECT_EQ(list->GetPoint(0).position[0], 3.0f);
    // An overlong name gives up its last byte to the terminator, so strlen stays within the field.
    EXPECT_EQ(std::strlen(list->GetPoint(1).name), static_cast<size_t>(WPL_STR_LEN - 1));
    EXPECT_EQ(list->FindPoint("a"), 0);

    // An empty list is a valid result here, whereas a file with zero points is refused.
    const auto empty = WPointList::CreateFromPoints(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumPoints(), 0);
}
