// The software decoder of the S3TC block formats, without OpenGL.

#include "corvalib/Graphics/WPixmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
// The channels are int rather than uint8_t, so a failed comparison prints numbers where a byte
// would stream as a character.
struct Rgba
{
    int r;
    int g;
    int b;
    int a;
    bool operator==(const Rgba&) const = default;
};

// GoogleTest prints a mismatched Rgba through this operator. It must stay in the same namespace as
// Rgba, because it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Nothing is masked, so the arguments must already fit 5, 6 and 5 bits; a larger value would spill
// into the neighbouring field. Pure red gives 0xF800 and pure blue 0x001F, so red compares greater
// than blue, which the tests use to pick the block mode.
uint16_t Pack565(int r5, int g6, int b5)
{
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// A colour block: two 565 colours and one index byte per row (pixel x in bits 2x, 2x + 1).
std::array<uint8_t, 8> ColourBlock(uint16_t c0, uint16_t c1, const std::array<uint8_t, 4>& rows)
{
    // Each colour is stored low byte first: 0xF800 becomes 0x00, 0xF8.
    return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), rows[0], rows[1], rows[2], rows[3]};
}

// Every row holds the indices 0, 1, 2, 3 from left to right.
constexpr std::array<uint8_t, 4> kIndices0123 = {0xE4, 0xE4, 0xE4, 0xE4};

// Decodes the whole mip chain into a buffer of exactly the size GetDecodedSize reports, so the two
// functions are checked against each other on every call.
std::vector<uint8_t> Decode(int type, const std::vector<uint8_t>& data, int width, int height, int levels)
{
    // A size of zero or less becomes an empty buffer; cast straight to size_t, a negative one
    // would ask for an enormous allocation.
    const int64_t size = WPixmap::GetDecodedSize(type, width, height, levels);
    std::vector<uint8_t> out(static_cast<size_t>(size > 0 ? size : 0), 0xCD);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can't be used in a function
    // that returns a value. After a failure the caller still gets the buffer, holding 0xCD
    // wherever nothing was written.
    EXPECT_TRUE(WPixmap::DecodeBlocks(type, data.data(), data.size(), width, height, levels, out.data(), out.size()));
    return out;
}

// The index counts pixels through tightly packed rows and levels, so in a 4 pixel wide image index
// 12 starts row 3. Three-channel pixels report alpha 255, which lets RGB and RGBA output share one
// form of expected value. The caller must keep the index inside the buffer.
Rgba PixelOf(const std::vector<uint8_t>& pixels, int channels, int index)
{
    const uint8_t* p = pixels.data() + static_cast<size_t>(index) * channels;
    return {p[0], p[1], p[2], channels == 4 ? p[3] : 255};
}
} // namespace

// The division truncates after the rounding term is added. Red 16 gives (4080 + 15) / 31 = 132,
// green 32 gives (8160 + 31) / 63 = 130 and blue 15 gives (3825 + 15) / 31 = 123.
TEST(WPixmapDxt, FiveAndSixBitChannelsExpandToEightBits)
{
    // (v 255 + 15) / 31 for red and blue, (v 255 + 31) / 63 for green.
    struct Case
    {
        int r5;
        int g6;
        int b5;
        Rgba expected;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0, 255}},
        {31, 63, 31, {255, 255, 255, 255}},
        {1, 1, 1, {8, 4, 8, 255}},
        {16, 32, 15, {132, 130, 123, 255}},
        {30, 62, 2, {247, 251, 16, 255}},
    };
    for (const Case& c : cases)
    {
        // Both colours the same: index 0 shows colour 0.
        const uint16_t colour = Pack565(c.r5, c.g6, c.b5);
        // Equal colours select the three-colour mode of DXT1, but that changes only indices 2 and
        // 3, so index 0 still shows the expanded colour alone.
        const auto block = ColourBlock(colour, colour, {0, 0, 0, 0});
        const auto pixels = Decode(WPixmap::kPixelDXT1, {block.begin(), block.end()}, 4, 4, 1);
        EXPECT_EQ(PixelOf(pixels, 3, 0), c.expected) << c.r5 << " " << c.g6 << " " << c.b5;
    }
}

