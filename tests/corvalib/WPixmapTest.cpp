/*
 * Runs WPixmap against a real OpenGL window and checks what reaches the screen, the texture and
 * the log. Most tests follow one path: SetData takes raw pixels or blocks, Upload or the first
 * draw sends them to the card, and single pixels are read back from the window. Others stay on the
 * CPU side, with pixel access, conversion, combining, noise and refused input. The tests steer the
 * code through the shared gRenderState, which has to be set before the SetData, Upload or draw
 * call that reads it, and the fixture resets it afterwards.
 */
#include "corvalib/Graphics/WPixmap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Packed colours are 0xBBGGRRAA: alpha is the low byte and red the one above it, so opaque red is
// 0x0000FFFF and opaque blue 0xFF0000FF.
constexpr uint32_t kGrey = 0x808080FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0xFF0000FF;

// The colour a pixel of alpha a shows over the grey background.
uint32_t OverGrey(int r, int g, int b, int a)
{
    // Ordinary source-alpha blending over 128. Red 170 at alpha 136 gives (170 * 136 + 128 * 119)
    // / 255 = 150, and alpha 0 gives the grey itself.
    const auto mix = [a](int c) { return (c * a + 128 * (255 - a)) / 255; };
    return PackColour(mix(r), mix(g), mix(b), 255);
}

// Width x height pixels of one colour, `channels` bytes each.
std::vector<uint8_t> Solid(int width, int height, int channels, uint32_t colour)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
    {
        // Bytes go out in the order red, green, blue, then alpha, which is not the order of the
        // packed value. With three channels the alpha is dropped.
        pixels.push_back(static_cast<uint8_t>(colour >> 8));
        pixels.push_back(static_cast<uint8_t>(colour >> 16));
        pixels.push_back(static_cast<uint8_t>(colour >> 24));
        if (channels == 4)
            pixels.push_back(static_cast<uint8_t>(colour));
    }
    return pixels;
}

// Binds the pixmap's texture and leaves it bound, so later OpenGL queries on GL_TEXTURE_2D refer
// to this pixmap.
GLint TextureParameter(const WPixmap& pixmap, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, pixmap.GetTextureName());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A 64 x 64 window in the 2D mode at scale 1, cleared to grey.
class WPixmapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mS3TC = gRenderState->mS3TC; // first: TearDown runs after a failed SetUp too
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(kGrey);
    }

    // gRenderState outlives each test, so whatever a test changed would leak into the next one.
    // S3TC goes back to the value saved in SetUp, the others to fixed neutral values.
    void TearDown() override
    {
        gRenderState->mS3TC = mS3TC;
        gRenderState->mTextureLevelDivisor = 1;
        // The largest int, so no texture level counts as too big.
        gRenderState->mMaxTextureSize = 2147483647;
        gRenderState->SetScaleFactor(0.0f);
    }

    // Failures here are not fatal, so a loop over pixels reports each one that is wrong. A
    // tolerance of 0 is for background pixels that a draw must leave alone.
    void ExpectPixel(int x, int y, uint32_t expected, int tolerance) const
    {
        const uint32_t actual = mWindow.ReadPixel(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
            << "pixel (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(expected);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the window is there
    // for both.
    GlTestWindow mWindow;
    // The S3TC setting found before the test touched it. Tests also read it to learn whether the
    // card path can be drawn at all, since they overwrite the one in gRenderState.
    bool mS3TC = false;
};

// One 4 x 4 block of each block type whose row pixels take the indices 0 to 3, with alphas
// per column for the types that carry them, and the colours the four columns show over grey.
struct BlockImage
{
    const char* name;
    int type;
    std::vector<uint8_t> data;
    // Final screen colours, already blended with the background, so the same values hold for both
    // the card and the software path.
    uint32_t shown[4];
};

// The colours are stored low byte first, so 0x00, 0xF8 is red. The index byte 0xE4 is 11 10 01 00
// in binary and, read from the low bits, gives columns 0 to 3 the indices 0 to 3.
std::vector<BlockImage> BlockImages()
{
    // Colour 0 red, colour 1 blue (c0 > c1): red, blue, (170, 0, 85), (85, 0, 170).
    const std::vector<uint8_t> redBlue = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    // Colour 0 blue, colour 1 red (c0 < c1): blue, red, (127, 0, 127), black or transparent.
    const std::vector<uint8_t> blueRed = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    std::vector<BlockImage> images;
    images.push_back({"DXT1", WPixmap::kPixelDXT1, redBlue,
                      {PackColour(255, 0, 0, 255), PackColour(0, 0, 255, 255), PackColour(170, 0, 85, 255),
                       PackColour(85, 0, 170, 255)}});
    // Index 3 is transparent in this mode, so the last column shows the background.
    images.push_back({"DXT1 with alpha", WPixmap::kPixelDXT1A, blueRed,
                      {PackColour(0, 0, 255, 255), PackColour(255, 0, 0, 255), PackColour(127, 0, 127, 255), kGrey}});
    // DXT3 alphas per column 255, 0, 136, 255 (nibbles 15, 0, 8, 15).
    std::vector<uint8_t> dxt3 = {0x0F, 0xF8, 0x0F, 0xF8, 0x0F, 0xF8, 0x0F, 0xF8};
    // The alpha block has to come before the colour block. In each row byte 0x0F gives nibbles 15
    // and 0, byte 0xF8 gives 8 and 15, and a nibble n stands for alpha 17n, so 8 becomes 136.
    dxt3.insert(dxt3.end(), redBlue.begin(), redBlue.end());
    images.push_back({"DXT3", WPixmap::kPixelDXT3, dxt3,
                      {OverGrey(255, 0, 0, 255), kGrey, OverGrey(170, 0, 85, 136), OverGrey(85, 0, 170, 255)}});
    // DXT5 a0 255, a1 0; columns take the alpha indices 0, 1, 4, 7: 255, 0, 146, 36.
    std::vector<uint8_t> dxt5 = {255, 0};
    uint64_t bits = 0;
    // With a0 > a1 index 4 is 4 * 255 / 7 = 146 and index 7 is 255 / 7 = 36, both rounded to
    // nearest.
    const uint64_t columns[4] = {0, 1, 4, 7};
    // Sixteen indices of three bits make 48 bits, too many for a 32-bit value. One row is 0 | 1 <<
    // 3 | 4 << 6 | 7 << 9 = 0xF08, repeated every 12 bits, and the bytes are then taken from the
    // low end.
    for (int i = 0; i < 16; ++i)
        bits |= columns[i % 4] << (3 * i);
    for (int i = 0; i < 6; ++i)
        dxt5.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    dxt5.insert(dxt5.end(), redBlue.begin(), redBlue.end());
    images.push_back({"DXT5", WPixmap::kPixelDXT5, dxt5,
                      {OverGrey(255, 0, 0, 255), kGrey, OverGrey(170, 0, 85, 146), OverGrey(85, 0, 170, 36)}});
    return images;
}
} // namespace

