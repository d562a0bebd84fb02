/*
 * Checks a list that packs its strings, narrow or wide, into one data block: its stream bytes,
 * round trips, damaged input, lookups and bulk setters. Stream tests either build the bytes by
 * hand with PutU32 or let one list write and another read from the same rewound stream. Refusals
 * are checked twice, by what the list holds afterwards and by the text that ReadLog returns.
 */
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WStringList.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const WDataStream& stream)
{
    return {stream.GetBytes().begin(), stream.GetBytes().end()};
}

// Appends the low byte first, whatever the byte order of the machine: 5 becomes 05 00 00 00.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
} // namespace

TEST(WStringList, StreamLayoutHoldsOffsetsIntoTheDataBlock)
{
    // Offsets, not addresses: the bytes are the same in every run and on every machine.
    WStringList list;
    list.Add("a");
    list.Add("bc");
    WDataStream stream;
    list.WriteToStream(stream);
    // Count, bytes used, one offset per string, then the data. "a" takes 2 bytes with its
    // terminator and "bc" takes 3, so 5 are used and the second string starts at 2.
    std::vector<uint8_t> expected;
    PutU32(expected, 2);
    PutU32(expected, 5);
    PutU32(expected, 0);
    PutU32(expected, 2);
    for (const char c : {'a', '\0', 'b', 'c', '\0'})
        expected.push_back(static_cast<uint8_t>(c));
    // The last byte tells the form: 0 for narrow, 1 for wide.
    expected.push_back(0);
    EXPECT_EQ(Bytes(stream), expected);
}

TEST(WStringList, NarrowAndWideListsSurviveAStreamRoundTrip)
{
    WStringList narrow;
    WStringList wide;
    wide.SetUnicode(true);
    for (int i = 0; i < 40; ++i)
    {
        const std::string text = "name" + std::to_string(i * 37);
        narrow.Add(text.c_str());
        const std::u16string wideText = u"\u00e9t\u00e9 " + std::u16string(static_cast<size_t>(i % 5), u'\u4e2d');
        wide.Add(wideText.c_str());
    }
    // Null is stored as an empty string at index 40, after the forty names. The Find at the end
    // relies on no other entry being empty.
    narrow.Add(static_cast<const char*>(nullptr));

    WDataStream stream;
    narrow.WriteToStream(stream);
    wide.WriteToStream(stream);
    // Writing leaves the position at the end, so rewind first. The lists must then be read in the
    // order they were written.
    stream.Seek(0);

    WStringList narrowCopy;
    WStringList wideCopy;
    ASSERT_TRUE(narrowCopy.ReadFromStream(stream));
    ASSERT_TRUE(wideCopy.ReadFromStream(stream));
    // Nothing left over means that each read took exactly the bytes of its own list.
    EXPECT_EQ(stream.GetRemaining(), 0u);
    ASSERT_EQ(narrowCopy.GetCount(), narrow.GetCount());
    ASSERT_EQ(wideCopy.GetCount(), wide.GetCount());
    EXPECT_FALSE(narrowCopy.GetUnicode());
    EXPECT_TRUE(wideCopy.GetUnicode());
    for (uint32_t i = 0; i < narrow.GetCount(); ++i)
        EXPECT_STREQ(narrowCopy.Get(i), narrow.Get(i));
    for (uint32_t i = 0; i < wide.GetCount(); ++i)
        EXPECT_EQ(std::u16string(wideCopy.GetWide(i)), std::u16string(wide.GetWide(i)));
    EXPECT_EQ(narrowCopy.Find(""), 40);
}

