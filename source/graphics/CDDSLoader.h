#pragma once
// DDS files holding DXT1, DXT3 or DXT5 blocks with their mip chain, made into OpenGL textures
// (flipped vertically when asked). The file as far as it is read (little-endian): "DDS " at 0,
// height at 12, width at 16, mip count at 28, pixel-format flags at 80 (0x4: a FourCC is there),
// FourCC at 84, the levels from 128 on, largest first, each ((w + 3) / 4) x ((h + 3) / 4)
// blocks of 8 (DXT1) or 16 bytes. Main thread only; the loads need the context current.

#include <cstddef>
#include <cstdint>
#include <vector>

class CDDSLoader
{
public:
    static constexpr uint32_t kFourCCDXT1 = 0x31545844; // "DXT1" as the file's bytes read
    static constexpr uint32_t kFourCCDXT3 = 0x33545844;
    static constexpr uint32_t kFourCCDXT5 = 0x35545844;
    static constexpr size_t kDataOffset = 128;

    struct Level
    {
        int width;
        int height;
        size_t offset;  // from the start of the data
        size_t size;
    };
    struct Layout
    {
        uint32_t fourCC = 0;
        uint32_t internalFormat = 0;  // the S3TC OpenGL format
        int blockBytes = 0;           // 8 or 16
        std::vector<Level> levels;
    };

    // The level walk alone: false when the data is not a DXT1/3/5 file, a side is 0 or too wide
    // for OpenGL, or a level runs past the data (sizes counted in 64 bits).
    static bool ReadLayout(const uint8_t* data, int64_t size, Layout& out);
    // Reverses the four pixel rows of one block.
    static void FlipBlock(uint8_t* block, uint32_t fourCC);
    // Flips a level's block rows in place: the first of the (h / 4) rows with the last and so
    // on, each block flipped; a middle row left over is kept as stored, and levels narrower than
    // 4 or lower than 8 pixels are not touched. Rows are ((w + 3) / 4) blocks apart.
    static void FlipLevel(uint8_t* level, int width, int height, uint32_t fourCC);

    // The texture name, 0 on failure (nothing kept). The filters are OpenGL values.
    static uint32_t LoadFromData(const uint8_t* data, int64_t size, int minFilter, int magFilter, bool flip);
    // Reads the whole file first; 0 for an empty path, a file that does not open, is empty or
    // reads short.
    static uint32_t LoadFromFile(const char* path, int minFilter, int magFilter, bool flip);
};
