/*
 * Checks a list of id and string pairs against the rules in its flag word, and its two binary
 * forms: a memory block in either byte order and a stream. Lists are filled through Add or AddAll,
 * turned into bytes, and read back into another list. Ids and ToBytes reduce a list to plain
 * vectors, so order and layout can be compared directly. A block that cannot be read leaves the
 * list as it was, while a stream that breaks off keeps the pairs read so far.
 */
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WIDStringList.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t> Ids(const WIDStringList& list)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetID(i));
    return ids;
}

// The caller owns the block that ToBlock returns, so the bytes are copied out before TrackedFree
// gives it back.
std::vector<uint8_t> ToBytes(const WIDStringList& list, bool byteSwap)
{
    uint32_t size = 0;
    uint8_t* block = list.ToBlock(size, byteSwap);
    std::vector<uint8_t> bytes(block, block + size);
    TrackedFree(block);
    return bytes;
}
} // namespace

TEST(WIDStringList, AddRulesOfTheFlagWord)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        std::vector<int32_t> added;
        std::vector<int32_t> kept;
    };
    // The third case, traced: 4 and 5 fill the list to two pairs, 6 is refused, 4 is accepted
    // because it equals the first id, and the last 5 is refused because it does not.
    const Case cases[] = {
        {"NoRules", 0, {1, 1, 2}, {1, 1, 2}},
        {"UniqueIds", 0x1, {1, 2, 1, 3, 2}, {1, 2, 3}},
        {"FirstIdOnceTwoAreHeld", 0x10, {4, 5, 6, 4, 5}, {4, 5, 4}},
        // With no pair present, nothing is ever known: the list stays empty.
        {"KnownIdsOnly", 0x100, {1, 1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WIDStringList list;
        list.SetFlags(c.flags);
        for (const int32_t id : c.added)
        {
            // Add returns the count after the call whether or not the pair was accepted, so a
            // refusal shows as an unchanged count and not as an error value.
            const uint32_t before = list.GetCount();
            const uint32_t result = list.Add(id, "text");
            EXPECT_EQ(result, list.GetCount());
            EXPECT_LE(result, before + 1);
        }
        EXPECT_EQ(Ids(list), c.kept);
    }
}

TEST(WIDStringList, KnownIdsOnlyAcceptsRepeatsOfIdsAlreadyThere)
{
    WIDStringList source;
    source.Add(7, "seven");
    source.Add(8, "eight");
    WIDStringList list;
    list.Add(7, "first");
    // The flag goes on after the first pair; set earlier, it would have refused that 7 as well.
    // From the source, 7 is then accepted as a repeat and 8 refused as new.
    list.SetFlags(WIDStringList::kKnownIdsOnly);
    list.AddAll(source);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{7, 7}));
    EXPECT_STREQ(list.GetString(1), "seven");
}

TEST(WIDStringList, EmptyListBlockIsFlagWordAndZeroCount)
{
    WIDStringList list;
    list.SetFlags(0x11);
    EXPECT_EQ(ToBytes(list, false), (std::vector<uint8_t>{0x11, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WIDStringList, BlockLayoutAndRoundTripInBothByteOrders)
{
    WIDStringList list;
    list.SetFlags(WIDStringList::kUniqueIds);
    list.Add(0x01020304, "ab");
    list.Add(-1, "");

    // Flag word and count take 8 bytes, the first pair 4 + 3 with its terminator, the second 4 +
    // 1: 20 bytes in all.
    const std::vector<uint8_t> expected = {1, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 'a', 'b', 0,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(ToBytes(list, false), expected);
    const std::vector<uint8_t> swapped = ToBytes(list, true);
    // Comparing 12 bytes is enough to show the swap: flag word, count and first id. The id -1
    // reads the same in both orders, and text has no byte order.
    EXPECT_EQ(std::vector<uint8_t>(swapped.begin(), swapped.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 3, 4}));

    for (const bool byteSwap : {false, true})
    {
        std::vector<uint8_t> bytes = ToBytes(list, byteSwap);
        bytes.push_back(0xEE); // what follows the block is not consumed
        WIDStringList copy;
        uint32_t consumed = 0;
        ASSERT_TRUE(copy.FromBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), consumed, byteSwap));
        EXPECT_EQ(consumed, 20u);
        EXPECT_EQ(copy.GetFlags(), WIDStringList::kUniqueIds);
        EXPECT_EQ(Ids(copy), (std::vector<int32_t>{0x01020304, -1}));
        EXPECT_STREQ(copy.GetString(0), "ab");
        EXPECT_STREQ(copy.GetString(1), "");
    }
}

TEST(WIDStringList, FromBlockAppliesTheBlocksOwnRules)
{
    WIDStringList source;
    source.Add(5, "a");
    source.Add(5, "b");
    std::vector<uint8_t> bytes = ToBytes(source, false);
    // Byte 0 is the low byte of the flag word in the unswapped layout.
    bytes[0] = 0x1; // the block now says ids are unique

    WIDStringList list;
    list.Add(9, "old");
    uint32_t consumed = 0;
    ASSERT_TRUE(list.FromBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), consumed, false));
    // The old 9 is replaced, and the second 5 is dropped by the rule the block brought along. Its
    // bytes still count as consumed, so the next reader starts behind the whole block.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{5}));
    EXPECT_EQ(consumed, bytes.size());
}

