#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SlbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Record layouts as a reader of these files declares them.
struct Node
{
    int32_t mValue;
    RelPtr<const char> mName;
    RelPtr<Node> mNext;
};
static_assert(sizeof(Node) == 12);

struct Root
{
    int32_t mCount;
    RelPtr<Node> mNodes; // mCount nodes in a row
    RelPtr<Node> mFirst; // the head of a chain through mNext
};
static_assert(sizeof(Root) == 12);

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// A heap copy, as WFile hands buffers out (4-aligned).
struct HeapCopy
{
    explicit HeapCopy(const std::vector<uint8_t>& bytes) : mSize(bytes.size())
    {
        mData = static_cast<uint8_t*>(TrackedMalloc(bytes.size() ? bytes.size() : 1));
        if (!bytes.empty())
            std::memcpy(mData, bytes.data(), bytes.size());
    }
    ~HeapCopy() { TrackedFree(mData); }
    HeapCopy(const HeapCopy&) = delete;
    HeapCopy& operator=(const HeapCopy&) = delete;

    bool Equals(const std::vector<uint8_t>& bytes) const
    {
        return bytes.size() == mSize && std::memcmp(bytes.data(), mData, mSize) == 0;
    }

    uint8_t* mData;
    size_t mSize;
};

// Three nodes in a row, chained 0 -> 2 -> 1, each with a name.
std::vector<uint8_t> BuildChain(int version)
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(Root));
    const uint32_t nodes = writer.AddRecord(3 * sizeof(Node));
    writer.WriteValue(root, int32_t{3});
    writer.SetPointer(root + offsetof(Root, mNodes), nodes);
    writer.SetPointer(root + offsetof(Root, mFirst), nodes);
    const char* names[] = {"zero", "one", "two"};
    const int next[] = {2, -1, 1};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const uint32_t node = nodes + i * sizeof(Node);
        writer.WriteValue(node, static_cast<int32_t>(i * 10));
        writer.SetPointer(node + offsetof(Node, mName), writer.AddString(names[i]));
        if (next[i] >= 0)
            writer.SetPointer(node + offsetof(Node, mNext), nodes + static_cast<uint32_t>(next[i]) * sizeof(Node));
    }
    return writer.Finish(version);
}

// Loads patch with the width a test asks for while it lives, and then with the one before.
using ScopedPatchWidth = ScopedIntSetting<WSlkSetPatchWidth>;

// Every step width the loader has; one the processor lacks runs the widest it has.
constexpr int kPatchWidths[] = {8, 1};

class WSlkLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }

    // Tests of missing files turn the report off; Init turns it on.
    ScopedGlobal<bool> mAutoAssert{gAutoAssert};
};
} // namespace

TEST_F(WSlkLoadTest, RelPtrChainThroughNestedRecordsReadsBack)
{
    for (const int version : {1, 2})
    {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> bytes = BuildChain(version);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(WriteWholeFile("chain.slb", bytes));
        Root* root = nullptr;
        ASSERT_TRUE(WSlkLoad("chain.slb", &root));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(WFile::IsLoadedBuffer(root));
        ASSERT_EQ(root->mCount, 3);
        EXPECT_EQ(root->mNodes[1].mValue, 10);
        EXPECT_STREQ(root->mNodes[2].mName.Get(), "two");

        std::vector<std::string> walked;
        for (const Node* node = root->mFirst.Get(); node; node = node->mNext.Get())
            walked.emplace_back(node->mName.Get());
        EXPECT_EQ(walked, (std::vector<std::string>{"zero", "two", "one"}));
        EXPECT_TRUE(root->mNodes[1].mNext.IsNull());
        WFile::FreeFile(root);
    }
}

