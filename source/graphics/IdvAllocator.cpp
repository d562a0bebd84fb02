/*
 * Hands out blocks with a hidden header in front, which lets IdvFree, IdvArrayCount and the
 * running total work from the block pointer alone. Both allocation functions go through Allocate,
 * which picks the kit's allocator or the C heap at that moment and records the matching release
 * function.
 */
#include "source/graphics/IdvAllocator.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// In front of every block: its size, which allocator made it, and (last) the array count.
struct BlockHeader
{
    size_t bytes;
    void (*release)(void*);
    uint32_t unused;
    uint32_t count;
};
// Rounded up so the block keeps the raw memory's alignment: a 24-byte header with 16-byte
// alignment takes 32 bytes.
constexpr size_t kHeaderSize = ((sizeof(BlockHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t)) *
                               alignof(std::max_align_t);
// No padding may follow count, or it would not be the word directly before the block.
static_assert(offsetof(BlockHeader, count) + sizeof(uint32_t) == sizeof(BlockHeader));

const IdvKitAllocator* sKit = nullptr;
int64_t sBytesInUse = 0;

BlockHeader* HeaderOf(const void* block)
{
    // Steps back by the header's own size, not kHeaderSize: any padding lies before the header, at
    // the start of the raw memory.
    return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(const_cast<void*>(block)) - sizeof(BlockHeader));
}

void* Allocate(size_t bytes, uint32_t count)
{
    // Without this the sum below could wrap round and yield a block far too small.
    if (bytes > std::numeric_limits<size_t>::max() - kHeaderSize)
        throw std::bad_alloc();
    void (*release)(void*) = sKit ? sKit->release : &std::free;
    void* raw = sKit ? sKit->allocate(kHeaderSize + bytes) : std::malloc(kHeaderSize + bytes);
    if (!raw)
        throw std::bad_alloc();
    uint8_t* block = static_cast<uint8_t*>(raw) + kHeaderSize;
    BlockHeader* header = HeaderOf(block);
    header->bytes = bytes;
    header->release = release;
    header->unused = 0;
    header->count = count;
    sBytesInUse += static_cast<int64_t>(bytes);
    return block;
}
} // namespace

void IdvSetKitAllocator(const IdvKitAllocator* kit)
{
    sKit = kit;
}

void* IdvAlloc(size_t bytes, const char*)
{
    return Allocate(bytes, 0);
}

void* IdvAllocArrayBytes(size_t count, size_t elementSize, const char*)
{
    // The count must fit its 32-bit header field and the product must not overflow; testing
    // elementSize first avoids a division by zero.
    if (count > std::numeric_limits<uint32_t>::max() ||
        (elementSize != 0 && count > std::numeric_limits<size_t>::max() / elementSize))
        throw std::bad_alloc();
    void* block = Allocate(count * elementSize, static_cast<uint32_t>(count));
    std::memset(block, 0, count * elementSize);
    return block;
}

void IdvFree(void* block)
{
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    sBytesInUse -= static_cast<int64_t>(header->bytes);
    // The allocator knows the raw start, kHeaderSize before the block, not the block itself.
    header->release(static_cast<uint8_t*>(block) - kHeaderSize);
}

int64_t IdvBytesInUse()
{
    return sBytesInUse;
}

uint32_t IdvArrayCount(const void* block)
{
    return block ? HeaderOf(block)->count : 0;
}