TEST(WIDStringList, MalformedBlocksAreRefusedBeforeAnythingChanges)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"ShorterThanHeader", {0, 0, 0, 0, 1, 0, 0}},
        {"MissingPair", {0, 0, 0, 0, 1, 0, 0, 0}},
        {"IdCut", {0, 0, 0, 0, 1, 0, 0, 0, 7, 0}},
        {"StringUnterminated", {0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 'a', 'b'}},
        {"SecondPairMissing", {0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 'a', 0}},
        {"HugeCount", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WIDStringList list;
        list.Add(3, "kept");
        // A value other than 0 beforehand proves that a refusal writes the 0 itself.
        uint32_t consumed = 99;
        EXPECT_FALSE(list.FromBlock(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), consumed, false));
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(Ids(list), (std::vector<int32_t>{3}));
    }
}

TEST(WIDStringList, StreamRoundTripKeepsFlagsIdsAndStrings)
{
    WIDStringList filled;
    filled.Add(10, "ten");
    filled.Add(-20, "minus twenty");
    WIDStringList flagsOnly;
    flagsOnly.SetFlags(0x100);
    // SetFlags adds to the flags already set: 0x100 and then 0x1 give 0x101.
    flagsOnly.SetFlags(0x1);
    WDataStream stream;
    filled.WriteToStream(stream);
    flagsOnly.WriteToStream(stream);
    stream.Seek(0);

    WIDStringList copy;
    copy.Add(1, "replaced");
    ASSERT_TRUE(copy.ReadFromStream(stream));
    EXPECT_EQ(Ids(copy), (std::vector<int32_t>{10, -20}));
    EXPECT_STREQ(copy.GetString(1), "minus twenty");
    WIDStringList flagsCopy;
    ASSERT_TRUE(flagsCopy.ReadFromStream(stream));
    EXPECT_EQ(flagsCopy.GetFlags(), 0x101u);
    EXPECT_EQ(flagsCopy.GetCount(), 0u);
    EXPECT_EQ(stream.GetRemaining(), 0u);
}

TEST(WIDStringList, TruncatedStreamKeepsThePairsReadBeforeTheFault)
{
    WIDStringList list;
    list.Add(1, "one");
    list.Add(2, "two");
    WDataStream full;
    list.WriteToStream(full);
    // Two bytes less leave the second pair incomplete while the first is still whole.
    const std::vector<uint8_t> cut(full.GetBytes().begin(), full.GetBytes().end() - 2);
    WDataStream stream(cut);
    WIDStringList copy;
    EXPECT_FALSE(copy.ReadFromStream(stream));
    EXPECT_EQ(Ids(copy), (std::vector<int32_t>{1}));
}

TEST(WIDStringList, MixingFormsIsReportedAndThePairStillAdded)
{
    WIDStringList list;
    // The first string makes this a wide list, so the narrow one added next is widened when read
    // back.
    list.Add(1, u"wide");
    EXPECT_EQ(list.Add(2, "narrow"), 2u);
    EXPECT_NE(ReadLog().find("Mixing unicode and ASCII strings within a single stringlist"), std::string::npos);
    EXPECT_EQ(std::u16string(list.GetStringWide(1)), u"narrow");
    // Blocks and streams carry narrow text.
    const std::vector<uint8_t> bytes = ToBytes(list, false);
    // The text of the first pair starts at byte 12, after the flag word, the count and the id, 4
    // bytes each.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 12), "wide");
}

TEST(WIDStringList, InvalidIndexIsLoggedAndGivesNeutralValues)
{
    WIDStringList list;
    list.Add(4, "x");
    // With one pair held, 1 is the first index past the end.
    EXPECT_EQ(list.GetID(1), 0);
    EXPECT_STREQ(list.GetString(5), "");
    EXPECT_NE(ReadLog().find("Invalid Index."), std::string::npos);
}