TEST_F(WSlkLoadTest, TrailerLayoutsOfBothVersions)
{
    // Version 1 with two pairs: 16 bytes of pairs, N, version, magic - the last 24 bytes. The
    // pairs are listed by slot whatever order they were set in, a slot set again once.
    SlbWriter two;
    const uint32_t root = two.AddRecord(8);
    const uint32_t target = two.AddString("x");
    two.SetPointer(root + 4, root);
    two.SetPointer(root, target);
    two.SetPointer(root + 4, target);
    const std::vector<uint8_t> v1 = two.Finish(1);
    const size_t e = v1.size();
    ASSERT_EQ(e, 12u + 24u);
    EXPECT_EQ(U32At(v1, e - 24), root);
    EXPECT_EQ(U32At(v1, e - 20), target);
    EXPECT_EQ(U32At(v1, e - 16), root + 4);
    EXPECT_EQ(U16At(v1, e - 8), 2);
    EXPECT_EQ(U16At(v1, e - 6), 1);
    EXPECT_EQ(U32At(v1, e - 4), 0x00C0FFEEu);

    // Both slots resolve to the same address.
    HeapCopy patched(v1);
    ASSERT_TRUE(ApplyPatchTrailer(patched.mData, static_cast<int32_t>(patched.mSize)));
    const auto* slots = reinterpret_cast<const RelPtr<const char>*>(patched.mData);
    EXPECT_EQ(slots[0].Get(), slots[1].Get());
    EXPECT_EQ(slots[0].Get(), reinterpret_cast<const char*>(patched.mData) + target);
    EXPECT_EQ(slots[1].GetRawOffset(), static_cast<int32_t>(target - 4));

    // Version 2 with none: the unread word, N = 0, version, magic; nothing patched, true.
    SlbWriter none;
    none.WriteValue(none.AddRecord(4), uint32_t{0x1234});
    const std::vector<uint8_t> v2 = none.Finish(2);
    ASSERT_EQ(v2.size(), 4u + 12u);
    EXPECT_EQ(U16At(v2, 8), 0);
    EXPECT_EQ(U16At(v2, 10), 2);
    HeapCopy untouched(v2);
    EXPECT_TRUE(ApplyPatchTrailer(untouched.mData, static_cast<int32_t>(untouched.mSize)));
    EXPECT_TRUE(untouched.Equals(v2));
}