// In four-colour mode index 2 is (2 c0 + c1) / 3 and index 3 is (c0 + 2 c1) / 3, so red and blue
// give 170 and 85. In three-colour mode index 2 is the plain half, 255 / 2 = 127 after truncation,
// and index 3 is black or transparent.
TEST(WPixmapDxt, ColourBlockRulesByTypeAndColourOrder)
{
    const uint16_t red = Pack565(31, 0, 0);
    const uint16_t blue = Pack565(0, 0, 31);
    struct Case
    {
        const char* name;
        int type;
        uint16_t c0;
        uint16_t c1;
        Rgba expected[4]; // the pixels of row 0: indices 0 to 3
    };
    const Case cases[] = {
        {"DXT1, c0 > c1: four colours",
         WPixmap::kPixelDXT1,
         red,
         blue,
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        {"DXT1, c0 < c1: three colours and black",
         WPixmap::kPixelDXT1,
         blue,
         red,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 255}}},
        {"DXT1 with alpha, c0 < c1: index 3 transparent",
         WPixmap::kPixelDXT1A,
         blue,
         red,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
        {"DXT1 with alpha, c0 == c1 counts as three colours",
         WPixmap::kPixelDXT1A,
         red,
         red,
         {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}}},
        {"DXT1 with alpha, c0 > c1: all opaque",
         WPixmap::kPixelDXT1A,
         red,
         blue,
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        // DXT3 and DXT5 colour blocks never use the three-colour rule.
        {"DXT3, c0 < c1: still four colours",
         WPixmap::kPixelDXT3,
         blue,
         red,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}},
        {"DXT5, c0 < c1: still four colours",
         WPixmap::kPixelDXT5,
         blue,
         red,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // DXT3 and DXT5 put eight alpha bytes before the colour block, while DXT1 has none and
        // leaves this empty. The alpha is fully opaque, so the expected values differ only by the
        // colour rule.
        std::vector<uint8_t> data;
        if (c.type == WPixmap::kPixelDXT3)
            data.assign(8, 0xFF); // every 4-bit alpha 15
        else if (c.type == WPixmap::kPixelDXT5)
            data = {255, 0, 0, 0, 0, 0, 0, 0}; // every index 0: alpha a0 = 255
        const auto block = ColourBlock(c.c0, c.c1, kIndices0123);
        data.insert(data.end(), block.begin(), block.end());
        // Plain DXT1 decodes to three bytes per pixel and the other types to four; a wrong count
        // here would shift every pixel after the first.
        const int channels = c.type == WPixmap::kPixelDXT1 ? 3 : 4;
        const auto pixels = Decode(c.type, data, 4, 4, 1);
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(PixelOf(pixels, channels, x), c.expected[x]) << "index " << x;
            // Row 3 starts at pixel 12 and has its own index byte, so this also catches a decoder
            // that mishandles the step from row to row.
            EXPECT_EQ(PixelOf(pixels, channels, 12 + x), c.expected[x]) << "row 3, index " << x;
        }
    }
}

