// DDS level walk and block flips (no GL), then uploads read back under a window, and the
// texture cache.

#include "source/graphics/CDDSLoader.h"

#include "corvalib/Graphics/WPixmap.h"
#include "source/graphics/CIdvTexture.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/DdsWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Every pixel distinct enough that a flipped or shifted row shows.
std::vector<uint8_t> GradientImage(int width, int height)
{
    // Four bytes a pixel, rows packed without padding and row 0 first, so pixel (x, y) starts at
    // byte 4 * (y * width + x).
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[static_cast<size_t>(4 * (y * width + x))];
            // Red climbs from 0 to 255 across and green does the same downwards. The max with 1
            // keeps a side of one pixel from dividing by zero.
            p[0] = static_cast<uint8_t>(255 * x / std::max(width - 1, 1));
            p[1] = static_cast<uint8_t>(255 * y / std::max(height - 1, 1));
            // Blue moves by 37 a column and 91 a row, wrapped to a byte, so neighbours still
            // differ where a wide image makes the gradients shallow.
            p[2] = static_cast<uint8_t>((x * 37 + y * 91) & 0xFF);
            // Alpha falls from 255 to 135 in steps of 8 along x + y, then starts again at 255.
            p[3] = static_cast<uint8_t>(255 - 8 * ((x + y) % 16));
        }
    return rgba;
}

// With `levels` 0 the file holds the chain down to 1 x 1: a 32 x 32 image gives 6 levels, the
// count the "whole chain" case below expects.
std::vector<uint8_t> Dxt1File(uint32_t width, uint32_t height, uint32_t levels)
{
    return DdsWriter::Build(DdsWriter::Format::DXT1, GradientImage(static_cast<int>(width), static_cast<int>(height)),
                            static_cast<int>(width), static_cast<int>(height), static_cast<int>(levels));
}
} // namespace

TEST(CDDSLoaderTest, LevelWalkOfA256By128Dxt1Chain)
{
    // 256 halves to 1 in eight steps, so the full chain has 9 levels.
    const std::vector<uint8_t> file = Dxt1File(256, 128, 9);
    CDDSLoader::Layout layout;
    ASSERT_TRUE(CDDSLoader::ReadLayout(file.data(), static_cast<int64_t>(file.size()), layout));
    EXPECT_EQ(layout.internalFormat, static_cast<uint32_t>(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
    // A DXT1 block covers 4 x 4 pixels in 8 bytes. Level 0 is 64 x 32 blocks, so 16384 bytes;
    // level 5 (8 x 4) is two blocks, 16 bytes. From 4 x 2 down a level still takes one whole
    // block, hence the three 8s at the end.
    const size_t expected[] = {16384, 4096, 1024, 256, 64, 16, 8, 8, 8};
    ASSERT_EQ(layout.levels.size(), std::size(expected));
    // The levels lie back to back after the header, so a running sum of the expected sizes gives
    // the offset of the next one.
    size_t offset = CDDSLoader::kDataOffset;
    for (size_t i = 0; i < layout.levels.size(); ++i)
    {
        EXPECT_EQ(layout.levels[i].size, expected[i]) << "level " << i;
        EXPECT_EQ(layout.levels[i].offset, offset);
        offset += expected[i];
    }
    // The height reaches 1 at level 7, one step before the width, and has to stay 1 at level 8
    // instead of halving to 0.
    EXPECT_EQ(layout.levels.back().width, 1);
    EXPECT_EQ(layout.levels.back().height, 1);
    EXPECT_EQ(layout.levels[7].width, 2);
}

TEST(CDDSLoaderTest, RefusesWhatItCannotUpload)
{
    const std::vector<uint8_t> good = Dxt1File(32, 32, 0);
    // The 696 bytes of block data without their header (512 + 128 + 32 + 8 + 8 + 8). Put behind
    // other headers below, they leave the header's claims as the only reason for a refusal.
    const std::vector<uint8_t> blocks(good.begin() + DdsWriter::kHeaderSize, good.end());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        bool taken;
        // Compared only for a file that is taken; the refused cases leave it 0.
        size_t levels;
    };
    // The cut file ends 4 bytes into level 3, which needs 8. Zero levels need no data, so that
    // header alone is taken. The two huge sizes need 64-bit sums: 0xFFFFFFF0 square is 0x3FFFFFFC
    // blocks a side, whose byte count cut to 32 bits is a mere 128, less than the data held; 65536
    // square in DXT5 is 4 GB, which cut to 32 bits is 0.
    const Case cases[] = {
        {"DXT2", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT2"), 32, 32, 6, blocks), false, 0},
        {"DXT4", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT4"), 32, 32, 6, blocks), false, 0},
        {"ATI1", DdsWriter::BuildRaw(DdsWriter::FourCC("ATI1"), 32, 32, 6, blocks), false, 0},
        {"uncompressed", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 32, 32, 6, blocks, 0x40), false, 0},
        {"no magic", [&] { auto f = good; f[0] = 'X'; return f; }(), false, 0},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 100), false, 0},
        {"zero levels", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 32, 32, 0, {}), true, 0},
        {"cut inside level 3", std::vector<uint8_t>(good.begin(), good.begin() + 128 + 512 + 128 + 32 + 4), false, 0},
        {"more levels claimed than held", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 32, 32, 40, blocks), false, 0},
        {"whole chain", good, true, 6},
        {"width 0", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 0, 32, 6, blocks), false, 0},
        {"sides too wide for 32 bits", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 0xFFFFFFF0u, 0xFFFFFFF0u, 1, blocks),
         false, 0},
        {"size over 2 GB", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT5"), 0x10000, 0x10000, 1, blocks), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDDSLoader::Layout layout;
        EXPECT_EQ(CDDSLoader::ReadLayout(c.file.data(), static_cast<int64_t>(c.file.size()), layout), c.taken);
        if (c.taken)
        {
            EXPECT_EQ(layout.levels.size(), c.levels);
        }
    }
}