// Draws each pixel type without an explicit Upload, so it also proves that BeginDraw and Draw put
// the image on the card by themselves.
TEST_F(WPixmapTest, EveryPixelTypeDrawsItsColours)
{
    // Uncompressed images: 4 x 1 rows of four colours (RGB goes to the card as 16-bit).
    const uint32_t row[4] = {kRed, kGreen, kBlue, PackColour(200, 100, 50, 255)};
    for (const int type : {WPixmap::kPixelRGB, WPixmap::kPixelRGBA})
    {
        SCOPED_TRACE(type);
        mWindow.Clear(kGrey);
        std::vector<uint8_t> data;
        for (const uint32_t colour : row)
        {
            // A single pixel at a time, in three or four bytes to match the type, so the row ends
            // up tightly packed.
            const auto pixel = Solid(1, 1, type == WPixmap::kPixelRGB ? 3 : 4, colour);
            data.insert(data.end(), pixel.begin(), pixel.end());
        }
        WPixmap pixmap;
        // The false asks the pixmap not to keep its pixels after the upload, which is what the
        // GetData check at the end of the loop relies on.
        ASSERT_TRUE(pixmap.SetData(data.data(), data.size(), 4, 1, type, false, 1));
        pixmap.BeginDraw(false);
        pixmap.Draw(8, 8);
        // The tolerance of 8 covers the 16-bit RGB format: with five bits 200 is stored as 24 of
        // 31, which reads back as about 197.
        for (int x = 0; x < 4; ++x)
            ExpectPixel(8 + x, 8, row[x], 8);
        EXPECT_EQ(pixmap.GetFilter(), WPixmap::kFilterNearest);
        EXPECT_EQ(pixmap.GetInternalFormat(), type == WPixmap::kPixelRGB ? GLenum(GL_RGB5) : GLenum(GL_RGBA));
        EXPECT_EQ(pixmap.GetData(), nullptr) << "the pixels go once they are on the card";
    }

    // Block images through the card's S3TC and through the software decoder, chosen at SetData.
    for (const bool s3tc : {true, false})
    {
        // Without S3TC on the card only the software pass can be drawn; that pass always runs.
        if (s3tc && !mS3TC)
            continue;
        for (const BlockImage& image : BlockImages())
        {
            SCOPED_TRACE(std::string(image.name) + (s3tc ? " through S3TC" : " decoded in software"));
            // Has to be set before SetData, which decides there whether to keep the blocks or
            // decode them.
            gRenderState->mS3TC = s3tc;
            mWindow.Clear(kGrey);
            WPixmap pixmap;
            ASSERT_TRUE(pixmap.SetData(image.data.data(), image.data.size(), 4, 4, image.type, false, 1));
            // Comparing with !s3tc checks both directions: decoded images must have a plain
            // format, and images sent as blocks must not.
            EXPECT_EQ(pixmap.GetPixelFormat() == GL_RGB || pixmap.GetPixelFormat() == GL_RGBA ||
                          pixmap.GetPixelFormat() == GL_RGB5_A1,
                      !s3tc);
            pixmap.BeginDraw(false);
            pixmap.Draw(20, 20);
            for (int y = 0; y < 4; ++y)
            {
                for (int x = 0; x < 4; ++x)
                    ExpectPixel(20 + x, 20 + y, image.shown[x], 10);
            }
            // The image covers columns 20 to 23, so 24 is the first pixel to its right and must be
            // untouched grey.
            ExpectPixel(24, 20, kGrey, 0);
        }
    }
}