TEST_F(WSlkLoadTest, MalformedTrailersAreRefusedAndNothingIsPatched)
{
    // Data: 16 bytes (slots at 0 and 4, a target at 8); one pair at 16.
    const auto build = [](uint32_t slot, uint32_t target) {
        SlbWriter writer;
        writer.AddRecord(16);
        std::vector<uint8_t> bytes = writer.Finish(2);
        // Insert the pair by hand so that the writer's own checks do not stop it.
        std::vector<uint8_t> pair(8);
        std::memcpy(pair.data(), &slot, 4);
        std::memcpy(pair.data() + 4, &target, 4);
        bytes.insert(bytes.begin() + 16, pair.begin(), pair.end());
        bytes[bytes.size() - 8] = 1; // N = 1
        return bytes;
    };
    const std::vector<uint8_t> good = build(4, 8);
    {
        HeapCopy copy(good);
        ASSERT_TRUE(ApplyPatchTrailer(copy.mData, static_cast<int32_t>(copy.mSize)));
    }

    struct Case
    {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
    };
    std::vector<Case> cases = {
        {"slot not 4-aligned", build(2, 8)},
        {"slot past the end", build(0x1000, 8)},
        {"slot inside the pair table", build(16, 8)},
        {"slot inside the trailer", build(28, 8)},
        {"target past the end", build(4, 0x1000)},
        {"target inside the pair table", build(4, 16)},
        {"target at the very end", build(4, static_cast<uint32_t>(good.size()))},
        {"target is the slot", build(4, 4)},
        {"huge offsets", build(0xFFFFFFFC, 0xFFFFFFF0)},
    };
    std::vector<uint8_t> badEndian = good;
    const uint32_t other = 0xEEFFC000u;
    std::memcpy(badEndian.data() + badEndian.size() - 4, &other, 4);
    cases.push_back({"other byte order", badEndian});
    std::vector<uint8_t> noMagic = good;
    noMagic[noMagic.size() - 1] ^= 0x55;
    cases.push_back({"no magic", noMagic});
    std::vector<uint8_t> tooMany = good;
    tooMany[tooMany.size() - 8] = 0xFF;
    tooMany[tooMany.size() - 7] = 0x0F; // N = 4095 pairs in a 40-byte file
    cases.push_back({"count larger than the file", tooMany});
    std::vector<uint8_t> ragged = good;
    ragged.insert(ragged.begin(), 0); // the trailer is no longer 4-aligned
    cases.push_back({"length not a multiple of 4", ragged});
    cases.push_back({"too short", std::vector<uint8_t>{0xEE, 0xFF, 0xC0, 0x00}});
    std::vector<uint8_t> noData = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0xEE, 0xFF, 0xC0, 0x00};
    cases.push_back({"one pair and no data", noData});

    for (const Case& c : cases)
    {
        HeapCopy copy(c.mBytes);
        EXPECT_FALSE(ApplyPatchTrailer(copy.mData, static_cast<int32_t>(copy.mSize))) << c.mWhat;
        EXPECT_TRUE(copy.Equals(c.mBytes)) << c.mWhat << ": patched although refused";
        // The loader, which reads and patches piece by piece, refuses the same files.
        WriteWholeFile("malformed.slb", c.mBytes);
        void* loaded = reinterpret_cast<void*>(0x1);
        EXPECT_FALSE(WSlkLoad("malformed.slb", &loaded)) << c.mWhat;
        EXPECT_EQ(loaded, nullptr) << c.mWhat;
    }
    EXPECT_NE(ReadLog().find("*pHexCode != BAD_ENDIAN_PATCH_TRAILER_CODE"), std::string::npos);
}

TEST_F(WSlkLoadTest, OneFaultyPairAmongManyIsFoundWhereverItStands)
{
    // 256 data bytes, then `count` pairs (slot 8k to target 128 + 4k), written by hand so that
    // one of them can be faulty. Pairs are checked several at a time: each position of a group
    // and of the rest after the last whole group must be seen.
    constexpr uint32_t kData = 256;
    const auto build = [](int count, int faulty, uint32_t slot, uint32_t target) {
        std::vector<uint8_t> bytes(kData, 0xA5);
        const auto put32 = [&bytes](uint32_t value) {
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(value >> shift));
        };
        for (int k = 0; k < count; ++k)
        {
            put32(k == faulty ? slot : 8u * static_cast<uint32_t>(k));
            put32(k == faulty ? target : 128u + 4u * static_cast<uint32_t>(k));
        }
        put32(0);
        put32(static_cast<uint32_t>(count) | uint32_t{PATCH_TRAILER_VERSION} << 16);
        put32(PATCH_TRAILER_CODE);
        return bytes;
    };

    struct Fault
    {
        const char* mWhat;
        uint32_t mSlot;
        uint32_t mTarget;
    };
    const Fault faults[] = {
        {"slot not 4-aligned", 9, 130},
        {"slot past the data", kData, 130},
        {"slot's last bytes past the data", kData - 2, 130},
        {"target past the data", 8, kData},
        {"target is the slot", 12, 12},
        {"slot with its top bit", 0x80000008u, 130},
        {"target with its top bit", 8, 0x80000082u},
    };
    for (const int width : kPatchWidths)
    {
        SCOPED_TRACE(width);
        const ScopedPatchWidth scoped(width);
        for (const int count : {1, 3, 4, 7, 8, 13})
        {
            const std::vector<uint8_t> sound = build(count, -1, 0, 0);
            HeapCopy patched(sound);
            ASSERT_TRUE(ApplyPatchTrailer(patched.mData, static_cast<int32_t>(patched.mSize))) << count;
            for (int k = 0; k < count; ++k)
            {
                int32_t relative = 0;
                std::memcpy(&relative, patched.mData + 8 * k, 4);
                EXPECT_EQ(relative, 128 + 4 * k - 8 * k) << count << " pairs, pair " << k;
            }
            for (int faulty = 0; faulty < count; ++faulty)
            {
                for (const Fault& fault : faults)
                {
                    const std::vector<uint8_t> bytes = build(count, faulty, fault.mSlot, fault.mTarget);
                    HeapCopy copy(bytes);
                    EXPECT_FALSE(ApplyPatchTrailer(copy.mData, static_cast<int32_t>(copy.mSize)))
                        << fault.mWhat << " at pair " << faulty << " of " << count;
                    EXPECT_TRUE(copy.Equals(bytes)) << fault.mWhat << ": patched although refused";
                }
            }
        }
    }
}