TEST(CDDSLoaderTest, BlockFlipsReverseThePixelRows)
{
    // DXT1: index bytes 4..7 reversed, colours kept.
    uint8_t dxt1[8] = {1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40};
    // An index byte holds the four 2-bit indices of one pixel row, so reversing the bytes turns
    // the block upside down and leaves the order within a row alone. The two colours in bytes 0..3
    // serve the whole block and must not move.
    CDDSLoader::FlipBlock(dxt1, CDDSLoader::kFourCCDXT1);
    EXPECT_EQ(std::vector<uint8_t>(dxt1, dxt1 + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0x40, 0x30, 0x20, 0x10}));

    // DXT3: four 16-bit alpha rows reversed, and the index bytes 12..15.
    uint8_t dxt3[16] = {0xA0, 0xA1, 0xB0, 0xB1, 0xC0, 0xC1, 0xD0, 0xD1, 8, 9, 10, 11, 1, 2, 3, 4};
    // A DXT3 alpha row is two bytes, 4 bits a pixel. The pairs trade places but keep their inner
    // order: 0xA0, 0xA1 goes last as it stands, since swapping the two bytes would also mix up
    // pixels within the row.
    CDDSLoader::FlipBlock(dxt3, CDDSLoader::kFourCCDXT3);
    EXPECT_EQ(std::vector<uint8_t>(dxt3, dxt3 + 16),
              (std::vector<uint8_t>{0xD0, 0xD1, 0xC0, 0xC1, 0xB0, 0xB1, 0xA0, 0xA1, 8, 9, 10, 11, 4, 3, 2, 1}));

    // DXT5: the 12-bit alpha rows 0x111, 0x222, 0x333, 0x444 come back as 0x444 .. 0x111.
    uint8_t dxt5[16] = {200, 10, 0x11, 0x21, 0x22, 0x33, 0x43, 0x44, 8, 9, 10, 11, 1, 2, 3, 4};
    // DXT5 packs sixteen 3-bit alpha indices into bytes 2..7, low bits first, so a row is 12 bits
    // and shares a byte with its neighbour: 0x11, 0x21 holds 0x111 and the low digit of 0x222.
    // Swapping bytes can't reverse such rows; they have to be unpacked. The two alpha end points,
    // 200 and 10, stay.
    CDDSLoader::FlipBlock(dxt5, CDDSLoader::kFourCCDXT5);
    EXPECT_EQ(std::vector<uint8_t>(dxt5, dxt5 + 16),
              (std::vector<uint8_t>{200, 10, 0x44, 0x34, 0x33, 0x22, 0x12, 0x11, 8, 9, 10, 11, 4, 3, 2, 1}));
}