// Each level has a colour that tells it apart, so the colour on screen shows which level was
// sampled, while the OpenGL queries show how many were sent and which one became the base.
TEST_F(WPixmapTest, UploadKeepsTheLevelsTheRenderStateAllows)
{
    // 64 x 64 RGB with 7 levels: red, green, then blue from 16 x 16 down. A 16 x 16 quad
    // samples the 16 x 16 level, whatever level OpenGL counts it as.
    std::vector<uint8_t> data;
    // The sides run 64, 32, 16, 8, 4, 2, 1, which is a complete chain of seven levels.
    for (int level = 0, side = 64; level < 7; ++level, side /= 2)
    {
        const auto pixels = Solid(side, side, 3, level == 0 ? kRed : (level == 1 ? kGreen : kBlue));
        data.insert(data.end(), pixels.begin(), pixels.end());
    }
    struct Case
    {
        const char* name;
        int levelsInData;
        int divisor;
        int maxTextureSize;
        int levelsSent;
        int baseWidth;
    };
    // The divisor trims the chain from the small end: 7 / 2 = 3 keeps 64, 32 and 16. The size
    // limit trims from the large end: with 32 the 64 level goes and six remain, starting at 32.
    const Case cases[] = {
        {"all levels", 7, 1, 4096, 7, 64},
        {"divisor 2 keeps 7 / 2 levels", 7, 2, 4096, 3, 64},
        // Used to leave the texture incomplete, so nothing of it was drawn.
        {"a chain that stops early still draws", 3, 1, 4096, 3, 64},
        {"a level above the maximum size is skipped", 7, 1, 32, 6, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gRenderState->mTextureLevelDivisor = static_cast<uint8_t>(c.divisor);
        gRenderState->mMaxTextureSize = c.maxTextureSize;
        mWindow.Clear(kGrey);
        WPixmap pixmap;
        // All seven levels are passed even when the case declares three, so data longer than
        // needed is accepted.
        ASSERT_TRUE(pixmap.SetData(data.data(), data.size(), 64, 64, WPixmap::kPixelRGB, false, c.levelsInData));
        // Uploading explicitly lets the checks below see the texture before any drawing.
        pixmap.Upload();
        // After the upload this is the number of levels on the card, not the number given to
        // SetData.
        EXPECT_EQ(pixmap.GetMipLevels(), c.levelsSent);
        EXPECT_EQ(pixmap.GetInternalFormat(), GLenum(GL_RGB5));
        GLint baseWidth = 0;
        // Asks about whatever texture is bound, so it depends on Upload leaving its own texture
        // bound.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &baseWidth);
        EXPECT_EQ(baseWidth, c.baseWidth);
        gRenderState->SetColor(0xFFFFFFFF);
        pixmap.BeginDraw(false);
        // A quarter of the original 64 pixels, even in the case where the base level on the card
        // is only 32 wide.
        pixmap.DrawScaled(0, 0, 0, 0.25f, 0.25f);
        ExpectPixel(8, 8, kBlue, 8);
        // With a mipmap filter OpenGL by default expects levels down to 1 x 1. A chain ending at
        // 16 x 16 draws only if the texture's highest level has been set to match.
        EXPECT_EQ(TextureParameter(pixmap, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    }
}

// The filter is worked out again at every draw from the draw's own scale and the scale factor of
// the render state, so one pixmap switches back and forth within a single case.
TEST_F(WPixmapTest, DrawFiltersFollowScaleAndTheRenderStateScaleFactor)
{
    const auto pixels = Solid(4, 4, 4, kRed);
    struct Case
    {
        const char* name;
        float scaleFactor;
        float scale;
        int filter;
    };
    const Case cases[] = {
        {"natural size", 0.0f, 1.0f, WPixmap::kFilterNearest},
        {"scaled", 0.0f, 2.0f, WPixmap::kFilterLinear},
        {"stretched 2D space", 0.5f, 1.0f, WPixmap::kFilterLinear},
    };
    for (const Case& c : cases)
    {
        // A scale factor of 0 stands for a 2D space that isn't stretched; any other value makes
        // even a natural-size draw linear.
        gRenderState->SetScaleFactor(c.scaleFactor);
        WPixmap pixmap;
        ASSERT_TRUE(pixmap.SetData(pixels.data(), pixels.size(), 4, 4, WPixmap::kPixelRGBA, false, 1));
        pixmap.BeginDraw(false);
        pixmap.DrawScaled(0, 0, 0, c.scale, c.scale);
        EXPECT_EQ(pixmap.GetFilter(), c.filter) << c.name;
        EXPECT_EQ(TextureParameter(pixmap, GL_TEXTURE_MAG_FILTER), c.filter == 0 ? GL_NEAREST : GL_LINEAR) << c.name;
        // Negative sizes mean the natural ones and both scales are 1, so only the scale factor
        // decides. In the "scaled" case this takes the filter from linear back to nearest.
        pixmap.DrawEx(0, 0, 0, -1, -1, 0, 0, 1, 1, 0, 0);
        EXPECT_EQ(pixmap.GetFilter(), c.scaleFactor != 0.0f ? 1 : 0) << c.name << ": DrawEx at natural size";
        // A rotated image no longer lines up with the screen pixels, so the filter is linear even
        // at scale 1.
        pixmap.DrawRotated(0, 0, 0, 1, 1, 0.5f);
        EXPECT_EQ(pixmap.GetFilter(), WPixmap::kFilterLinear) << c.name;
    }
}

// The halves differ in colour, so each probe shows both where the quad lies and which part of the
// texture ended up there.
TEST_F(WPixmapTest, DrawFamilyPlacesTheTexture)
{
    // 4 x 2: the left half red, the right half blue.
    std::vector<uint8_t> data;
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const auto pixel = Solid(1, 1, 4, x < 2 ? kRed : kBlue);
            data.insert(data.end(), pixel.begin(), pixel.end());
        }
    }
    WPixmap pixmap;
    ASSERT_TRUE(pixmap.SetData(data.data(), data.size(), 4, 2, WPixmap::kPixelRGBA, true, 1));
    pixmap.BeginDraw(false);

    // Turned a quarter counterclockwise on the screen: the right half ends on top.
    pixmap.DrawRotated(20, 20, 0, 4, 4, 3.1415927f / 2);
    // Scaled by 4 the quad is 16 x 8 with its centre at (28, 24). Turned about that centre it
    // covers x 24 to 32 and y 16 to 32, which puts (28, 19) in the upper half and (28, 29) in the
    // lower.
    ExpectPixel(28, 19, kBlue, 8);
    ExpectPixel(28, 29, kRed, 8);
    ExpectPixel(20, 24, kGrey, 0); // the 16 x 8 quad stands 8 wide now

    // The source pixels (2, 0, 2, 2) twice as large: blue only, in the colour set for it.
    mWindow.Clear(kGrey);
    // DrawRotated left the filter linear. At the left edge of the blue part that would mix in red
    // from the neighbouring column: screen pixel 4 samples at 2.25, between the centres 1.5 and
    // 2.5.
    pixmap.SetFilter(WPixmap::kFilterNearest);
    pixmap.BeginDraw(true);
    pixmap.DrawSub(4, 4, 2, 2, 0x808080FF, 2, 2, 2, 0);
    // Blue 255 times the tint 0x80 / 255 is 128. The 2 x 2 source drawn twice as large covers 4 to
    // 7, so 8 is already outside.
    ExpectPixel(4, 4, PackColour(0, 0, 128, 255), 8);
    ExpectPixel(7, 7, PackColour(0, 0, 128, 255), 8);
    ExpectPixel(8, 4, kGrey, 0);
    // DrawSub sets its colour through the render state and leaves it there, so a later modulated
    // draw would be tinted too unless it sets its own.
    uint32_t colour = 0;
    gRenderState->GetColor(&colour);
    EXPECT_EQ(colour, 0x808080FFu);

    // DrawEx: a negative size means the natural one; skew slants the quad.
    mWindow.Clear(kGrey);
    pixmap.BeginDraw(false);
    // The width falls back to the natural 4, while the height of 4 is twice the image's own. Row
    // 33 is inside only because of that height; the natural one would end at row 31.
    pixmap.DrawEx(30, 30, 0, -1, 4, 0, 0, 1, 1, 0, 0);
    ExpectPixel(30, 33, kRed, 8);
    ExpectPixel(33, 33, kBlue, 8);
    ExpectPixel(34, 30, kGrey, 0);
}

// Only the OpenGL and render state after BeginDraw is examined and nothing is drawn, so the image
// content doesn't matter.
TEST_F(WPixmapTest, DrawStateBlendsOnlyWhatCarriesAlpha)
{
    struct Case
    {
        const char* name;
        int type;
        bool software;
        bool modulate;
        uint32_t colour;
        bool blended;
    };
    // Either source of alpha is enough for blending: the pixel type, or a translucent colour when
    // modulating. An opaque tint on RGB, or any colour with modulation off, leaves it off.
    const Case cases[] = {
        {"RGB", WPixmap::kPixelRGB, false, false, 0xFFFFFFFF, false},
        {"RGBA", WPixmap::kPixelRGBA, false, false, 0xFFFFFFFF, true},
        {"RGB tinted translucent", WPixmap::kPixelRGB, false, true, 0xFFFFFF80, true},
        {"RGB tinted opaque", WPixmap::kPixelRGB, false, true, 0x808080FF, false},
        {"DXT1", WPixmap::kPixelDXT1, true, false, 0xFFFFFFFF, false},
        // Its transparent pixels would draw black without the alpha test.
        {"DXT1 with alpha decoded in software", WPixmap::kPixelDXT1A, true, false, 0xFFFFFFFF, true},
        {"DXT5 decoded in software", WPixmap::kPixelDXT5, true, false, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases)
    {
        gRenderState->mS3TC = !c.software;
        const int64_t size = WPixmap::GetLevelDataSize(c.type, 4, 4);
        const std::vector<uint8_t> data(static_cast<size_t>(size), 0x40);
        WPixmap pixmap;
        ASSERT_TRUE(pixmap.SetData(data.data(), data.size(), 4, 4, c.type, false, 1)) << c.name;
        // Must come before BeginDraw, which looks at the current colour when it modulates.
        gRenderState->SetColor(c.colour);
        pixmap.BeginDraw(c.modulate);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blended) << c.name;
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.blended) << c.name;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE) << c.name;
        int source = 0;
        int dest = 0;
        // Read from the render state rather than from OpenGL, because a blend change made behind
        // its back would leave the cached factors stale for whoever draws next.
        gRenderState->GetBlendFunc(&source, &dest);
        EXPECT_EQ(source, c.blended ? 6 : 1) << c.name << ": the blend cache saw the change";
        EXPECT_EQ(dest, c.blended ? 7 : 0) << c.name;
    }
}