TEST(WPixmapDxt, AlphaBlocks)
{
    // DXT3: pixel i takes nibble i (low nibble first), a -> (a 255 + 7) / 15.
    std::vector<uint8_t> dxt3 = {0x10, 0xF8, 0, 0, 0, 0, 0, 0};
    const auto white = ColourBlock(0xFFFF, 0xFFFF, {0, 0, 0, 0});
    dxt3.insert(dxt3.end(), white.begin(), white.end());
    const auto pixels3 = Decode(WPixmap::kPixelDXT3, dxt3, 4, 4, 1);
    // Byte 0x10 holds nibbles 0 and 1, byte 0xF8 holds 8 and 15. Nibble 1 gives (255 + 7) / 15 =
    // 17 and nibble 8 gives (2040 + 7) / 15 = 136.
    const int expected3[4] = {0, 17, 136, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PixelOf(pixels3, 4, i).a, expected3[i]) << "DXT3 pixel " << i;

    struct Case
    {
        const char* name;
        int a0;
        int a1;
        int table[8];
    };
    // Interpolated alphas round to nearest, unlike the truncated colour blends: with 200 and 10,
    // index 2 is (6 * 200 + 10) / 7 = 172.86, so 173. In the second mode the steps are fifths: (4
    // * 10 + 200) / 5 = 48.
    const Case cases[] = {
        {"a0 > a1: six interpolated values", 200, 10, {200, 10, 173, 146, 119, 91, 64, 37}},
        {"a0 <= a1: four values, then 0 and 255", 10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
        {"a0 == a1", 77, 77, {77, 77, 77, 77, 77, 77, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pixels 0 to 7 take the indices 0 to 7 (three bits each, little-endian); the rest 0.
        uint64_t bits = 0;
        // Index i lands at bit 3i, so eight indices fill 24 bits, or the first three bytes. The
        // other three bytes stay zero, which gives pixels 8 to 15 index 0 and therefore a0.
        for (uint64_t i = 0; i < 8; ++i)
            bits |= i << (3 * i);
        std::vector<uint8_t> data = {static_cast<uint8_t>(c.a0), static_cast<uint8_t>(c.a1)};
        for (int i = 0; i < 6; ++i)
            data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        data.insert(data.end(), white.begin(), white.end());
        const auto pixels = Decode(WPixmap::kPixelDXT5, data, 4, 4, 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(PixelOf(pixels, 4, i).a, c.table[i]) << "index " << i;
        for (int i = 8; i < 16; ++i)
            EXPECT_EQ(PixelOf(pixels, 4, i).a, c.a0) << "pixel " << i;
    }
}

TEST(WPixmapDxt, PartialBlocksAndSmallMipLevelsWriteOnlyTheirPixels)
{
    const uint16_t red = Pack565(31, 0, 0);
    const uint16_t blue = Pack565(0, 0, 31);
    const auto block = ColourBlock(red, blue, kIndices0123);
    std::vector<uint8_t> dxt3(8, 0xFF);
    dxt3.insert(dxt3.end(), block.begin(), block.end());

    // A 2 x 2 image is one partial block: four pixels, the block's top-left corner.
    ASSERT_EQ(WPixmap::GetDecodedSize(WPixmap::kPixelDXT3, 2, 2, 1), 16);
    // Eight guard bytes follow the image, while the decoder is told of only 16. Writing the full
    // four-pixel rows of the block would run into them.
    std::vector<uint8_t> out(16 + 8, 0xCD);
    ASSERT_TRUE(WPixmap::DecodeBlocks(WPixmap::kPixelDXT3, dxt3.data(), dxt3.size(), 2, 2, 1, out.data(), 16));
    EXPECT_EQ(PixelOf(out, 4, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(out, 4, 1), (Rgba{0, 0, 255, 255}));
    // Output rows are packed at the image width, so pixel 2 begins row 1. With the block's width
    // of four as the stride it would be index 2, (170, 0, 85).
    EXPECT_EQ(PixelOf(out, 4, 2), (Rgba{255, 0, 0, 255})) << "second row, index 0";
    for (size_t i = 16; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCD) << "nothing past the image";

    // 4 x 4 with levels 4 x 4, 2 x 2 and 1 x 1: three blocks, 16 + 4 + 1 pixels.
    const auto green = ColourBlock(Pack565(0, 63, 0), 0, {0, 0, 0, 0});
    // Level 0 is red and blue and the smaller levels are green, so a wrong offset between levels
    // shows up as a wrong colour. Each level takes a whole 16-byte block, even the 1 x 1 one.
    std::vector<uint8_t> chain = dxt3;
    for (int level = 1; level < 3; ++level)
    {
        chain.insert(chain.end(), 8, 0xFF);
        chain.insert(chain.end(), green.begin(), green.end());
    }
    ASSERT_EQ(WPixmap::GetMipDataSize(WPixmap::kPixelDXT3, 4, 4, 3), 48);
    const auto pixels = Decode(WPixmap::kPixelDXT3, chain, 4, 4, 3);
    ASSERT_EQ(pixels.size(), (16u + 4u + 1u) * 4u);
    // Level 0 fills pixels 0 to 15 and level 1 pixels 16 to 19, so 16 and 20 are the first pixels
    // of the next two levels.
    EXPECT_EQ(PixelOf(pixels, 4, 16), (Rgba{0, 255, 0, 255})) << "level 1";
    EXPECT_EQ(PixelOf(pixels, 4, 20), (Rgba{0, 255, 0, 255})) << "the 1 x 1 level";

    // DXT1 to RGB: a 5 x 3 image is two blocks across, 15 pixels of 3 bytes.
    EXPECT_EQ(WPixmap::GetMipDataSize(WPixmap::kPixelDXT1, 5, 3, 1), 16);
    // The decoded size counts pixels of the image, 5 * 3 * 3 = 45 bytes, where two full blocks
    // would take 96.
    EXPECT_EQ(WPixmap::GetDecodedSize(WPixmap::kPixelDXT1, 5, 3, 1), 45);
}

TEST(WPixmapDxt, ShortInputOrOutputIsRefusedUntouched)
{
    const std::vector<uint8_t> oneBlock(16, 0);
    std::vector<uint8_t> out(64, 0xCD);
    struct Case
    {
        const char* name;
        int type;
        size_t length;
        int width;
        int height;
        int levels;
        size_t capacity;
    };
    // The capacity of 63 is one byte short of the 4 * 4 * 4 = 64 that the single DXT5 block
    // decodes to.
    const Case cases[] = {
        {"data short of the second level", WPixmap::kPixelDXT5, 16, 4, 4, 2, 64},
        {"data short of the second block", WPixmap::kPixelDXT1, 8, 8, 4, 1, 64},
        {"output too small", WPixmap::kPixelDXT5, 16, 4, 4, 1, 63},
        {"not a block type", WPixmap::kPixelRGBA, 16, 2, 2, 1, 64},
        {"no levels", WPixmap::kPixelDXT1, 16, 4, 4, 0, 64},
        {"no width", WPixmap::kPixelDXT1, 16, 0, 4, 1, 64},
        {"negative height", WPixmap::kPixelDXT1, 16, 4, -4, 1, 64},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(WPixmap::DecodeBlocks(c.type, oneBlock.data(), c.length, c.width, c.height, c.levels, out.data(),
                                           c.capacity))
            << c.name;
        // The buffer is shared by all cases and not refilled, so the first stray write ends the
        // test instead of being reported again under later cases.
        for (const uint8_t byte : out)
            ASSERT_EQ(byte, 0xCD) << c.name;
    }
}
