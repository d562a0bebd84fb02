#pragma once
// Kit-aware allocation for the shader renderers: blocks come from the tree kit's allocator while
// the kit has one installed, else from the C heap. A running total counts the bytes in use.
// Every block keeps max_align_t alignment; array blocks carry their element count in a 32-bit
// word just in front of the block. A failed allocation throws std::bad_alloc. The tag names the
// caller in diagnostics only. Main thread only.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

struct IdvKitAllocator
{
    void* (*allocate)(size_t bytes);  // null on failure; any alignment of at least max_align_t
    void (*release)(void* block);
};

// Installs the kit's allocator (null: the C heap). Blocks go back to the allocator that made
// them, so a change while blocks are out is safe.
void IdvSetKitAllocator(const IdvKitAllocator* kit);

void* IdvAlloc(size_t bytes, const char* tag);
void IdvFree(void* block);
// Bytes handed out and not yet freed (the caller's sizes, not the headers).
int64_t IdvBytesInUse();

// The element count of a block from IdvAllocArray.
uint32_t IdvArrayCount(const void* block);
void* IdvAllocArrayBytes(size_t count, size_t elementSize, const char* tag);

// `count` zeroed elements of a trivial type.
template <typename T>
T* IdvAllocArray(size_t count, const char* tag)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    return static_cast<T*>(IdvAllocArrayBytes(count, sizeof(T), tag));
}

template <typename T>
void IdvFreeArray(T* block)
{
    IdvFree(block);
}