// One pixmap holds a good image and then gets every bad call. Its size and a pixel are checked
// after each, so SetData has to validate everything before it changes anything.
TEST_F(WPixmapTest, SetDataRefusesDataThatDoesNotFit)
{
    const std::vector<uint8_t> data(64, 1);
    struct Case
    {
        const char* name;
        size_t length;
        int width;
        int height;
        int type;
        int levels;
    };
    // A 4 x 4 RGB level needs 48 bytes, one more than the 47 given. Two RGBA levels need 64 + 16 =
    // 80, more than the 64 given.
    const Case cases[] = {
        {"too short for one level", 47, 4, 4, WPixmap::kPixelRGB, 1},
        {"too short for the second level", 64, 4, 4, WPixmap::kPixelRGBA, 2},
        {"no width", 64, 0, 4, WPixmap::kPixelRGBA, 1},
        {"negative height", 64, 4, -1, WPixmap::kPixelRGBA, 1},
        {"wider than 16 bits", 64, 40000, 1, WPixmap::kPixelDXT1, 1},
        {"no levels", 64, 2, 2, WPixmap::kPixelRGBA, 0},
        {"unknown type", 64, 2, 2, 7, 1},
    };
    WPixmap pixmap;
    const auto good = Solid(2, 2, 4, kRed);
    // The pixels are kept, since GetPixel in the loop needs them on the CPU side.
    ASSERT_TRUE(pixmap.SetData(good.data(), good.size(), 2, 2, WPixmap::kPixelRGBA, true, 1));
    for (const Case& c : cases)
    {
        EXPECT_FALSE(pixmap.SetData(data.data(), c.length, c.width, c.height, c.type, true, c.levels)) << c.name;
        EXPECT_EQ(pixmap.GetWidth(), 2) << c.name << ": the pixmap is as it was";
        uint32_t colour = 0;
        pixmap.GetPixel(1, 1, &colour);
        EXPECT_EQ(colour, kRed) << c.name;
    }
    const std::string log = ReadLog();
    EXPECT_NE(log.find("WPixmap::SetData: 4 x 4 pixels of type 1 in 1 levels do not fit 47 bytes; refused"),
              std::string::npos)
        << log;
    // An unknown type is reported as a failed assertion as well as refused, so assertions must not
    // end the process here.
    EXPECT_NE(log.find("ASRT: '0'"), std::string::npos) << "the unknown type";
}

