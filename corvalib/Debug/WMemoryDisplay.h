#pragma once
// A debug bar with the heap statistics: a black box, a green fill for the share of the heap in
// use and the line "HEAP: <used> MB / <total> MB (<used> used, <free> free)" in the 'DBUG' font.
// Main thread only; drawing needs the window's context current and the 2D mode.

#include <cstdint>

namespace WMemoryDisplay
{
struct HeapStatistics
{
    uint64_t totalBytes = 0;
    uint64_t usedBytes = 0;
    int64_t usedBlocks = 0;
    int64_t freeBlocks = 0;
};

// The C heap's own figures, as far as it keeps them.
HeapStatistics GetHeapStatistics();
// The bar over the rectangle (x, y, width, height, logical units) with these figures.
void Draw(const float* rect, const HeapStatistics& statistics);
// The bar with GetHeapStatistics.
void Draw(const float* rect);
} // namespace WMemoryDisplay