// A file written by hand: `dataBytes` of a byte pattern, then the pairs (slot, target) as given.
std::vector<uint8_t> HandWrittenFile(uint32_t dataBytes, const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
{
    std::vector<uint8_t> bytes(dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i)
        bytes[i] = static_cast<uint8_t>(i * 131u + 7u);
    const auto put32 = [&bytes](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    for (const auto& [slot, target] : pairs)
    {
        put32(slot);
        put32(target);
    }
    put32(0);
    put32(static_cast<uint32_t>(pairs.size()) | uint32_t{PATCH_TRAILER_VERSION} << 16);
    put32(PATCH_TRAILER_CODE);
    return bytes;
}

TEST_F(WSlkLoadTest, LoadedFilesMatchTheWholeBufferPatchedAtOnceWhateverTheirSizeAndPairOrder)
{
    for (const int width : kPatchWidths)
    {
        SCOPED_TRACE(width);
        const ScopedPatchWidth scoped(width);
        // Files are read and patched piece by piece: sizes around and well past a piece, pairs in
        // file order, reversed, shuffled and listed twice, more pairs than one piece holds, and
        // slots on the piece edges.
        struct Case
        {
            const char* mWhat;
            uint32_t mDataBytes;
            uint32_t mPairs;
            // 0 ascending, 1 descending, 2 shuffled, 3 every slot twice, 4 ascending with a few
            // slots far ahead after every fifth (records followed by the arrays they lead to)
            int mOrder;
        };
        const Case cases[] = {
            {"small", 1024, 40, 0},
            {"small, reversed", 1024, 40, 1},
            {"three pieces", 700 * 1024, 5000, 0},
            {"three pieces, reversed", 700 * 1024, 5000, 1},
            {"three pieces, shuffled", 700 * 1024, 5000, 2},
            {"three pieces, slots twice", 700 * 1024, 5000, 3},
            {"pairs longer than a piece", 600 * 1024, 32767, 0},
            {"pairs longer than a piece, shuffled", 600 * 1024, 32767, 2},
            {"no pairs", 600 * 1024, 0, 0},
            {"records, then their arrays", 900 * 1024, 12000, 4},
        };
        for (const Case& c : cases)
        {
            std::vector<std::pair<uint32_t, uint32_t>> pairs;
            const uint32_t stride = (c.mDataBytes / std::max<uint32_t>(c.mPairs, 1)) & ~3u;
            for (uint32_t i = 0; i < c.mPairs; ++i)
            {
                // Every 4-aligned slot near a 64 KB edge once in a while.
                uint32_t slot = i * stride;
                if (i % 97 == 0 && slot >= 65536)
                    slot = (slot & ~65535u) - 4;
                pairs.emplace_back(slot, (i * 7919u) % (c.mDataBytes - 1));
            }
            if (c.mOrder == 1)
                std::reverse(pairs.begin(), pairs.end());
            if (c.mOrder == 2)
            {
                for (size_t i = pairs.size(); i > 1; --i)
                    std::swap(pairs[i - 1], pairs[(i * 2654435761u) % i]);
            }
            if (c.mOrder == 4)
            {
                // Records in the first two thirds; after every fifth, three slots in the last third.
                pairs.clear();
                const uint32_t arrays = c.mDataBytes / 3 * 2;
                uint32_t nextArraySlot = arrays;
                for (uint32_t i = 0; pairs.size() < c.mPairs; ++i)
                {
                    pairs.emplace_back(i * 48, arrays + i % 1000);
                    if (i % 5 == 0)
                    {
                        for (int k = 0; k < 3 && pairs.size() < c.mPairs; ++k, nextArraySlot += 8)
                            pairs.emplace_back(nextArraySlot, i * 48 + 4);
                    }
                }
            }
            if (c.mOrder == 3)
            {
                const size_t half = pairs.size() / 2;
                for (size_t i = 0; i < half; ++i)
                    pairs[half + i] = pairs[i];
            }
            for (auto& [slot, target] : pairs)
                if (slot == target)
                    ++target;
            const std::vector<uint8_t> bytes = HandWrittenFile(c.mDataBytes, pairs);
            HeapCopy expected(bytes);
            ASSERT_TRUE(ApplyPatchTrailer(expected.mData, static_cast<int32_t>(expected.mSize))) << c.mWhat;
            WriteWholeFile("pieces.slb", bytes);

            void* loaded = nullptr;
            ASSERT_TRUE(WSlkLoad("pieces.slb", &loaded)) << c.mWhat;
            EXPECT_EQ(std::memcmp(loaded, expected.mData, expected.mSize), 0) << c.mWhat;
            WFile::FreeFile(loaded);
        }
    }
}

TEST_F(WSlkLoadTest, AReaderSeesOnlyFinalBytesAndCanRefuseTheFile)
{
    // 6 MB of data, more than a core's cache: pieces are told of. Pairs in slot order, one ending
    // on a piece edge, or the same pairs shuffled; each call's bytes below `settled` must already
    // match the patched file.
    constexpr uint32_t kData = 6 * 1024 * 1024;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t slot = 0; slot + 4 <= kData; slot += 200)
        pairs.emplace_back(slot, (slot * 7919u + 8) % kData);
    pairs.emplace_back(256 * 1024 - 4, 12);
    std::sort(pairs.begin(), pairs.end());
    for (auto& [slot, target] : pairs)
        if (slot == target)
            target += 4;
    std::vector<std::pair<uint32_t, uint32_t>> shuffled = pairs;
    for (size_t i = shuffled.size(); i > 1; --i)
        std::swap(shuffled[i - 1], shuffled[(i * 2654435761u) % i]);

    for (const bool ordered : {true, false})
    {
        SCOPED_TRACE(ordered);
        const std::vector<uint8_t> bytes = HandWrittenFile(kData, ordered ? pairs : shuffled);
        HeapCopy expected(bytes);
        ASSERT_TRUE(ApplyPatchTrailer(expected.mData, static_cast<int32_t>(expected.mSize)));
        WriteWholeFile("settled.slb", bytes);

        std::vector<int32_t> calls;
        const SlkSettledReader reader = [&](uint8_t* loaded, int32_t settled, int32_t length) {
            calls.push_back(settled);
            EXPECT_EQ(length, static_cast<int32_t>(bytes.size()));
            EXPECT_EQ(std::memcmp(loaded, expected.mData, static_cast<size_t>(settled)), 0) << settled;
            return true;
        };
        void* loaded = nullptr;
        int32_t length = 0;
        ASSERT_EQ(LoadPatchedCopy("settled.slb", &loaded, &length, reader), SlkLoadResult::Loaded);
        WFile::FreeFile(loaded);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), length);
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
        if (ordered)
            EXPECT_GE(calls.size(), 8u);
        else
            EXPECT_EQ(calls.size(), 1u);

        // A reader that refuses the file: no buffer comes back.
        loaded = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(LoadPatchedCopy("settled.slb", &loaded, &length, [](uint8_t*, int32_t, int32_t) { return false; }),
                  SlkLoadResult::Refused);
        EXPECT_EQ(loaded, nullptr);
    }
}

