/*
 * Paints both window icons from one text design during static initialisation, so PatcherIcon only
 * picks a finished one and returns a reference that stays good for the program's run.
 */
#include "updater/PatcherIcon.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace
{
// The design on a 16-unit grid: 'B' tile, 'W' arrow and tray, '.' transparent corner.
constexpr std::array<const char*, 16> kDesign = {
    ".BBBBBBBBBBBBBB.",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBBBWWWWWWWWBBBB",
    "BBBBBWWWWWWBBBBB",
    "BBBBBBWWWWBBBBBB",
    "BBBBBBBWWBBBBBBB",
    "BBWBBBBBBBBBBWBB",
    "BBWBBBBBBBBBBWBB",
    "BBWWWWWWWWWWWWBB",
    "BBBBBBBBBBBBBBBB",
    ".BBBBBBBBBBBBBB.",
};

// Size must be a multiple of 16, at least 16: 24 would give a scale of 1 and rows past the design.
// With 32 the scale is 2, so the pixel at x 15, y 5 takes column 7 of row 2, a 'W'.
template <int Size>
std::array<uint8_t, Size * Size * 4> Draw()
{
    // Zero-filled, so a '.' cell, which no branch below writes, keeps alpha 0.
    std::array<uint8_t, Size * Size * 4> pixels{};
    constexpr int kScale = Size / 16;
    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            const char cell = kDesign[static_cast<size_t>(y / kScale)][x / kScale];
            uint8_t* pixel = &pixels[static_cast<size_t>((y * Size + x) * 4)];
            if (cell == 'W')
            {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0xFF;
            }
            else if (cell == 'B')
            {
                pixel[0] = 0x1F;
                pixel[1] = 0x5F;
                pixel[2] = 0xB0;
                pixel[3] = 0xFF;
            }
        }
    }
    return pixels;
}

// The arrays stand before the icons because objects in one source file are initialised in order of
// definition.
const std::array<uint8_t, 32 * 32 * 4> kBigPixels = Draw<32>();
const std::array<uint8_t, 16 * 16 * 4> kSmallPixels = Draw<16>();
const WDialogIcon kBigIcon = {32, 32, kBigPixels};
const WDialogIcon kSmallIcon = {16, 16, kSmallPixels};
} // namespace

const WDialogIcon& PatcherIcon(bool big)
{
    return big ? kBigIcon : kSmallIcon;
}
