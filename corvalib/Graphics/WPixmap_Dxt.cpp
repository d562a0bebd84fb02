// Sizes of pixel data and the software decoder of the S3TC block formats (DXT1, DXT1 with
// one-bit alpha, DXT3, DXT5), for drivers that cannot take compressed textures. No GL here.

#include "corvalib/Graphics/WPixmap.h"

namespace
{
// A range test, so the DXT constants must stay contiguous, with kPixelDXT1 first and kPixelDXT5
// last.
bool IsBlockType(int type)
{
    return type >= WPixmap::kPixelDXT1 && type <= WPixmap::kPixelDXT5;
}

// Halves rounding down but never below 1, so a level of 8x2 is followed by 4x1, 2x1 and 1x1.
int NextLevelSide(int side)
{
    return side > 1 ? side / 2 : 1;
}

// Low byte first, assembled by shifts, so neither the host's byte order nor the alignment of the
// data matters: 0x34, 0x12 reads as 0x1234.
uint16_t ReadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Channels are int so that the weighted sums in BlockPalette cannot overflow a byte.
struct Rgba
{
    int r;
    int g;
    int b;
    int a;
};

Rgba Expand565(uint16_t colour)
{
    const int r5 = (colour >> 11) & 31;
    const int g6 = (colour >> 5) & 63;
    // Each channel is scaled to 0..255, with half the divisor added to round to nearest: red 16
    // becomes (4080 + 15) / 31 = 132, and 31 becomes exactly 255.
    const int b5 = colour & 31;
    return {(r5 * 255 + 15) / 31, (g6 * 255 + 31) / 63, (b5 * 255 + 15) / 31, 255};
}

// The four colours of a colour block. Four-colour rule when forced (DXT3, DXT5) or when c0 > c1;
// otherwise three colours and black, transparent for DXT1 with alpha.
void BlockPalette(const uint8_t* block, bool forceFourColours, bool oneBitAlpha, Rgba* outPalette)
{
    const uint16_t c0 = ReadU16(block);
    const uint16_t c1 = ReadU16(block + 2);
    const Rgba a = Expand565(c0);
    const Rgba b = Expand565(c1);
    outPalette[0] = a;
    outPalette[1] = b;
    // The raw 16-bit values are compared, not the expanded colours; equal values take the
    // three-colour branch.
    if (forceFourColours || c0 > c1)
    {
        // Two thirds of one end and one third of the other, rounded: channels 255 and 0 give 170
        // here and 85 in the next entry.
        outPalette[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
        outPalette[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
    }
    else
    {
        outPalette[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
        outPalette[3] = {0, 0, 0, oneBitAlpha ? 0 : 255};
    }
}

// The sixteen alpha values of a DXT5 alpha block, pixel i at index i.
void Dxt5Alphas(const uint8_t* block, int* outAlphas)
{
    const int a0 = block[0];
    const int a1 = block[1];
    int table[8];
    table[0] = a0;
    table[1] = a1;
    // The order of the two end values selects the mode: six steps between them, or four steps plus
    // exact 0 and 255. With a0 255 and a1 0, entry 2 is 1533 / 7 = 219 and entry 7 is 36.
    if (a0 > a1)
    {
        for (int i = 2; i < 8; ++i)
            table[i] = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
    }
    else
    {
        for (int i = 2; i < 6; ++i)
            table[i] = ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // The indices are 3 bits each and cross byte borders (pixel 5 uses bits 15 to 17), so the six
    // bytes are first joined into one 48-bit number, low byte first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        outAlphas[i] = table[(bits >> (3 * i)) & 7];
}

// Decodes one block into the pixels of the level that lie inside it.
void DecodeBlock(int type, const uint8_t* block, uint8_t* level, int width, int height, int blockX, int blockY)
{
    // Filled only for DXT3 and DXT5; the write below reads it under the same condition.
    int alphas[16];
    const uint8_t* colourBlock = block;
    if (type == WPixmap::kPixelDXT3)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Two pixels share a byte, the even one in the low four bits. A value of 8 widens to
            // (2040 + 7) / 15 = 136.
            const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
            alphas[i] = (nibble * 255 + 7) / 15;
        }
        colourBlock = block + 8;
    }
    else if (type == WPixmap::kPixelDXT5)
    {
        Dxt5Alphas(block, alphas);
        colourBlock = block + 8;
    }
    Rgba palette[4];
    BlockPalette(colourBlock, type == WPixmap::kPixelDXT3 || type == WPixmap::kPixelDXT5,
                 type == WPixmap::kPixelDXT1A, palette);
    const int channels = type == WPixmap::kPixelDXT1 ? 3 : 4;
    for (int row = 0; row < 4; ++row)
    {
        // Blocks at the right and bottom edges may overhang the level. In a level 6 wide, block 1
        // covers x 4 to 7, and columns 6 and 7 are dropped.
        const int y = blockY * 4 + row;
        if (y >= height)
            break;
        const uint8_t indices = colourBlock[4 + row];
        for (int column = 0; column < 4; ++column)
        {
            const int x = blockX * 4 + column;
            if (x >= width)
                break;
            // Two bits per pixel, leftmost pixel lowest: an index byte of 0xE4 selects entries 0,
            // 1, 2, 3 from left to right.
            const Rgba& colour = palette[(indices >> (2 * column)) & 3];
            uint8_t* out = level + (static_cast<size_t>(y) * width + x) * channels;
            out[0] = static_cast<uint8_t>(colour.r);
            out[1] = static_cast<uint8_t>(colour.g);
            out[2] = static_cast<uint8_t>(colour.b);
            if (channels == 4)
            {
                const bool separateAlpha = type == WPixmap::kPixelDXT3 || type == WPixmap::kPixelDXT5;
                out[3] = static_cast<uint8_t>(separateAlpha ? alphas[row * 4 + column] : colour.a);
            }
        }
    }
}
} // namespace

// Returns -1 for an unknown type or a side below 1, which callers use as their validity test.
// Sides are widened to 64 bits before multiplying.
int64_t WPixmap::GetLevelDataSize(int type, int width, int height)
{
    if (width < 1 || height < 1)
        return -1;
    const int64_t w = width;
    const int64_t h = height;
    switch (type)
    {
    case kPixelRGB:
        return w * h * 3;
    case kPixelRGBA:
        return w * h * 4;
    case kPixelDXT1:
    case kPixelDXT1A:
        // A partly covered block is stored whole: 5x5 pixels take 2 by 2 blocks, 32 bytes, and a
        // 1x1 level still takes 8.
        return ((h + 3) / 4) * ((w + 3) / 4) * 8;
    case kPixelDXT3:
    case kPixelDXT5:
        return ((h + 3) / 4) * ((w + 3) / 4) * 16;
    default:
        return -1;
    }
}

// Levels past 1x1 keep adding the size of a 1x1 level. DXT1 at 4x4 with three levels needs 8 + 8 +
// 8 = 24 bytes.
int64_t WPixmap::GetMipDataSize(int type, int width, int height, int levels)
{
    if (levels < 1 || GetLevelDataSize(type, width, height) < 0)
        return -1;
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        total += GetLevelDataSize(type, width, height);
        width = NextLevelSide(width);
        height = NextLevelSide(height);
    }
    return total;
}

// Counts unpadded pixels rather than blocks, so the same 4x4 DXT1 chain decodes to 48 + 12 + 3 =
// 63 bytes. Uncompressed types give -1.
int64_t WPixmap::GetDecodedSize(int type, int width, int height, int levels)
{
    if (!IsBlockType(type) || levels < 1 || width < 1 || height < 1)
        return -1;
    const int64_t channels = type == kPixelDXT1 ? 3 : 4;
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        total += static_cast<int64_t>(width) * height * channels;
        width = NextLevelSide(width);
        height = NextLevelSide(height);
    }
    return total;
}