TEST_F(WSlkLoadTest, AFaultyPairRefusesALargeFileWhereverItStands)
{
    for (const int width : kPatchWidths)
    {
        SCOPED_TRACE(width);
        const ScopedPatchWidth scoped(width);
        constexpr uint32_t kData = 700 * 1024;
        constexpr uint32_t kPairs = 20000;
        const uint32_t stride = (kData / kPairs) & ~3u;
        // Early, on a piece edge, in the last whole group of pairs and the very last pair.
        for (const uint32_t faulty : {3u, 7000u, kPairs - 9, kPairs - 1})
        {
            std::vector<std::pair<uint32_t, uint32_t>> pairs;
            for (uint32_t i = 0; i < kPairs; ++i)
                pairs.emplace_back(i * stride, i * stride + 4);
            pairs[faulty].second = kData; // target past the data
            WriteWholeFile("faulty.slb", HandWrittenFile(kData, pairs));
            void* loaded = reinterpret_cast<void*>(0x1);
            EXPECT_FALSE(WSlkLoad("faulty.slb", &loaded)) << faulty;
            EXPECT_EQ(loaded, nullptr);
            const std::string log = ReadLog();
            EXPECT_NE(log.find("Patch trailer: pair " + std::to_string(faulty) + ":"), std::string::npos) << log;
            EXPECT_NE(log.find("'faulty.slb' refused"), std::string::npos);
        }
    }
}

