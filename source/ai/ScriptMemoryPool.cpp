/*
 * Serves small blocks from free lists, one per 16-byte size class, and carves from the newest
 * chunk when a list is empty. Blocks carry no header, so the caller's size alone decides the class
 * and whether a block belongs to malloc; Free and Resize must get the size last asked for. Expose
 * opens just the requested bytes on each pooled hand-out, and Free closes the whole class block
 * again.
 */
#include "source/ai/ScriptMemoryPool.h"

#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VESK_POOL_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define VESK_POOL_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define VESK_POOL_POISON(address, bytes) ((void)(address), (void)(bytes))
#define VESK_POOL_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace
{
constexpr size_t kGranule = 16;
constexpr size_t kClassCount = ScriptMemoryPool::kLargestPooled / kGranule;
constexpr size_t kChunkBytes = 2 * 1024 * 1024; // one huge page

struct FreeBlock
{
    // Lives in the first bytes of the freed block itself; even the smallest class, 16 bytes, has
    // room for it.
    FreeBlock* mNext;
};

struct Pool
{
    std::array<FreeBlock*, kClassCount> mFree{};
    char* mCarve = nullptr; // the unused rest of the newest chunk
    size_t mCarveLeft = 0;
    std::vector<void*> mChunks; // kept to the end, so the blocks stay reachable
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

size_t ClassOf(size_t size)
{
    // Sizes 1 to 16 give 0, 17 to 32 give 1, and 512 gives 31, the last list. Size 0 would wrap to
    // a huge index, hence the non-zero rule.
    return (size + kGranule - 1) / kGranule - 1;
}

size_t ClassBytes(size_t size)
{
    return (ClassOf(size) + 1) * kGranule;
}

// Under the address checker only the block's own bytes can be touched: the rest of its class
// and every free or uncarved byte stay poisoned.
void* Expose(void* block, size_t size)
{
    VESK_POOL_UNPOISON(block, size);
    VESK_POOL_POISON(static_cast<char*>(block) + size, ClassBytes(size) - size);
    return block;
}

void* Carve(Pool& pool, size_t bytes)
{
    // What is left of the previous chunk is dropped when it is too short, since mCarve points into
    // one chunk at a time.
    if (pool.mCarveLeft < bytes)
    {
        void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
        if (chunk == nullptr)
            return nullptr;
        // Only advice: without huge pages the chunk still serves.
        madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
        VESK_POOL_POISON(chunk, kChunkBytes);
        pool.mChunks.push_back(chunk);
        pool.mCarve = static_cast<char*>(chunk);
        pool.mCarveLeft = kChunkBytes;
    }
    void* block = pool.mCarve;
    pool.mCarve += bytes;
    pool.mCarveLeft -= bytes;
    return block;
}
} // namespace

namespace ScriptMemoryPool
{
void* Allocate(size_t size)
{
    if (size > kLargestPooled)
        return std::malloc(size);
    Pool& pool = GetPool();
    const size_t index = ClassOf(size);
    if (FreeBlock* block = pool.mFree[index])
    {
        // The link lies in poisoned bytes, so it must be opened before mNext is read.
        VESK_POOL_UNPOISON(block, sizeof(FreeBlock));
        pool.mFree[index] = block->mNext;
        return Expose(block, size);
    }
    void* carved = Carve(pool, ClassBytes(size));
    return carved != nullptr ? Expose(carved, size) : nullptr;
}

void Free(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size > kLargestPooled)
    {
        std::free(block);
        return;
    }
    Pool& pool = GetPool();
    const size_t index = ClassOf(size);
    VESK_POOL_UNPOISON(block, sizeof(FreeBlock));
    auto* freed = static_cast<FreeBlock*>(block);
    freed->mNext = pool.mFree[index];
    pool.mFree[index] = freed;
    VESK_POOL_POISON(block, ClassBytes(size));
}

void* Resize(void* block, size_t oldSize, size_t newSize)
{
    if (block == nullptr)
        return Allocate(newSize);
    if (oldSize > kLargestPooled && newSize > kLargestPooled)
        return std::realloc(block, newSize);
    // Within one class the block stays put: 20 and 30 bytes both use 32, so just the poisoned tail
    // changes.
    if (oldSize <= kLargestPooled && newSize <= kLargestPooled && ClassOf(oldSize) == ClassOf(newSize))
        return Expose(block, newSize);
    // Reached when the class changes or the block crosses between pool and malloc. The old block
    // is freed only after the copy, so a failed allocation leaves it intact.
    void* moved = Allocate(newSize);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    Free(block, oldSize);
    return moved;
}
} // namespace ScriptMemoryPool
