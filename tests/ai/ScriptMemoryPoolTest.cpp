/*
 * Checks the script memory pool by filling blocks with a known byte pattern and reading it back.
 * Resize and Free are told the size a block has, so the tests carry each block's size along. One
 * test resizes single blocks up and down, around kLargestPooled too; the other keeps many blocks
 * alive at once, so that a block overlapping another would spoil a pattern.
 */
#include "source/ai/ScriptMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Neighbouring bytes differ by 7 and the pattern repeats only after 256, so a copy shifted by a
// few bytes does not match.
void Fill(void* block, size_t size, uint8_t seed)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

bool Holds(const void* block, size_t size, uint8_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<uint8_t>(seed + i * 7))
            return false;
    return true;
}
} // namespace

// Resizing keeps the bytes both sizes share, across size classes and the pooled limit both ways.
TEST(ScriptMemoryPool, ResizingKeepsTheSharedBytes)
{
    constexpr size_t kLimit = ScriptMemoryPool::kLargestPooled;
    struct Case
    {
        size_t mFrom;
        size_t mTo;
    };
    const Case cases[] = {{1, 16},          {16, 17},       {40, 24},         {100, 500},
                          {kLimit, kLimit + 1}, {kLimit + 1, kLimit}, {3000, 20}, {20, 3000},
                          {3000, 70000},    {70000, 600}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mFrom << " -> " << c.mTo);
        void* block = ScriptMemoryPool::Allocate(c.mFrom);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        Fill(block, c.mFrom, static_cast<uint8_t>(c.mFrom));
        void* resized = ScriptMemoryPool::Resize(block, c.mFrom, c.mTo);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(resized) % 16, 0u);
        EXPECT_TRUE(Holds(resized, c.mFrom < c.mTo ? c.mFrom : c.mTo, static_cast<uint8_t>(c.mFrom)));
        // Writes the whole new block, any added part included, before freeing it with its new
        // size.
        Fill(resized, c.mTo, 3);
        ScriptMemoryPool::Free(resized, c.mTo);
    }
    void* fresh = ScriptMemoryPool::Resize(nullptr, 0, 48);
    ASSERT_NE(fresh, nullptr);
    ScriptMemoryPool::Free(fresh, 48);
    ScriptMemoryPool::Free(nullptr, 48);
}

// Live blocks never share bytes, whatever order they are freed and taken again in.
TEST(ScriptMemoryPool, LiveBlocksStayApart)
{
    struct Live
    {
        void* mBlock;
        size_t mSize;
        uint8_t mSeed;
    };
    std::vector<Live> live;
    uint32_t state = 12345;
    for (int step = 0; step < 4000; ++step)
    {
        // A fixed generator, wrapping at 32 bits, so each run takes the same steps. About two
        // steps in three take a block, so the number of live ones grows.
        state = state * 1103515245u + 12345u;
        const bool take = live.empty() || (state >> 16) % 3 != 0;
        if (take)
        {
            const size_t size = 1 + (state >> 8) % 700;
            void* block = ScriptMemoryPool::Allocate(size);
            ASSERT_NE(block, nullptr);
            const auto seed = static_cast<uint8_t>(step);
            Fill(block, size, seed);
            live.push_back({block, size, seed});
        }
        else
        {
            const size_t index = (state >> 4) % live.size();
            ASSERT_TRUE(Holds(live[index].mBlock, live[index].mSize, live[index].mSeed)) << "step " << step;
            ScriptMemoryPool::Free(live[index].mBlock, live[index].mSize);
            // The last entry fills the gap, which also works when the freed entry is the last
            // itself.
            live[index] = live.back();
            live.pop_back();
        }
    }
    for (const Live& l : live)
    {
        EXPECT_TRUE(Holds(l.mBlock, l.mSize, l.mSeed));
        ScriptMemoryPool::Free(l.mBlock, l.mSize);
    }
}