TEST(WStringList, MalformedStreamsAreRefusedAndLeaveTheListEmpty)
{
    struct Case
    {
        const char* name;
        uint32_t count;
        uint32_t used;
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> data;
        uint8_t unicode;
    };
    // Each case breaks one rule. Offset 4 in a block of 4 bytes is already outside, a wide string
    // cannot start at odd offset 1, and 1000 offsets would need 4000 bytes where three remain.
    const Case cases[] = {
        {"OffsetPastData", 2, 4, {0, 4}, {'a', 0, 'b', 0}, 0},
        {"NoTerminator", 1, 3, {0}, {'a', 'b', 'c'}, 0},
        {"LastStringUnterminated", 2, 4, {0, 2}, {'a', 0, 'b', 'c'}, 0},
        {"OddWideOffset", 1, 4, {1}, {'a', 0, 0, 0}, 1},
        {"OddWideSize", 1, 3, {0}, {0, 0, 0}, 1},
        {"CountWithoutOffsets", 1000, 2, {}, {'a', 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        PutU32(bytes, c.count);
        PutU32(bytes, c.used);
        for (const uint32_t offset : c.offsets)
            PutU32(bytes, offset);
        bytes.insert(bytes.end(), c.data.begin(), c.data.end());
        bytes.push_back(c.unicode);
        WDataStream stream(bytes);

        WStringList list;
        // Gives the failed read something to clear.
        list.Add("old");
        EXPECT_FALSE(list.ReadFromStream(stream));
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_STREQ(list.Get(0), "");
    }
    EXPECT_NE(ReadLog().find("WStringList: refused"), std::string::npos);
}

TEST(WStringList, NullAddsAnEmptyStringAndFindIsExact)
{
    WStringList list;
    EXPECT_EQ(list.Add("Alpha"), 0u);
    EXPECT_EQ(list.Add(static_cast<const char*>(nullptr)), 1u);
    EXPECT_EQ(list.Add("alpha"), 2u);
    EXPECT_EQ(list.Find(""), 1);
    EXPECT_EQ(list.Find(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(list.Find("alpha"), 2);
    EXPECT_EQ(list.Find("Alph"), -1);
    // Terminators count: 6 + 1 + 6.
    EXPECT_EQ(list.GetDataUsed(), 13u);
}

TEST(WStringList, BadIndexesAndFormsGiveEmptyStrings)
{
    WStringList list;
    list.Add("x");
    EXPECT_STREQ(list.Get(1), "");
    EXPECT_EQ(list.GetWide(0)[0], u'\0');
    const std::string log = ReadLog();
    EXPECT_NE(log.find("ASRT: 'index < mCount'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'GetUnicode()'"), std::string::npos);
}

TEST(WStringList, TheFormIsFixedWhileStringsAreHeld)
{
    WStringList list;
    list.SetUnicode(true);
    list.Add("plain");            // widened
    list.Add(u"\u4e2d");
    EXPECT_EQ(std::u16string(list.GetWide(0)), u"plain");
    EXPECT_EQ(list.Find("plain"), 0);
    list.SetUnicode(false);       // refused: the stored strings are wide
    EXPECT_TRUE(list.GetUnicode());

    WStringList narrow;
    narrow.Add(u"a\u4e2d\u00e9");  // narrowed
    // U+4E2D has no single-byte form and becomes '?', while U+00E9 becomes byte E9.
    EXPECT_STREQ(narrow.Get(0), "a?\xe9");
}

TEST(WStringList, SetPackedTakesBackToBackStringsWithinTheBlock)
{
    const char block[] = "one\0two\0\0three";
    WStringList list;
    // "one" and "two" take 4 bytes each and the empty string 1, which makes 9.
    ASSERT_TRUE(list.SetPacked(3, block, 9));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.Get(1), "two");
    EXPECT_STREQ(list.Get(2), "");
    // The fourth string's terminator lies past the block.
    EXPECT_FALSE(list.SetPacked(4, block, 14));
    EXPECT_EQ(list.GetCount(), 0u);

    const char16_t wideBlock[] = u"ab\0c";
    WStringList wide;
    wide.SetUnicode(true);
    // The size is in bytes also for wide text: five units, 10 bytes.
    ASSERT_TRUE(wide.SetPacked(2, wideBlock, sizeof(wideBlock)));
    EXPECT_EQ(std::u16string(wide.GetWide(1)), u"c");
}

TEST(WStringList, SetStringsReplacesTheContentsExactly)
{
    const char* strings[] = {"x", nullptr, "yz"};
    WStringList list;
    list.Add("gone");
    list.SetStrings(3, strings);
    EXPECT_EQ(list.GetCount(), 3u);
    // 2 for "x", 1 for the null entry and 3 for "yz".
    EXPECT_EQ(list.GetDataUsed(), 6u);
    EXPECT_STREQ(list.Get(2), "yz");
    EXPECT_EQ(ReadLog().find("iData == totalLength"), std::string::npos);
}
