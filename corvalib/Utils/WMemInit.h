#pragma once
// Engine allocation entry points. They allocate from the C runtime heap and record nothing;
// memory from them is returned only through TrackedFree.

#include <cstddef>

// Returns null and logs "ERROR: Out of Memory (s=%u)" (no newline) when the heap is exhausted.
void* TrackedMalloc(std::size_t size);
void* TrackedCalloc(std::size_t count, std::size_t size);
void* TrackedRealloc(void* pointer, std::size_t size);
void TrackedFree(void* pointer);