TEST_F(WPixmapTest, PixelAccessAverageAndCombine)
{
    WPixmap rgb;
    // In packed order this is blue 0x30, green 0x40, red 0x50. An image of one colour must average
    // to exactly that colour, with no rounding loss.
    const auto grey = Solid(8, 8, 3, 0x304050FF);
    ASSERT_TRUE(rgb.SetData(grey.data(), grey.size(), 8, 8, WPixmap::kPixelRGB, true, 1));
    uint32_t colour = 0;
    rgb.GetAverageColor(&colour);
    EXPECT_EQ(colour, 0x304050FFu);
    // The alpha 0x44 has nowhere to go in a three-byte pixel and reads back as 0xFF.
    rgb.SetPixel(2, 3, 0x11223344);
    rgb.GetPixel(2, 3, &colour);
    EXPECT_EQ(colour, 0x112233FFu) << "RGB keeps no alpha";

    // Half the pixels black: the mean halves.
    WPixmap halves;
    // Create takes an OpenGL format, while SetData takes one of the kPixel types.
    halves.Create(32, 32, GL_RGBA);
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 0; x < 32; ++x)
            halves.SetPixel(x, y, x < 16 ? 0xC8C8C8FF : 0x000000FF);
    }
    halves.GetAverageColor(&colour);
    // Half the pixels are 0xC8 = 200 and half 0, so the mean is 100 = 0x64; alpha is 255
    // everywhere and stays so.
    EXPECT_EQ(colour, 0x646464FFu);

    // Outside the image: reported, nothing read or written.
    colour = 0xDEADBEEF;
    rgb.GetPixel(8, 0, &colour);
    rgb.GetPixel(0, -1, &colour);
    rgb.SetPixel(-1, 0, 0);
    // The marker value survives only if neither failed GetPixel wrote to its output.
    EXPECT_EQ(colour, 0xDEADBEEFu);

    // Combining with white gives the first image; mismatched sizes give nothing.
    WPixmap white;
    white.Create(8, 8, GL_RGBA);
    WPixmap pattern;
    pattern.Create(8, 8, GL_RGBA);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            white.SetPixel(x, y, 0xFFFFFFFF);
            // All values fit a byte, the largest being 255, and no two pixels are alike, so
            // swapped coordinates or channels can't go unnoticed. The low alphas, 3 to 10, show
            // that alpha is combined like the colours.
            pattern.SetPixel(x, y, PackColour(x * 30 + 1, y * 30 + 2, 255 - x * y, 3 + x));
        }
    }
    pattern.SetWrapBoth(WPixmap::kWrapClamp);
    // Combine returns a new pixmap that the caller owns, hence the unique_ptr. The wrap mode set
    // on the first image must carry over to it.
    std::unique_ptr<WPixmap> combined(WPixmap::Combine(&pattern, &white));
    ASSERT_NE(combined, nullptr);
    EXPECT_TRUE(combined->IsUploaded());
    EXPECT_EQ(combined->GetWrapS(), WPixmap::kWrapClamp);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            uint32_t expected = 0;
            pattern.GetPixel(x, y, &expected);
            // The result is already uploaded yet its pixels can still be read, so Combine must
            // keep them on the CPU side.
            combined->GetPixel(x, y, &colour);
            ASSERT_EQ(colour, expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(WPixmap::Combine(&pattern, &halves), nullptr);
    EXPECT_NE(ReadLog().find("p1->GetWidth() == p2->GetWidth()"), std::string::npos);

    // Block data has no pixels to read one by one.
    gRenderState->mS3TC = true;
    WPixmap blocks;
    const std::vector<uint8_t> block(8, 0);
    // With S3TC on, the blocks are stored undecoded. Nothing is uploaded here, so this works on a
    // card without S3TC as well.
    ASSERT_TRUE(blocks.SetData(block.data(), block.size(), 4, 4, WPixmap::kPixelDXT1, true, 1));
    blocks.GetAverageColor(&colour);
    // On an unsupported format the output is still written, as opaque black, along with the log
    // entry.
    EXPECT_EQ(colour, 0x000000FFu);
    EXPECT_NE(ReadLog().find("Texture Format not supported: WPixmap::GetAverageColor"), std::string::npos);
}