TEST_F(WSlkLoadTest, ARefusedFileHandsNoBufferOut)
{
    SlbWriter writer;
    writer.AddRecord(8);
    std::vector<uint8_t> bytes = writer.Finish(2);
    bytes[bytes.size() - 4] = 0; // magic broken
    WriteWholeFile("broken.slb", bytes);

    void* buffer = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(WSlkLoad("broken.slb", &buffer));
    EXPECT_EQ(buffer, nullptr);
    WFile::SetAutoAssert(false);
    EXPECT_FALSE(WSlkLoad("absent.slb", &buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(ReadLog().find("result == SUCCESS"), std::string::npos);
    WFile::SetAutoAssert(true);
    EXPECT_FALSE(WSlkLoad("absent.slb", &buffer));
    EXPECT_NE(ReadLog().find("result == SUCCESS"), std::string::npos);
    EXPECT_FALSE(WSlkLoad("", &buffer));
    EXPECT_NE(ReadLog().find("Cannot SlkLoad Empty File."), std::string::npos);
}

TEST_F(WSlkLoadTest, NameWithoutAnyDotGetsTheExtension)
{
    std::filesystem::create_directories("gui/hud");
    SlbWriter writer;
    writer.WriteValue(writer.AddRecord(4), int32_t{42});
    ASSERT_TRUE(writer.Save("gui/hud/domain_hud.slb"));
    ASSERT_TRUE(writer.Save("gui/hud/plain"));
    WFile::SetAutoAssert(false);

    struct Case
    {
        const char* mName;
        bool mLoads;
    };
    // "./gui/hud/plain" holds a '.', so it is loaded as it stands, without ".slb".
    const Case cases[] = {{"gui/hud/domain_hud", true},
                          {"gui/hud/domain_hud.slb", true},
                          {"./gui/hud/domain_hud", false},
                          {"./gui/hud/plain", true}};
    for (const Case& c : cases)
    {
        int32_t* value = nullptr;
        EXPECT_EQ(WSlkLoad(c.mName, &value), c.mLoads) << c.mName;
        if (value)
        {
            EXPECT_EQ(*value, 42);
        }
        WFile::FreeFile(value);
    }
}
