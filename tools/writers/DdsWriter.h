#pragma once
// Writes DDS textures of the kind the shader renderers load: the 128-byte header ("DDS ", height
// at 12, width at 16, mip count at 28, pixel-format flags at 80, FourCC at 84) and the levels'
// blocks, largest first. Encodes RGBA images into DXT1 (opaque), DXT3 or DXT5 blocks and builds
// the mip chain by halving (2 x 2 box filter). BuildRaw writes any header over given bytes, so
// fixtures can also build files the loader must refuse. Shared by the tests and the sample-data
// builder.

#include <cstdint>
#include <string>
#include <vector>

class DdsWriter
{
public:
    enum class Format
    {
        DXT1,
        DXT3,
        DXT5
    };

    static constexpr int kHeaderSize = 128;
    static constexpr int kHeightOffset = 12;
    static constexpr int kWidthOffset = 16;
    static constexpr int kMipCountOffset = 28;
    static constexpr int kFormatFlagsOffset = 80;
    static constexpr int kFourCCOffset = 84;
    static constexpr uint32_t kFlagFourCC = 0x4;

    // The FourCC as the file's bytes read little-endian ("DXT1" -> 0x31545844).
    static uint32_t FourCC(const char* code);
    static uint32_t FourCC(Format format);
    static int BlockBytes(Format format);

    // One level's blocks from RGBA rows (top row first); edge blocks repeat the last column and
    // row.
    static std::vector<uint8_t> EncodeLevel(Format format, const std::vector<uint8_t>& rgba, int width, int height);
    // The image halved, each side at least 1.
    static std::vector<uint8_t> Halve(const std::vector<uint8_t>& rgba, int width, int height, int& outWidth,
                                      int& outHeight);
    // Every level's blocks, one after the other; `levels` 0 means down to 1 x 1.
    static std::vector<uint8_t> EncodeChain(Format format, const std::vector<uint8_t>& rgba, int width, int height,
                                            int levels, int* outLevels = nullptr);

    // A whole file from an RGBA image.
    static std::vector<uint8_t> Build(Format format, const std::vector<uint8_t>& rgba, int width, int height,
                                      int levels = 0);
    // A header with these fields and the bytes after it as given.
    static std::vector<uint8_t> BuildRaw(uint32_t fourCC, uint32_t width, uint32_t height, uint32_t mipCount,
                                         const std::vector<uint8_t>& levelData, uint32_t formatFlags = kFlagFourCC);
    static bool Save(const std::string& path, const std::vector<uint8_t>& file);
};
