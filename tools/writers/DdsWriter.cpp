/*
 * Compresses RGBA images into DXT blocks and wraps them in a DDS header. Build runs EncodeChain,
 * which alternates EncodeLevel and Halve, and passes the joined levels to BuildRaw. EncodeLevel
 * gathers 4 x 4 pixels at a time and hands them to the colour encoder and, for DXT3 and DXT5, an
 * alpha encoder. The functions keep no state, and image buffers must hold width * height * 4 bytes
 * with both sides at least 1.
 */
#include "tools/writers/DdsWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace
{
struct Rgb
{
    int r, g, b;
};

// Drops the low bits without rounding: (255, 128, 0) becomes 31, 32, 0, packed as 0xFC00.
uint16_t To565(const Rgb& c)
{
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// Repeats the top bits in the freed low bits so that the range stays full: 31 becomes 255 rather
// than 248, and 0 stays 0.
Rgb From565(uint16_t v)
{
    const int r = (v >> 11) & 31;
    const int g = (v >> 5) & 63;
    const int b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Writes the low byte first whatever the host's byte order.
void Put16(uint8_t* out, uint16_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The 16 RGBA pixels of the block at (bx, by), edges repeated.
std::array<uint8_t, 64> GatherBlock(const std::vector<uint8_t>& rgba, int width, int height, int bx, int by)
{
    std::array<uint8_t, 64> pixels{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // In an image 5 pixels wide, block 1 starts at column 4 and reads that column four
            // times.
            const int sx = std::min(bx * 4 + x, width - 1);
            const int sy = std::min(by * 4 + y, height - 1);
            std::memcpy(&pixels[static_cast<size_t>(4 * (4 * y + x))],
                        &rgba[static_cast<size_t>(4 * (sy * width + sx))], 4);
        }
    return pixels;
}

// Four-colour block: endpoints from the bounding box, colour0 > colour1 (equal ends use index 0).
void EncodeColour(const std::array<uint8_t, 64>& pixels, uint8_t* out)
{
    // Starting from the opposite extremes lets the first pixel replace both. Each channel is
    // tracked separately, so an endpoint may be a colour that no pixel has.
    Rgb low{255, 255, 255};
    Rgb high{0, 0, 0};
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* p = &pixels[static_cast<size_t>(4 * i)];
        low = {std::min<int>(low.r, p[0]), std::min<int>(low.g, p[1]), std::min<int>(low.b, p[2])};
        high = {std::max<int>(high.r, p[0]), std::max<int>(high.g, p[1]), std::max<int>(high.b, p[2])};
    }
    uint16_t c0 = To565(high);
    uint16_t c1 = To565(low);
    // A DXT1 decoder uses four-colour mode only when the first endpoint is the larger; otherwise
    // index 3 means black or transparent.
    if (c0 < c1)
        std::swap(c0, c1);
    Put16(out, c0);
    Put16(out + 2, c1);
    std::memset(out + 4, 0, 4);
    // Indices are all 0 here and select c0, which is right in either decoder mode.
    if (c0 == c1)
        return;
    // The palette is built from the packed endpoints, as those are the colours a decoder will see,
    // not the exact bounds.
    const Rgb e0 = From565(c0);
    const Rgb e1 = From565(c1);
    // Indices 2 and 3 lie one and two thirds of the way from e0 to e1: ends of 255 and 0 give 170
    // and 85.
    const Rgb palette[4] = {e0, e1, {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3},
                            {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}};
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* p = &pixels[static_cast<size_t>(4 * i)];
        int best = 0;
        // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so index 0 is always
        // taken first. Ties keep the lower index.
        int bestDistance = 1 << 30;
        for (int k = 0; k < 4; ++k)
        {
            const int dr = p[0] - palette[k].r;
            const int dg = p[1] - palette[k].g;
            const int db = p[2] - palette[k].b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance)
            {
                best = k;
                bestDistance = distance;
            }
        }
        // Two bits per pixel, one byte per row, leftmost pixel lowest: pixel 6 goes to out[5],
        // shifted by 4. The OR relies on the bytes having been cleared above.
        out[4 + i / 4] = static_cast<uint8_t>(out[4 + i / 4] | (best << (2 * (i % 4))));
    }
}

void EncodeExplicitAlpha(const std::array<uint8_t, 64>& pixels, uint8_t* out)
{
    std::memset(out, 0, 8);
    for (int i = 0; i < 16; ++i)
    {
        // Scales to 4 bits with rounding: 128 gives 2047 / 255 = 8, and 255 gives 15.
        const int alpha = (pixels[static_cast<size_t>(4 * i + 3)] * 15 + 127) / 255;
        // Even pixels take the low half of the byte and odd ones the high half, so pixel 5 is the
        // high half of byte 2.
        out[i / 2] = static_cast<uint8_t>(out[i / 2] | (alpha << (4 * (i % 2))));
    }
}

void EncodeInterpolatedAlpha(const std::array<uint8_t, 64>& pixels, uint8_t* out)
{
    int low = 255;
    int high = 0;
    for (int i = 0; i < 16; ++i)
    {
        low = std::min<int>(low, pixels[static_cast<size_t>(4 * i + 3)]);
        high = std::max<int>(high, pixels[static_cast<size_t>(4 * i + 3)]);
    }
    // Storing the higher alpha first selects the mode with six in-between values. When both are
    // equal the indices stay 0, which reads as that one alpha.
    out[0] = static_cast<uint8_t>(high);
    out[1] = static_cast<uint8_t>(low);
    uint64_t bits = 0;
    if (high != low)
    {
        // Index 0 is the high end, 1 the low end, and 2 to 7 step down between them: 70 and 0 give
        // 60, 50, 40, 30, 20, 10.
        int palette[8] = {high, low};
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = ((7 - k) * high + k * low) / 7;
        for (int i = 0; i < 16; ++i)
        {
            const int a = pixels[static_cast<size_t>(4 * i + 3)];
            int best = 0;
            for (int k = 1; k < 8; ++k)
                if (std::abs(a - palette[k]) < std::abs(a - palette[best]))
                    best = k;
            // Three-bit indices cross byte borders (pixel 5 uses bits 15 to 17), so all 48 bits
            // are collected before being split into bytes.
            bits |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}
} // namespace

uint32_t DdsWriter::FourCC(const char* code)
{
    // Goes through uint8_t because a signed char of 0x80 or more would otherwise spread its sign
    // into the higher bytes. The code must have at least four characters.
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24);
}

uint32_t DdsWriter::FourCC(Format format)
{
    return FourCC(format == Format::DXT1 ? "DXT1" : format == Format::DXT3 ? "DXT3" : "DXT5");
}

int DdsWriter::BlockBytes(Format format)
{
    // The colour part takes 8 bytes; DXT3 and DXT5 put 8 bytes of alpha before it.
    return format == Format::DXT1 ? 8 : 16;
}

std::vector<uint8_t> DdsWriter::EncodeLevel(Format format, const std::vector<uint8_t>& rgba, int width, int height)
{
    // Rounds up so that a partial block counts as a whole one: a width of 5 needs 2 blocks, and a
    // width of 1 needs 1.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const size_t blockBytes = static_cast<size_t>(BlockBytes(format));
    std::vector<uint8_t> out(static_cast<size_t>(blocksWide) * static_cast<size_t>(blocksHigh) * blockBytes);
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            const std::array<uint8_t, 64> pixels = GatherBlock(rgba, width, height, bx, by);
            uint8_t* block = &out[(static_cast<size_t>(by) * static_cast<size_t>(blocksWide) + static_cast<size_t>(bx)) *
                                  blockBytes];
            if (format == Format::DXT1)
            {
                // Alpha is not looked at for DXT1, so transparent pixels are stored as opaque
                // colour.
                EncodeColour(pixels, block);
                continue;
            }
            if (format == Format::DXT3)
                EncodeExplicitAlpha(pixels, block);
            else
                EncodeInterpolatedAlpha(pixels, block);
            EncodeColour(pixels, block + 8);
        }
    return out;
}