// All checks come before the first write, so a false return leaves outPixels untouched. Levels lie
// back to back, largest first, in both buffers.
bool WPixmap::DecodeBlocks(int type, const uint8_t* data, size_t length, int width, int height, int levels,
                           uint8_t* outPixels, size_t outCapacity)
{
    const int64_t needed = GetMipDataSize(type, width, height, levels);
    const int64_t decoded = GetDecodedSize(type, width, height, levels);
    if (!IsBlockType(type) || needed < 0 || decoded < 0 || static_cast<uint64_t>(needed) > length ||
        static_cast<uint64_t>(decoded) > outCapacity || !data || !outPixels)
        return false;
    const size_t blockBytes = (type == kPixelDXT1 || type == kPixelDXT1A) ? 8 : 16;
    const int channels = type == kPixelDXT1 ? 3 : 4;
    for (int level = 0; level < levels; ++level)
    {
        const int blocksX = (width + 3) / 4;
        const int blocksY = (height + 3) / 4;
        for (int by = 0; by < blocksY; ++by)
        {
            for (int bx = 0; bx < blocksX; ++bx)
            {
                DecodeBlock(type, data, outPixels, width, height, bx, by);
                // Blocks are stored row by row without gaps, so the pointer reaches the next
                // level's data by itself when the loops end.
                data += blockBytes;
            }
        }
        outPixels += static_cast<size_t>(width) * height * channels;
        width = NextLevelSide(width);
        height = NextLevelSide(height);
    }
    return true;
}