// GetPixels hands back one buffer with every level in the requested format, largest level first
// and without gaps.
TEST_F(WPixmapTest, GetPixelsConvertsEveryLevel)
{
    // DXT1 kept as blocks: decoded on request, RGB to RGBA adds opaque alpha.
    gRenderState->mS3TC = true;
    // Both colours are 0xF800 and all indices 0, so every pixel is red. The 2 x 2 level needs a
    // full block too, which is why the same eight bytes are appended again.
    const std::vector<uint8_t> red = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::vector<uint8_t> twoLevels = red;
    twoLevels.insert(twoLevels.end(), red.begin(), red.end());
    WPixmap blocks;
    ASSERT_TRUE(blocks.SetData(twoLevels.data(), twoLevels.size(), 4, 4, WPixmap::kPixelDXT1, true, 2));
    // Must be null on entry: GetPixels allocates the buffer itself and refuses a pointer that is
    // already set.
    uint8_t* pixels = nullptr;
    blocks.GetPixels(WPixmap::BITMAP_FORMAT_RGB32, &pixels);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 16 + 4; ++i)
    {
        ASSERT_EQ(pixels[i * 4], 255) << i;
        ASSERT_EQ(pixels[i * 4 + 3], 255) << i;
    }
    // The buffer belongs to the caller and is released with TrackedFree, not with delete or free.
    TrackedFree(pixels);

    // RGBA to RGB drops alpha; an out buffer that is not empty is refused.
    WPixmap rgba;
    // Red is 0x30, green 0x20 and blue 0x10, so the expected bytes below also prove the output
    // order is red, green, blue.
    const auto data = Solid(2, 2, 4, 0x10203040);
    ASSERT_TRUE(rgba.SetData(data.data(), data.size(), 2, 2, WPixmap::kPixelRGBA, true, 1));
    pixels = nullptr;
    rgba.GetPixels(WPixmap::BITMAP_FORMAT_RGB24, &pixels);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0x30);
    EXPECT_EQ(pixels[1], 0x20);
    EXPECT_EQ(pixels[2], 0x10);
    EXPECT_EQ(pixels[3], 0x30) << "the next pixel follows at once";
    // Remembers the first buffer: the refused second call must leave the pointer alone, otherwise
    // the buffer would be lost and the free below would hit something else.
    uint8_t* kept = pixels;
    rgba.GetPixels(WPixmap::BITMAP_FORMAT_RGB24, &pixels);
    EXPECT_EQ(pixels, kept);
    TrackedFree(pixels);
    EXPECT_NE(ReadLog().find("outBound != NULL && *outBound == NULL"), std::string::npos);
}