TEST(CDDSLoaderTest, LevelFlipSwapsBlockRowsAndKeepsShortLevels)
{
    // 8 x 12 DXT1: 2 blocks a row, 3 rows: rows 0 and 2 swap, the middle row stays as stored.
    std::vector<uint8_t> level(6 * 8);
    // Each byte holds its own index, so a byte's value after the flip tells where it came from.
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> flipped = level;
    CDDSLoader::FlipLevel(flipped.data(), 8, 12, CDDSLoader::kFourCCDXT1);
    // A block row is 2 x 8 = 16 bytes, so row 2 starts at byte 32. Its first block moves to the
    // front and is flipped inside as well: byte 4 becomes 39, the last of its index bytes.
    EXPECT_EQ(flipped[0], level[32]) << "row 2's first block now first, colours first";
    EXPECT_EQ(flipped[4], level[32 + 7]) << "its index bytes reversed";
    EXPECT_EQ(std::vector<uint8_t>(flipped.begin() + 16, flipped.begin() + 32),
              std::vector<uint8_t>(level.begin() + 16, level.begin() + 32));

    // 8 x 4 has a single block row to swap; 2 x 16 has four block rows but is narrower than a
    // block. Both fit in the 48 bytes of `level`.
    for (const auto& [w, h] : {std::pair{8, 4}, std::pair{2, 16}})
    {
        std::vector<uint8_t> small = level;
        CDDSLoader::FlipLevel(small.data(), w, h, CDDSLoader::kFourCCDXT1);
        EXPECT_EQ(small, level) << w << " x " << h << " is uploaded as stored";
    }

    // Rows are a whole number of blocks apart also when the width is not a multiple of 4.
    std::vector<uint8_t> odd(2 * 2 * 8);
    for (size_t i = 0; i < odd.size(); ++i)
        odd[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> oddFlipped = odd;
    // 6 pixels round up to 2 blocks, so a row is 16 bytes and its second block starts at 8; in the
    // last row that is byte 24. Rounding down to one block would bring byte 0 here instead.
    CDDSLoader::FlipLevel(oddFlipped.data(), 6, 8, CDDSLoader::kFourCCDXT1);
    EXPECT_EQ(oddFlipped[8], odd[24]) << "the second block of the last row moved up whole";
}

namespace
{
// The window is a member, so its context exists before SetUp and outlives both the test body and
// TearDown; texture handles declared in a body can still delete their textures.
class CDDSLoaderGlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a window the body is skipped, but GoogleTest still runs TearDown, which then
        // finds no cache.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
    }
    void TearDown() override
    {
        // Handles local to the test body are destroyed before this runs, so a cache still present
        // means a reference was not returned.
        EXPECT_FALSE(CIdvTexture::HasCache()) << "every handle gave its texture back";
    }

    // Level `level` of the bound texture as RGBA rows, top row first in memory order.
    static std::vector<uint8_t> ReadLevel(int level, int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // OpenGL writes the whole level, unpacked from its blocks, so width and height must be
        // that level's real size or the buffer is overrun. Rows of four-byte pixels need no
        // padding at the default pack alignment of 4.
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GlTestWindow mWindow{16, 16};
};
} // namespace

