/*
 * Exercises the drawing helpers: colour arithmetic, outline colours, the extension check, tiled
 * drawing and shared image loading. The colour and outline tests need no window, while the rest
 * run in a fixture with a live OpenGL context. Tiling is judged by reading pixels back from the
 * window, and loading by the reference count and the wrap mode of an archive the test writes
 * itself. Refused input is recognised by the text it leaves in the log.
 */
#include "corvalib/Graphics/WGraphicUtils.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The packed form has red in the top byte and alpha in the lowest, so this is an opaque mid grey.
constexpr uint32_t kGrey = 0x808080FF;

class WGraphicUtilsGl : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no GL call is made
    // without a context.
    void SetUp() override { ASSERT_TRUE(mWindow.IsReady()); }

    GlTestWindow mWindow;
};
} // namespace

TEST(WGraphicUtils, AddColorClampedClampsEachByte)
{
    struct Case
    {
        uint32_t colour;
        int red;
        int green;
        int blue;
        int alpha;
        uint32_t expected;
    };
    // The changes may be larger than a byte, as -300 and 300 show, so sums have to be formed in a
    // wider type before clamping: 250 + 10 gives 255 rather than wrapping to 4, and 5 - 10 gives
    // 0.
    const Case cases[] = {
        {PackColour(10, 20, 30, 40), 5, -5, 0, 1, PackColour(15, 15, 30, 41)},
        {PackColour(250, 5, 128, 255), 10, -10, 0, 0, PackColour(255, 0, 128, 255)},
        {PackColour(0, 255, 1, 0), -300, 300, -1, -1, PackColour(0, 255, 0, 0)},
        {PackColour(100, 100, 100, 100), 0, 0, 0, 200, PackColour(100, 100, 100, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WGraphicUtils::AddColorClamped(c.colour, c.red, c.green, c.blue, c.alpha), c.expected)
            << std::hex << c.colour;
}

TEST(WGraphicUtils, BlendColor3RunsThroughTheBrightenedMiddle)
{
    // A = (100, 0, 200, 255), B = (50, 100, 100, 0): the middle M = A + B's colour, clamped:
    // (150, 100, 255, 255).
    const uint32_t a = PackColour(100, 0, 200, 255);
    const uint32_t b = PackColour(50, 100, 100, 0);
    struct Case
    {
        float t;
        uint32_t expected;
    };
    // Each half of the range is a blend of its own. At 0.25 the colour is half way from A to M:
    // blue (200 + 255) / 2 = 227.5, cut to 227. At 0.75 it is half way from M to B: blue (255 +
    // 100) / 2 = 177 and alpha 255 / 2 = 127. Fractions are dropped, not rounded.
    const Case cases[] = {
        {0.0f, a},
        {0.25f, PackColour(125, 50, 227, 255)},
        {0.5f, PackColour(150, 100, 255, 255)},
        {0.75f, PackColour(100, 100, 177, 127)},
        {1.0f, b},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WGraphicUtils::BlendColor3(c.t, a, b), c.expected) << c.t;
}

TEST(WGraphicUtils, RandomOutlinesReachEveryTwoDimensionalDescendant)
{
    WGraphic2DGroup root;
    auto* child = new WGraphic2D(&root);
    auto* nested = new WGraphic2DGroup(&root);
    auto* grandchild = new WGraphic2D(nested);
    // Listed parents before children; the root itself gets an outline too.
    const WGraphic2D* graphics[] = {&root, child, nested, grandchild};

    RandomSeed(11);
    WGraphicUtils::RandomOutlineColors(&root);
    std::vector<uint32_t> colours;
    for (const WGraphic2D* graphic : graphics)
    {
        int mode = 0;
        int width = 0;
        uint32_t colour = 0;
        graphic->GetBorder(&mode, &colour, &width);
        EXPECT_EQ(mode, WGraphic2D::kBorderOutline);
        EXPECT_EQ(width, 1);
        // Alpha is fixed at full, and the three random channels checked below stay in the upper
        // half, 128 to 255, which keeps the outlines bright.
        EXPECT_EQ(colour & 0xFF, 0xFFu);
        for (const int shift : {8, 16, 24})
            EXPECT_GE((colour >> shift) & 0xFF, 128u);
        colours.push_back(colour);
    }
    // Three draws per graphic, parents before children: the same seed repeats the colours.
    RandomSeed(11);
    WGraphicUtils::RandomOutlineColors(&root);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        int mode = 0;
        uint32_t colour = 0;
        graphics[i]->GetBorder(&mode, &colour);
        EXPECT_EQ(colour, colours[i]) << i;
    }
    // Guards against one colour being drawn once and given to the whole tree, which the repeat
    // check above would not notice.
    EXPECT_NE(colours[0], colours[3]);
}

TEST_F(WGraphicUtilsGl, ExtensionNamesAndTheVersionCheck)
{
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The list is separated by spaces. Taking its first name gives a supported extension on
    // whichever driver runs the test; with a single name, find returns npos and substr keeps the
    // whole string.
    const std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_FALSE(first.empty());
    struct Case
    {
        std::string name;
        bool supported;
    };
    // The rows built from the first name would fool a plain substring search: the shortened name
    // is found inside the list, and so is the empty string. A name containing a space is refused
    // as well.
    const Case cases[] = {
        {first, true},
        {first.substr(0, first.size() - 1), false}, // a prefix is no whole word
        {first + "X", false},
        {"", false},
        {first + " " + first, false},
        {"WGL_ARB_multisample", true}, // the window system's own list
        {"GL_NOT_AN_EXTENSION", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WGraphicUtils::IsExtensionSupported(c.name.c_str()), c.supported) << "'" << c.name << "'";

    EXPECT_TRUE(WGraphicUtils::CheckOpenGLVersion());
    const bool paletted = WGraphicUtils::IsExtensionSupported("GL_EXT_paletted_texture");
    // Compares the two answers with each other, so the test holds on drivers with and without the
    // extension.
    EXPECT_EQ(WGraphicUtils::GetPalettedTextureSize() != 0, paletted);
}

TEST_F(WGraphicUtilsGl, TiledImageFillsWithWholeAndPartialTiles)
{
    // A 4 x 4 image whose columns are 0, 60, 120, 180 red; the tile is columns 1 to 3 of rows
    // 1 and 2, so a tile is 3 x 2 and its columns show 60, 120, 180.
    WPixmap pixmap;
    pixmap.Create(4, 4, GL_RGBA);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
            pixmap.SetPixel(x, y, PackColour(x * 60, y * 60, 0, 255));
    }
    mWindow.Begin2D(kGrey);
    // Nearest filtering keeps neighbouring texels from mixing, which is what allows a tolerance of
    // 0 further down.
    pixmap.SetFilter(WPixmap::kFilterNearest);
    pixmap.BeginDraw(true);
    // The order is left, top, width, height.
    const int16_t tile[4] = {1, 1, 3, 2};
    // 7 x 5 at (10, 20): tiles at x 0, 3, 6 (the last one column wide) and y 0, 2, 4 (one row).
    WGraphicUtils::DrawImageTiled(10, 20, 7, 5, &pixmap, tile, nullptr);
    struct Case
    {
        int x;
        int y;
        uint32_t expected;
    };
    // Taking (16, 21): it is 6 right of and 1 below the corner, so the tile column is 6 % 3 = 0
    // and the row 1 % 2 = 1, which is image pixel (1, 2) with red 60 and green 120. The three grey
    // points lie just past the right, bottom and left edges.
    const Case cases[] = {
        {10, 20, PackColour(60, 60, 0, 255)},  {12, 20, PackColour(180, 60, 0, 255)},
        {13, 20, PackColour(60, 60, 0, 255)},  {16, 21, PackColour(60, 120, 0, 255)},
        {16, 24, PackColour(60, 60, 0, 255)},  {17, 20, kGrey},
        {10, 25, kGrey},                       {9, 20, kGrey},
    };
    for (const Case& c : cases)
    {
        const uint32_t actual = mWindow.ReadPixel(c.x, c.y);
        EXPECT_TRUE(ColoursNearRgb(actual, c.expected, 0))
            << "(" << c.x << ", " << c.y << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(c.expected);
    }

    // A tile without area is refused instead of looping for ever.
    const int16_t empty[4] = {0, 0, 0, 2};
    WGraphicUtils::DrawImageTiled(0, 0, 10, 10, &pixmap, empty, nullptr);
    EXPECT_NE(ReadLog().find("DrawImageTiled: tile 0 x 2 has no area"), std::string::npos);
}

TEST_F(WGraphicUtilsGl, LoadImageTakesTheArchiveAndGivesEveryPixmapTheWrap)
{
    WFile::Init();
    WFile::ClearSearchDirs();
    SpaWriter writer;
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 4, 4, pixels);
    // A second frame lets the wrap check below see that the mode goes beyond the first pixmap.
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 4, 4, pixels);
    ASSERT_TRUE(writer.Save("button.spa"));

    // Any extension becomes ".spa"; both names share one cache entry.
    WImageSPA* image = WGraphicUtils::LoadImage("button.tga", WPixmap::kWrapClamp);
    ASSERT_NE(image, nullptr);
    // A cache hit still applies the wrap that was asked for, so the last caller decides for
    // everyone sharing the image: clamp from the first load is replaced by repeat.
    WImageSPA* again = WGraphicUtils::LoadImage("button.png", WPixmap::kWrapRepeat);
    EXPECT_EQ(again, image);
    EXPECT_EQ(WImageSPA::GetRefCount(image), 2);
    for (int frame = 0; frame < image->GetFrameCount(); ++frame)
    {
        EXPECT_EQ(image->GetFramePixmap(frame)->GetWrapS(), WPixmap::kWrapRepeat) << frame;
        EXPECT_EQ(image->GetFramePixmap(frame)->GetWrapT(), WPixmap::kWrapRepeat) << frame;
    }

    // The pointer is passed by reference and nulled. Only one of the two references goes, so image
    // can still be used on the next lines.
    WGraphicUtils::ReleaseImage(again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(WImageSPA::GetRefCount(image), 1);
    WGraphicUtils::ReleaseImage(image);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0);
    WGraphicUtils::ReleaseImage(image); // a null image is ignored

    EXPECT_EQ(WGraphicUtils::LoadImage("missing", WPixmap::kWrapClamp), nullptr);
    EXPECT_NE(ReadLog().find("image != NULL"), std::string::npos);
}
