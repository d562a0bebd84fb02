/*
 * Checks a byte stream whose reads and writes share one position: the layout it writes, how writes
 * meet bytes already there, and how it refuses reads that do not fit. A string is stored as a
 * 32-bit count that includes the terminator, followed by its characters. A refused read leaves the
 * position alone and clears its output.
 */
#include "corvalib/Utils/WDataStream.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(WDataStream, WritesAreLittleEndianAndStringsCarryTheirTerminator)
{
    WDataStream stream;
    stream.WriteU32(0x04030201);
    stream.WriteString("hi");
    stream.WriteString(nullptr);
    // The null string is written like an empty one, as count 1 and a single zero. In all 4 + 7 + 5
    // = 16 bytes.
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 3, 0, 0, 0, 'h', 'i', 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(stream.GetBytes().begin(), stream.GetBytes().end()), expected);

    stream.Seek(4);
    std::string_view text;
    ASSERT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(stream.Tell(), 11u);
    ASSERT_TRUE(stream.ReadString(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_FALSE(stream.HasFailed());
}

TEST(WDataStream, WritingInsideOverwritesAndGrowsOnlyPastTheEnd)
{
    WDataStream stream;
    stream.WriteU32(0);
    stream.WriteU32(0);
    stream.Seek(6);
    stream.WriteU32(0xFFFFFFFF);
    EXPECT_EQ(stream.GetSize(), 10u);
    // GetAddress counts from the current position: index 2 is byte 6, the first one overwritten,
    // and index 1 is byte 5, left as it was.
    stream.Seek(4);
    EXPECT_EQ(stream.GetAddress()[2], 0xFF);
    EXPECT_EQ(stream.GetAddress()[1], 0x00);
}

TEST(WDataStream, ReadsPastTheEndFailWithoutMovingAndZeroTheOutput)
{
    const uint8_t bytes[] = {1, 2, 3};
    WDataStream stream(bytes);
    uint32_t value = 0xDEADBEEF;
    EXPECT_FALSE(stream.ReadU32(value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_TRUE(stream.HasFailed());
    uint8_t first = 0;
    EXPECT_TRUE(stream.ReadU8(first)); // the failure is reported, the bytes stay readable
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(stream.Seek(4));
    EXPECT_NE(ReadLog().find("runs past the end"), std::string::npos);
}

TEST(WDataStream, MalformedStringsAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"ZeroCount", {0, 0, 0, 0}},
        {"CountPastEnd", {9, 0, 0, 0, 'a', 0}},
        {"NoTerminator", {2, 0, 0, 0, 'a', 'b'}},
        {"ShortCount", {2, 0}},
        {"HugeCount", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In 32 bits 0xFFFFFFFF + 4 wraps to 3, which would seem to fit, so HugeCount catches a
        // bounds check that relies on such a sum.
        WDataStream stream(c.bytes);
        std::string_view text = "untouched";
        EXPECT_FALSE(stream.ReadString(text));
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(stream.Tell(), 0u);
    }
}