// The image has fixed colours at the probed points of rows 0 and 3, and random ones from row 4
// down.
TEST_F(WPixmapTest, NoisePlaceholder)
{
    // Seeding comes before MakeNoise, which draws from the shared random generator.
    RandomSeed(7);
    WPixmap noise;
    noise.MakeNoise();
    ASSERT_EQ(noise.GetWidth(), 128);
    ASSERT_EQ(noise.GetHeight(), 128);
    uint32_t colour = 0;
    noise.GetPixel(5, 0, &colour);
    EXPECT_EQ(colour, PackColour(0, 255, 255, 255));
    noise.GetPixel(127, 3, &colour);
    EXPECT_EQ(colour, PackColour(0, 255, 255, 50));
    // The probes walk to the right and move down a row every second step, ending at row 4 + 199 /
    // 2 = 103, well inside the 128 rows.
    for (int i = 0; i < 200; ++i)
    {
        noise.GetPixel(i % 128, 4 + i / 2, &colour);
        // Red, green and blue sit at these shifts and must stay within 50 to 250; alpha, in the
        // low byte, must be opaque.
        for (const int shift : {8, 16, 24})
        {
            const uint32_t channel = (colour >> shift) & 0xFF;
            ASSERT_GE(channel, 50u);
            ASSERT_LE(channel, 250u);
        }
        ASSERT_EQ(colour & 0xFF, 255u);
    }
    // The same seed, the same noise.
    RandomSeed(7);
    // The generator was seeded again just before this, because the first MakeNoise had already
    // moved it on. The pixel compared lies in the random part.
    WPixmap again;
    again.MakeNoise();
    uint32_t first = 0;
    uint32_t second = 0;
    noise.GetPixel(17, 99, &first);
    again.GetPixel(17, 99, &second);
    EXPECT_EQ(first, second);
}