TEST_F(CDDSLoaderGlTest, LevelsReadBackAsTheSoftwareDecoderFlippedFromEightRowsUp)
{
    const struct
    {
        DdsWriter::Format format;
        int pixelType;
    } formats[] = {{DdsWriter::Format::DXT1, WPixmap::kPixelDXT1A},
                   {DdsWriter::Format::DXT3, WPixmap::kPixelDXT3},
                   {DdsWriter::Format::DXT5, WPixmap::kPixelDXT5}};
    for (const auto& format : formats)
    {
        SCOPED_TRACE(DdsWriter::FourCC(format.format));
        // Without a level count the writer makes the full chain: 16, 8, 4, 2 and 1 pixels a side,
        // the 5 levels checked below.
        const std::vector<uint8_t> file = DdsWriter::Build(format.format, GradientImage(16, 16), 16, 16);
        const uint32_t texture =
            CDDSLoader::LoadFromData(file.data(), static_cast<int64_t>(file.size()), GL_NEAREST, GL_NEAREST, true);
        ASSERT_NE(texture, 0u);
        // ReadLevel reads whichever texture is bound, so this has to come before the loop.
        glBindTexture(GL_TEXTURE_2D, texture);
        CDDSLoader::Layout layout;
        ASSERT_TRUE(CDDSLoader::ReadLayout(file.data(), static_cast<int64_t>(file.size()), layout));
        ASSERT_EQ(layout.levels.size(), 5u);
        for (size_t i = 0; i < layout.levels.size(); ++i)
        {
            const CDDSLoader::Level& level = layout.levels[i];
            std::vector<uint8_t> decoded(static_cast<size_t>(level.width * level.height * 4));
            // Decodes the level straight from the file's bytes, which the loader has not flipped,
            // as the reference to compare with.
            ASSERT_TRUE(WPixmap::DecodeBlocks(format.pixelType, file.data() + level.offset, level.size, level.width,
                                              level.height, 1, decoded.data(), decoded.size()));
            const std::vector<uint8_t> read = ReadLevel(static_cast<int>(i), level.width, level.height);
            // Levels 0 and 1 (16 and 8 rows) have at least two block rows and come back upside
            // down; 4, 2 and 1 rows fit in one block row and come back as stored.
            const bool flipped = level.height >= 8;
            for (int y = 0; y < level.height; ++y)
                for (int x = 0; x < level.width * 4; ++x)
                {
                    // In level 0, row 0 read back is compared with decoded row 15.
                    const int sourceRow = flipped ? level.height - 1 - y : y;
                    const int want = decoded[static_cast<size_t>(sourceRow * level.width * 4 + x)];
                    const int got = read[static_cast<size_t>(y * level.width * 4 + x)];
                    // A difference of 1 is allowed because OpenGL and the software decoder may
                    // round blended colours differently.
                    ASSERT_LE(std::abs(want - got), 1) << "level " << i << " row " << y << " byte " << x;
                }
        }
        // LoadFromData hands back a bare texture name outside the cache, so the test deletes it
        // itself.
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

TEST_F(CDDSLoaderGlTest, TruncatedOrUnknownFilesGiveNoTextureAndTheHandleWhite)
{
    const std::vector<uint8_t> good = Dxt1File(32, 32, 0);
    // Ends halfway through level 3, after three whole levels: those must not leave a partly filled
    // texture behind.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 128 + 512 + 128 + 32 + 4);
    EXPECT_EQ(CDDSLoader::LoadFromData(cut.data(), static_cast<int64_t>(cut.size()), GL_NEAREST, GL_NEAREST, true), 0u);
    EXPECT_EQ(CDDSLoader::LoadFromData(good.data(), 0, GL_NEAREST, GL_NEAREST, true), 0u);
    EXPECT_EQ(CDDSLoader::LoadFromFile("", GL_NEAREST, GL_NEAREST, true), 0u);
    EXPECT_EQ(CDDSLoader::LoadFromFile("none.dds", GL_NEAREST, GL_NEAREST, true), 0u);

    const std::vector<uint8_t> noLevels = DdsWriter::BuildRaw(DdsWriter::FourCC("DXT1"), 32, 32, 0, {});
    GLuint empty = CDDSLoader::LoadFromData(noLevels.data(), static_cast<int64_t>(noLevels.size()), GL_NEAREST,
                                            GL_NEAREST, true);
    EXPECT_NE(empty, 0u) << "a header of 0 levels still gives a texture name";
    glDeleteTextures(1, &empty);

    const std::vector<uint8_t> blocks(good.begin() + DdsWriter::kHeaderSize, good.end());
    // The file exists and has all its blocks, so Load fails on the format and not on a missing
    // file.
    ASSERT_TRUE(WriteWholeFile("dxt2.dds", DdsWriter::BuildRaw(DdsWriter::FourCC("DXT2"), 32, 32, 6, blocks)));
    CIdvTexture white;
    ASSERT_TRUE(white.LoadWhite());
    CIdvTexture handle;
    // A failed Load returns false yet leaves the handle usable: it joins the "white" entry, whose
    // count becomes 2.
    EXPECT_FALSE(handle.Load("dxt2.dds", 1, true));
    EXPECT_EQ(handle.GetName(), "white");
    EXPECT_EQ(handle.GetTextureName(), white.GetTextureName()) << "every white is the same texture";
    EXPECT_EQ(CIdvTexture::GetCacheRefCount("white"), 2);
    CIdvTexture unnamed;
    EXPECT_FALSE(unnamed.Load("", 1, true));
    // Neither the refused file nor the empty name adds an entry of its own; "white" is the only
    // one.
    EXPECT_EQ(CIdvTexture::GetCacheEntryCount(), 1);
}

TEST_F(CDDSLoaderGlTest, TheCacheSharesExactNamesAndDeletesWithTheLastHandle)
{
    ASSERT_TRUE(WriteWholeFile("ground/Grass.dds", Dxt1File(16, 16, 0)));
    // Held by pointer so the test can drop the two handles one at a time.
    auto first = std::make_unique<CIdvTexture>();
    auto second = std::make_unique<CIdvTexture>();
    CIdvTexture otherCase;
    ASSERT_TRUE(first->Load("ground/Grass.dds", 1, true));
    // Other arguments but the same name still share the entry: the cache goes by name alone.
    ASSERT_TRUE(second->Load("ground/Grass.dds", 0, false));
    ASSERT_TRUE(otherCase.Load("GROUND/grass.DDS", 1, true)) << "found on disk without regard to case";
    EXPECT_EQ(CIdvTexture::GetCacheEntryCount(), 2);
    EXPECT_EQ(CIdvTexture::GetCacheRefCount("ground/Grass.dds"), 2);
    EXPECT_EQ(CIdvTexture::GetCacheRefCount("GROUND/grass.DDS"), 1);
    EXPECT_EQ(first->GetTextureName(), second->GetTextureName());
    // The same file under another spelling is a separate entry with a texture of its own.
    EXPECT_NE(first->GetTextureName(), otherCase.GetTextureName());

    // Copied because `first` is gone by the time the texture is checked.
    const GLuint shared = first->GetTextureName();
    first.reset();
    EXPECT_TRUE(glIsTexture(shared)) << "the second handle keeps it";
    second.reset();
    EXPECT_FALSE(glIsTexture(shared));
    // What remains is the entry of the other spelling; dropping the shared texture leaves it
    // alone.
    EXPECT_EQ(CIdvTexture::GetCacheEntryCount(), 1);

    // A handle loaded again gives its first texture back.
    ASSERT_TRUE(otherCase.Load("white", 0x00FF00FFu));
    // A name with no entry counts 0, so this also holds once the entry itself is gone.
    EXPECT_EQ(CIdvTexture::GetCacheRefCount("GROUND/grass.DDS"), 0);
}
