#pragma once
// The sample set's mouse cursors, drawn by code: 32 x 32 pixels, the hot spot at the top-left
// pixel, written as 32-bit Windows bitmaps (a 40-byte info header, no compression, rows bottom
// up, blue-green-red-alpha) that SDL and any plain reader load.
//
// Shapes by cursor number (the position in the set's list of 15): 13 a text beam, 14 a pointing
// hand, 4 to 11 the scrolling arrows (left, right, up, down, then the four corners), 3 the arrow
// with a small building block, every other number the plain arrow.

#include <cstdint>
#include <vector>

class CursorPainter
{
public:
    static constexpr int kSide = 32;

    // Straight RGBA pixels (not premultiplied), rows top first (kSide x kSide x 4 bytes).
    static std::vector<uint8_t> Paint(int cursorNumber);
    // The bitmap file of RGBA pixels (rows top first), `width` x `height`.
    static std::vector<uint8_t> ToBmp(const std::vector<uint8_t>& rgba, int width, int height);
};
