#pragma once
// The memory of the script states. Small blocks (up to kLargestPooled bytes) come from size
// classes carved out of large chunks that ask for huge pages, so each state's objects lie close
// together: a battle ticks one script per unit every frame, and scattered blocks cost each call a
// page walk and a cache miss for almost every object it touches. Larger blocks go to malloc.
// Freed small blocks wait for the next block of their class; the chunks stay for the process.
// Main thread only (the script host's thread).

#include <cstddef>

namespace ScriptMemoryPool
{
constexpr size_t kLargestPooled = 512;

// A block of `size` bytes (non-zero); null when there is no memory.
void* Allocate(size_t size);
// Gives back a block of `size` bytes (the size it was allocated or last resized with).
void Free(void* block, size_t size);
// The block at `newSize` bytes (non-zero) with its first min(oldSize, newSize) bytes; null when
// there is no memory, and then the block is left as it was. A null block allocates.
void* Resize(void* block, size_t oldSize, size_t newSize);
} // namespace ScriptMemoryPool
