/*
 * Checks WStdList, a growable array that copies items of one fixed byte size in and out through
 * untyped pointers. The tests cover growth, removal, moving, searching, sorted insertion,
 * callbacks and streaming, and what happens to bad indices, sizes and streams. Many of them fill a
 * list with one-byte letters and compare the result as a string. Callback runs are counted in one
 * shared counter, which a test must reset before checking it. Refused calls are checked through
 * their results, the unchanged list and the text of the log.
 */
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WStdList.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace
{
// Works only for lists with an item size of 1, because GetAt copies a whole item into the single
// char.
std::string Letters(const WStdList& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        char c = 0;
        list.GetAt(i, &c);
        text += c;
    }
    return text;
}

// The loop variable's address can be passed because the list copies the byte during Add.
void AddLetters(WStdList& list, const std::string& letters)
{
    for (const char c : letters)
        list.Add(&c);
}

// A global, since the callback receives nothing but the item and has nowhere else to keep a count.
int sCallbackRuns = 0;
void CountCallback(void*)
{
    ++sCallbackRuns;
}
} // namespace

TEST(WStdList, CapacityStartsAtTenAndGrowsByTenWhenFull)
{
    WStdList list(sizeof(int32_t));
    EXPECT_EQ(list.GetCapacity(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(list.Add(&i), i);
    // Ten items fill the list exactly without growing it; the eleventh Add makes it 20 and the
    // twenty-first 30.
    EXPECT_EQ(list.GetCapacity(), 10);
    const int32_t eleventh = 10;
    list.Add(&eleventh);
    EXPECT_EQ(list.GetCapacity(), 20);
    for (int32_t i = 11; i < 21; ++i)
        list.Add(&i);
    EXPECT_EQ(list.GetCapacity(), 30);
    // Reads everything back after two growths, to show that the items survive the move to a larger
    // array.
    for (int32_t i = 0; i < 21; ++i)
    {
        int32_t value = -1;
        list.GetAt(i, &value);
        EXPECT_EQ(value, i);
    }

    const int32_t block[25] = {};
    // AddArray returns the index of the last item added: 21 + 25 = 46 items, so 45.
    EXPECT_EQ(list.AddArray(block, 25), 45);
    EXPECT_GE(list.GetCapacity(), 46);
}

TEST(WStdList, RemoveAllKeepsTheArrayAndRunsNoCallback)
{
    sCallbackRuns = 0;
    {
        // The inner scope destroys the list before the final check, so that the destructor's
        // callback runs are counted too.
        WStdList list(sizeof(int32_t), CountCallback);
        for (int32_t i = 0; i < 15; ++i)
            list.Add(&i);
        list.RemoveAll();
        EXPECT_EQ(sCallbackRuns, 0);
        EXPECT_EQ(list.GetCount(), 0);
        // Fifteen items had grown the list to 20, and emptying it does not give that space back.
        EXPECT_EQ(list.GetCapacity(), 20);
        const int32_t seven = 7;
        EXPECT_EQ(list.Add(&seven), 0);
        EXPECT_EQ(list.GetCapacity(), 20);
    }
    // Only the destructor ran it, over the one item left.
    EXPECT_EQ(sCallbackRuns, 1);
}

TEST(WStdList, CopyFromRunsTheOldCallbackAndTakesEverythingOfTheOther)
{
    sCallbackRuns = 0;
    WStdList source(1);
    AddLetters(source, "XYZ");
    WStdList target(1, CountCallback);
    const char a = 'a';
    target.Add(&a);
    target.Add(&a);
    target.CopyFrom(source);
    // One run for each of the two items that the copy replaces.
    EXPECT_EQ(sCallbackRuns, 2);
    EXPECT_EQ(Letters(target), "XYZ");
    EXPECT_EQ(target.GetCapacity(), source.GetCapacity());
    // Copying a list onto itself must change nothing; dropping the old items first would destroy
    // the source as well.
    target.CopyFrom(target);
    EXPECT_EQ(Letters(target), "XYZ");
}

struct MoveCase
{
    const char* name;
    int from;
    int to;
    const char* expected;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes.
void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

class WStdListMove : public testing::TestWithParam<MoveCase>
{
};

// The destination counts positions before the item is taken out. Moving 0 to 2 in ABCD gives ABACD
// after the insert and BACD after the removal, so a forward move lands at to - 1. A destination
// equal to the count is refused, which means that Move cannot make an item the last one.
TEST_P(WStdListMove, LandsWhereInsertThenRemoveWouldPutIt)
{
    WStdList list(1);
    AddLetters(list, "ABCD");
    list.Move(GetParam().from, GetParam().to);
    EXPECT_EQ(Letters(list), GetParam().expected);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WStdListMove,
                         testing::Values(MoveCase{"BackToFront", 2, 0, "CABD"},
                                         MoveCase{"FrontForward", 0, 2, "BACD"},
                                         MoveCase{"LastBack", 3, 1, "ADBC"},
                                         MoveCase{"ForwardToLast", 1, 3, "ACBD"},
                                         MoveCase{"OntoItself", 1, 1, "ABCD"},
                                         MoveCase{"OntoNext", 1, 2, "ABCD"},
                                         MoveCase{"DestinationPastEnd", 1, 4, "ABCD"},
                                         MoveCase{"NegativeSource", -1, 0, "ABCD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// All ten slots are taken, so really inserting before removing would need an eleventh and grow the
// list. The move has to shift the items within the array.
TEST(WStdList, MoveWorksOnAFullListWithoutGrowing)
{
    WStdList list(1);
    AddLetters(list, "ABCDEFGHIJ");
    ASSERT_EQ(list.GetCapacity(), 10);
    list.Move(9, 0);
    EXPECT_EQ(Letters(list), "JABCDEFGHI");
    EXPECT_EQ(list.GetCapacity(), 10);
}

TEST(WStdList, OutOfRangeAccessIsLoggedAndTouchesNothingOutside)
{
    WStdList list(1);
    AddLetters(list, "AB");
    char out = 'x';
    list.GetAt(2, &out);
    // A failed read clears the output instead of leaving the 'x' in it.
    EXPECT_EQ(out, 0);
    list.GetAt(-1, &out);
    const char z = 'Z';
    list.SetAt(2, &z);
    list.SetAt(-5, &z);
    list.RemoveAt(7);
    list.RemoveAtFast(-1);
    // InsertAt accepts an index equal to the count, which appends, so with two items 3 is the
    // first bad one.
    list.InsertAt(3, &z);
    list.Swap(0, 9);
    list.ForEachInRange(1, 5, CountCallback);
    EXPECT_EQ(list.GetItemAddress(2), nullptr);
    EXPECT_EQ(Letters(list), "AB");

    const std::string log = ReadLog();
    EXPECT_NE(log.find("ASRT: 'iIndex < mItemCount'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'iIndex >= 0'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'iIndex <= mItemCount'"), std::string::npos);
    EXPECT_NE(log.find("ASRT: 'endIdx < mItemCount'"), std::string::npos);
}

TEST(WStdList, AddsPastTheLimitAreRefused)
{
    WStdList list(sizeof(int16_t));
    for (int i = 0; i < WStdList::kMaxItems; ++i)
    {
        const int16_t value = static_cast<int16_t>(i);
        // ASSERT stops at the first wrong index rather than reporting thousands of failures.
        ASSERT_EQ(list.Add(&value), i);
    }
    const int16_t more = 1;
    EXPECT_EQ(list.Add(&more), -1);
    EXPECT_EQ(list.AddArray(&more, 1), -1);
    // InsertAt's refusal shows only in the count checked below.
    list.InsertAt(0, &more);
    EXPECT_EQ(list.GetCount(), WStdList::kMaxItems);
    EXPECT_EQ(list.GetCapacity(), WStdList::kMaxItems);
    EXPECT_NE(ReadLog().find("ASRT: 'mItemSpaceCount < 32760'"), std::string::npos);
}

// Find compares the item's bytes and sets the index to -1 on a miss. FindValue takes a number,
// refuses 0 outright and writes the index only on a hit, so callers must test its result.
TEST(WStdList, FindReportsMinusOneButFindValueLeavesTheIndexAlone)
{
    WStdList list(sizeof(int32_t));
    const int32_t values[] = {0, 5, -1, 5};
    list.AddArray(values, 4);

    int index = 99;
    const int32_t zero = 0;
    EXPECT_TRUE(list.Find(&zero, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.FindValue(0, &index)); // a stored 0 is never found by value
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(list.FindValue(5, &index));
    // The value 5 is stored at 1 and 3; the first match wins.
    EXPECT_EQ(index, 1);
    // The stored -1 has the same 32 bits as 0xFFFFFFFF, so it matches.
    EXPECT_TRUE(list.FindValue(0xFFFFFFFFu, &index));
    EXPECT_EQ(index, 2);

    // 99 tells an untouched index apart from the -1 that Find writes.
    index = 99;
    EXPECT_FALSE(list.FindValue(6, &index));
    EXPECT_EQ(index, 99);
    const int32_t six = 6;
    EXPECT_FALSE(list.Find(&six, &index));
    EXPECT_EQ(index, -1);
}

TEST(WStdList, FindValueComparesWholePointers)
{
    WStdList list(sizeof(void*));
    int objects[2] = {};
    int* first = &objects[0];
    int* second = &objects[1];
    // The items are the pointers themselves, so Add is given the address of the pointer variable.
    list.Add(&first);
    list.Add(&second);
    int index = -1;
    EXPECT_TRUE(list.FindValue(reinterpret_cast<uintptr_t>(second), &index));
    EXPECT_EQ(index, 1);
}

TEST(WStdList, InsertSortedKeepsEqualItemsInArrivalOrder)
{
    struct Advice
    {
        int32_t priority;
        char tag;
    };
    // Highest priority first: the new item goes before the first listed one of lower priority.
    const auto before = [](const void* added, const void* listed) {
        // The comparison must be strict: with <= a new item would go ahead of listed ones of equal
        // priority. The order grows as a, ba, bac, bdac, bdeac.
        return static_cast<const Advice*>(listed)->priority < static_cast<const Advice*>(added)->priority;
    };
    WStdList list(sizeof(Advice));
    const Advice items[] = {{1, 'a'}, {3, 'b'}, {1, 'c'}, {3, 'd'}, {2, 'e'}};
    for (const Advice& item : items)
        list.InsertSorted(&item, before);
    std::string order;
    for (int i = 0; i < list.GetCount(); ++i)
        order += static_cast<const Advice*>(list.GetItemAddress(i))->tag;
    EXPECT_EQ(order, "bdeac");
}

TEST(WStdList, FastRemovalAndSwap)
{
    WStdList list(1);
    AddLetters(list, "ABCDE");
    // The last item fills the hole, so E takes B's place and the order is not kept.
    list.RemoveAtFast(1);
    EXPECT_EQ(Letters(list), "AECD");
    const char c = 'C';
    EXPECT_TRUE(list.Remove(&c));
    EXPECT_EQ(Letters(list), "AED");
    list.Swap(0, 2);
    EXPECT_EQ(Letters(list), "DEA");
}

TEST(WStdList, SwapExchangesItemsOfAnySize)
{
    struct Big
    {
        uint8_t bytes[4096];
    };
    WStdList list(sizeof(Big));
    Big first{};
    Big second{};
    // Only the last byte differs, so a swap that moved just part of the 4096 bytes would fail.
    first.bytes[4095] = 1;
    second.bytes[4095] = 2;
    list.Add(&first);
    list.Add(&second);
    list.Swap(0, 1);
    EXPECT_EQ(static_cast<const Big*>(list.GetItemAddress(0))->bytes[4095], 2);
    EXPECT_EQ(static_cast<const Big*>(list.GetItemAddress(1))->bytes[4095], 1);
}

// Compact trims the capacity to the count, which leaves an empty list with no array at all. The
// next Add has to start again at ten.
TEST(WStdList, CompactedEmptyListIsRebuiltByAdd)
{
    WStdList list(sizeof(int32_t));
    list.Compact();
    EXPECT_EQ(list.GetCapacity(), 0);
    const int32_t one = 1;
    EXPECT_EQ(list.Add(&one), 0);
    EXPECT_EQ(list.GetCapacity(), 10);
    list.Compact();
    EXPECT_EQ(list.GetCapacity(), 1);
}

TEST(WStdList, ListWithoutItemSizeRefusesAddsUntilInit)
{
    WStdList list;
    const int32_t one = 1;
    EXPECT_EQ(list.Add(&one), -1);
    EXPECT_NE(ReadLog().find("ASRT: 'mItemSize > 0'"), std::string::npos);
    list.Init(sizeof(int32_t));
    EXPECT_EQ(list.Add(&one), 0);
}

// With the second argument true, Reserve raises the count as well as the capacity, so the new
// items are readable at once and must not hold stray memory.
TEST(WStdList, ReserveWithSetCountZeroesTheNewItems)
{
    WStdList list(sizeof(int32_t));
    list.Reserve(40, true);
    EXPECT_EQ(list.GetCount(), 40);
    int32_t value = -1;
    list.GetAt(39, &value);
    EXPECT_EQ(value, 0);
}

// The given index is left out on both sides: ForEachAfter(1) visits 2 to 4 and ForEachBefore(1)
// only 0. The counter is not reset in between, so the expected totals add up.
TEST(WStdList, ForEachVariantsCoverTheirRanges)
{
    sCallbackRuns = 0;
    WStdList list(1);
    AddLetters(list, "ABCDE");
    list.ForEach(CountCallback);
    EXPECT_EQ(sCallbackRuns, 5);
    list.ForEachAfter(1, CountCallback);   // C D E
    EXPECT_EQ(sCallbackRuns, 8);
    list.ForEachBefore(1, CountCallback);  // A
    EXPECT_EQ(sCallbackRuns, 9);
    list.ForEachAfter(4, CountCallback);   // nothing after the last
    list.ForEachBefore(0, CountCallback);  // nothing before the first
    EXPECT_EQ(sCallbackRuns, 9);
}

TEST(WStdList, StreamRoundTripKeepsItemsAndCapacity)
{
    WStdList list(sizeof(int32_t));
    for (int32_t i = 0; i < 13; ++i)
        list.Add(&i);
    WDataStream stream;
    list.WriteToStream(stream);
    // A header of three 32-bit words, then only the 13 items in use; the seven spare slots are not
    // written.
    EXPECT_EQ(stream.GetSize(), 12u + 13u * 4u);

    // Writing leaves the position at the end, so the stream must be rewound before reading.
    stream.Seek(0);
    WStdList copy(sizeof(int32_t));
    ASSERT_TRUE(copy.ReadFromStream(stream));
    EXPECT_EQ(copy.GetCount(), 13);
    EXPECT_EQ(copy.GetCapacity(), 20);
    int32_t last = 0;
    copy.GetAt(12, &last);
    EXPECT_EQ(last, 12);
}

TEST(WStdList, MalformedStreamsAreRefusedAndLeaveTheListAlone)
{
    struct Case
    {
        const char* name;
        uint32_t count, itemSize, capacity, bytesPresent;
    };
    // Each case breaks one rule. ShortItems promises 3 bytes but supplies 2; HugeArray holds no
    // items, yet its capacity asks for 1000 * 2^20 bytes; OtherItemSize is complete, but its
    // 8-byte items do not match the list's size of 1.
    const Case cases[] = {
        {"ShortItems", 3, 1, 10, 2},
        {"CountAboveCapacity", 11, 1, 10, 11},
        {"CapacityAboveLimit", 1, 1, 40000, 1},
        {"ZeroItemSize", 0, 0, 10, 0},
        {"HugeArray", 0, 1u << 20, 1000, 0},
        {"OtherItemSize", 1, 8, 10, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WDataStream stream;
        stream.WriteU32(c.count);
        stream.WriteU32(c.itemSize);
        stream.WriteU32(c.capacity);
        for (uint32_t i = 0; i < c.bytesPresent; ++i)
            stream.WriteU8('x');
        stream.Seek(0);

        WStdList list(1);
        AddLetters(list, "ABCD");
        EXPECT_FALSE(list.ReadFromStream(stream));
        // The stream has to be checked before the old items are dropped, or a refusal would lose
        // them.
        EXPECT_EQ(Letters(list), "ABCD");
    }
}

// An empty list with an absurd item size used to be taken: the size went negative as an int, or
// the first Add asked for gigabytes.
TEST(WStdList, ListWithoutItemSizeRefusesAStreamedItemSizeItCouldNeverAllocate)
{
    // The first size is negative as a 32-bit int. The second stays positive, but ten slots of it
    // would take 5 GiB.
    for (const uint32_t itemSize : {0xFF00FFF9u, 0x20000000u})
    {
        WDataStream stream;
        stream.WriteU32(0);
        stream.WriteU32(itemSize);
        stream.WriteU32(0);
        stream.Seek(0);
        // With no item size of its own the list has nothing to compare the streamed one with, so
        // the size itself must be judged.
        WStdList list;
        EXPECT_FALSE(list.ReadFromStream(stream)) << itemSize;
        EXPECT_EQ(list.GetItemSize(), 0) << itemSize;
    }
}

TEST(WStdList, IsPowerOfTwo)
{
    // Zero and -3 pass too, so a caller that needs a real power of two must also check that the
    // number is positive.
    for (const int n : {-3, 0, 1, 2, 4, 1024})
        EXPECT_TRUE(IsPowerOfTwo(n)) << n;
    for (const int n : {3, 6, 100})
        EXPECT_FALSE(IsPowerOfTwo(n)) << n;
}