TEST_F(WPixmapTest, SizesStatisticsAndWrap)
{
    // Other pixmaps may exist already, so only the difference from this count is compared.
    const int pixmapsBefore = WPixmap::GetPixmapCount();
    const auto rgb = Solid(64, 64, 3, kRed);
    const auto rgba = Solid(16, 16, 4, kRed);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* data;
        int side;
        int type;
        int levels;
        int bytes;
    };
    // Sizes count bytes on the card, where RGB takes two per pixel instead of three. With mips the
    // base size is multiplied by 1.3333, so 2048 becomes 2730, whatever the number of levels.
    const Case cases[] = {
        {"RGB is 16-bit on the card", &rgb, 64, WPixmap::kPixelRGB, 1, 64 * 64 * 2},
        {"RGB with mips", &rgb, 32, WPixmap::kPixelRGB, 2, static_cast<int>(32 * 32 * 2 * 1.3333)},
        {"RGBA", &rgba, 16, WPixmap::kPixelRGBA, 1, 16 * 16 * 4},
    };
    std::vector<std::unique_ptr<WPixmap>> pixmaps;
    int total = 0;
    for (const Case& c : cases)
    {
        auto pixmap = std::make_unique<WPixmap>();
        ASSERT_TRUE(pixmap->SetData(c.data->data(), c.data->size(), c.side, c.side, c.type, false, c.levels));
        // The size describes the texture, not the data held in memory, so it is 0 until Upload.
        EXPECT_EQ(pixmap->GetDataSize(), 0) << c.name << ": nothing on the card yet";
        pixmap->Upload();
        EXPECT_EQ(pixmap->GetDataSize(), c.bytes) << c.name;
        total += c.bytes;
        pixmaps.push_back(std::move(pixmap));
    }
    auto dxt = std::make_unique<WPixmap>();
    const std::vector<uint8_t> block(8, 0);
    ASSERT_TRUE(dxt->SetData(block.data(), block.size(), 4, 4, WPixmap::kPixelDXT1, false, 1));
    dxt->Upload();
    // Compressed: what OpenGL reports for the level; decoded: 16 pixels of 16-bit RGB.
    const int dxtBytes = mS3TC ? 8 : 4 * 4 * 2;
    EXPECT_EQ(dxt->GetDataSize(), dxtBytes);
    total += dxtBytes;
    pixmaps.push_back(std::move(dxt));
    // Counts as a pixmap but has no texture, so it must appear only in the "not uploaded" figure.
    pixmaps.push_back(std::make_unique<WPixmap>()); // never uploaded
    // Three from the cases, the DXT1 one and the empty one.
    EXPECT_EQ(WPixmap::GetPixmapCount(), pixmapsBefore + 5);

    int bytes = 0;
    int uploaded = 0;
    int resident = 0;
    int usedNotResident = 0;
    int notUploaded = 0;
    // These totals cover every living pixmap, so the exact figures below hold only if no other
    // test has left one alive.
    WPixmap::GetTextureStats(&bytes, &uploaded, &resident, &usedNotResident, &notUploaded);
    EXPECT_EQ(bytes, total);
    EXPECT_EQ(uploaded, 4);
    EXPECT_EQ(resident, 4);
    EXPECT_EQ(usedNotResident, 0);
    EXPECT_EQ(notUploaded, 1);

    // Wrap modes reach a texture that exists; clamp is to the edge on this OpenGL.
    WPixmap& first = *pixmaps.front();
    EXPECT_EQ(TextureParameter(first, GL_TEXTURE_WRAP_S), GL_REPEAT);
    // The texture is already on the card and must change without another Upload. The two
    // directions get different modes, so a mix-up of S and T would show.
    first.SetWrap(WPixmap::kWrapClamp, WPixmap::kWrapRepeat);
    EXPECT_EQ(TextureParameter(first, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TextureParameter(first, GL_TEXTURE_WRAP_T), GL_REPEAT);

    // Destroying the pixmaps must bring the global count back to where it started.
    pixmaps.clear();
    EXPECT_EQ(WPixmap::GetPixmapCount(), pixmapsBefore);
}