std::vector<uint8_t> DdsWriter::Halve(const std::vector<uint8_t>& rgba, int width, int height, int& outWidth,
                                      int& outHeight)
{
    // An odd side rounds down: a width of 5 gives 2, made from columns 0 to 3, and the last column
    // is not sampled.
    outWidth = std::max(width / 2, 1);
    outHeight = std::max(height / 2, 1);
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        // The clamp matters for a side of 1, where the same pixel is read twice
                        // instead of one past the edge.
                        const int sx = std::min(2 * x + dx, width - 1);
                        const int sy = std::min(2 * y + dy, height - 1);
                        sum += rgba[static_cast<size_t>(4 * (sy * width + sx) + c)];
                    }
                // Adding 2 rounds to nearest: a sum of 7 gives 2, where plain division would give
                // 1.
                out[static_cast<size_t>(4 * (y * outWidth + x) + c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

std::vector<uint8_t> DdsWriter::EncodeChain(Format format, const std::vector<uint8_t>& rgba, int width, int height,
                                            int levels, int* outLevels)
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> image = rgba;
    int w = width;
    int h = height;
    int written = 0;
    for (;;)
    {
        const std::vector<uint8_t> blocks = EncodeLevel(format, image, w, h);
        data.insert(data.end(), blocks.begin(), blocks.end());
        ++written;
        // A full chain from 8 x 2 is 8 x 2, 4 x 1, 2 x 1, 1 x 1, so 4 levels. A positive count is
        // met exactly, repeating 1 x 1 levels if the image runs out first.
        if ((levels > 0 && written == levels) || (levels <= 0 && w == 1 && h == 1))
            break;
        int nextW = 0;
        int nextH = 0;
        // Each level is made from the one before it, uncompressed, so block compression errors do
        // not build up.
        image = Halve(image, w, h, nextW, nextH);
        w = nextW;
        h = nextH;
    }
    if (outLevels)
        *outLevels = written;
    return data;
}

std::vector<uint8_t> DdsWriter::Build(Format format, const std::vector<uint8_t>& rgba, int width, int height,
                                      int levels)
{
    int written = 0;
    // The header needs the number of levels actually made, as the levels argument may be 0.
    const std::vector<uint8_t> data = EncodeChain(format, rgba, width, height, levels, &written);
    return BuildRaw(FourCC(format), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                    static_cast<uint32_t>(written), data);
}

std::vector<uint8_t> DdsWriter::BuildRaw(uint32_t fourCC, uint32_t width, uint32_t height, uint32_t mipCount,
                                         const std::vector<uint8_t>& levelData, uint32_t formatFlags)
{
    std::vector<uint8_t> file;
    file.reserve(kHeaderSize + levelData.size());
    // The resize zero-fills the header, so fields not set below stay 0. Neither the sizes nor the
    // level data are checked against each other.
    file.resize(kHeaderSize);
    std::memcpy(file.data(), "DDS ", 4);
    // The header size leaves out the four magic bytes: 4 + 124 = 128, which is kHeaderSize.
    Put32(file, 4, 124);                     // header size
    Put32(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000); // caps, height, width, pixel format, mip count
    Put32(file, kHeightOffset, height);
    Put32(file, kWidthOffset, width);
    Put32(file, kMipCountOffset, mipCount);
    Put32(file, 76, 32);                     // pixel format size
    Put32(file, kFormatFlagsOffset, formatFlags);
    Put32(file, kFourCCOffset, fourCC);
    Put32(file, 108, 0x1000 | 0x400000 | 0x8); // texture, mipmap, complex
    file.insert(file.end(), levelData.begin(), levelData.end());
    return file;
}

bool DdsWriter::Save(const std::string& path, const std::vector<uint8_t>& file)
{
    return WriterSaveBytes(path, file);
}
