// Drawing archive frames of several images: where each image lands for every way of drawing,
// read back from the window.

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/GlTestWindow.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0xFF0000FF;   // 0xRRGGBBAA, as SpaWriter takes it
constexpr uint32_t kBlue = 0x0000FFFF;

// Packed as the window reads pixels back.
constexpr uint32_t kReadRed = 0x0000FFFF;
constexpr uint32_t kReadBlue = 0xFF0000FF;

// Builds a square image of one colour, placed at (x, y) within its frame. The colour is split from
// its top byte down, so the pixel bytes come out as R, G, B, A: kBlue, 0x0000FFFF, becomes 0, 0,
// 255, 255.
SpaWriter::Image Solid(int16_t side, int16_t x, int16_t y, uint32_t colour)
{
    SpaWriter::Image image;
    image.width = side;
    image.height = side;
    image.x = x;
    image.y = y;
    for (int i = 0; i < side * side; ++i)
        image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
                                                 static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour)});
    return image;
}

class WImageSPADrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The window comes first because the archive is uploaded at the end of this method, which
        // needs its context.
        ASSERT_TRUE(mWindow.IsReady());
        gRenderState->GetColor(&mSavedColour);
        WFile::PushSearchDir("", false);
        // The search directory and the current path are global to WFile; TearDown undoes both so
        // that later tests find them unchanged.
        WFile::SetCurrentPath("", &mSavedPath);
        // Frame 0: a red 4 x 4 image at (0, 0) and a blue one at (8, 4). Frame 1: one red image
        // whose header offset (6, 6) a lone image does not use.
        SpaWriter writer;
        const int pair = writer.AddFrame(WPixmap::kPixelRGBA, 12, 8);
        writer.AddImage(pair, Solid(4, 0, 0, kRed));
        writer.AddImage(pair, Solid(4, 8, 4, kBlue));
        const int lone = writer.AddFrame(WPixmap::kPixelRGBA, 4, 4);
        writer.AddImage(lone, Solid(4, 6, 6, kRed));
        ASSERT_TRUE(writer.Save("pair.spa"));
        ASSERT_EQ(mArchive.Load("pair.spa", true, true), 0);
    }

    void TearDown() override
    {
        gRenderState->SetColor(mSavedColour);
        WFile::SetCurrentPath(mSavedPath.c_str());
        WFile::PopSearchDir();
    }

    // Every pixel of the square (x, y, side) is the colour, and the pixel before it is not.
    void ExpectSquare(int x, int y, int side, uint32_t colour, const char* what) const
    {
        // The four corners stand for the whole square: they show that it reaches its full side in
        // both directions.
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + side - 1, y}, std::pair{x, y + side - 1},
                                     std::pair{x + side - 1, y + side - 1}})
        {
            const uint32_t actual = mWindow.ReadPixel(px, py);
            EXPECT_TRUE(ColoursNearRgb(actual, colour, 8))
                << what << " at (" << px << ", " << py << "): " << DescribeColour(actual);
        }
        // This is the pixel diagonally before the top left corner, so x and y must be at least 1
        // for it to lie in the window.
        const uint32_t outside = mWindow.ReadPixel(x - 1, y - 1);
        EXPECT_FALSE(ColoursNearRgb(outside, colour, 8)) << what << ": starts before (" << x << ", " << y << ")";
    }

    // Declared before the archive and therefore destroyed after it, so the window still exists
    // while the archive goes away.
    GlTestWindow mWindow{64, 64};
    WImageSPA mArchive;
    uint32_t mSavedColour = 0;
    std::string mSavedPath;
};
} // namespace

TEST_F(WImageSPADrawTest, EachWayOfDrawingPlacesTheImagesOfAFrame)
{
    struct Square
    {
        int x, y, side;
        uint32_t colour;
    };
    struct Case
    {
        const char* name;
        std::function<void(WImageSPA&)> draw;
        std::vector<Square> squares;
    };
    // The blue image shows how offsets are treated. At scale 2 from (10, 10) its offset (8, 4)
    // becomes (16, 8), which gives (26, 18) with side 8. DrawFrameEx takes the 6 as a size in
    // pixels and leaves the offset alone, which gives (18, 14). For the lone image, using its
    // header offset would move the square away from (30, 30).
    const Case cases[] = {
        {"Draw at scale 2: sizes and offsets doubled",
         [](WImageSPA& a) { a.Draw(0, 10, 10, 2.0f, 2.0f); },
         {{10, 10, 8, kReadRed}, {26, 18, 8, kReadBlue}}},
        {"DrawFrame at scale 1", [](WImageSPA& a) { a.DrawFrame(0, 20, 30, 1.0f, 1.0f, false); },
         {{20, 30, 4, kReadRed}, {28, 34, 4, kReadBlue}}},
        {"DrawFrameEx: each image 6 x 6, offsets unscaled",
         [](WImageSPA& a) { a.DrawFrameEx(0, 10, 10, 6.0f, 6.0f, false, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f); },
         {{10, 10, 6, kReadRed}, {18, 14, 6, kReadBlue}}},
        {"DrawFrameRotated by 0 at scale 2", [](WImageSPA& a) { a.DrawFrameRotated(0, 10, 10, 2.0f, 2.0f, 0.0f, false); },
         {{10, 10, 8, kReadRed}, {26, 18, 8, kReadBlue}}},
        {"a lone image is drawn at the point itself", [](WImageSPA& a) { a.Draw(1, 30, 30, 2.0f, 2.0f); },
         {{30, 30, 8, kReadRed}}},
        {"DrawFrameEx of a lone image",
         [](WImageSPA& a) { a.DrawFrameEx(1, 30, 30, 5.0f, 5.0f, false, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f); },
         {{30, 30, 5, kReadRed}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a black window, so squares left by the case before cannot satisfy
        // this one.
        mWindow.Begin2D(kBlack);
        c.draw(mArchive);
        for (const Square& s : c.squares)
            ExpectSquare(s.x, s.y, s.side, s.colour, c.name);
    }
}

TEST_F(WImageSPADrawTest, ModulationTintsEveryImageOfTheFrameAndAFrameOutsideDrawsNothing)
{
    mWindow.Begin2D(kBlack);
    // Half intensity in each channel: 255 * 128 / 255 = 128, so full red and full blue both read
    // back as 0x80. The tint takes effect because DrawFrame gets true as its last argument.
    gRenderState->SetColor(0x808080FF);
    mArchive.DrawFrame(0, 10, 10, 1.0f, 1.0f, true);
    // (11, 11) lies inside the red image at (10, 10), and (19, 15) inside the blue one at (18,
    // 14).
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(11, 11), 0x000080FF, 8)) << DescribeColour(mWindow.ReadPixel(11, 11));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(19, 15), 0x800000FF, 8)) << DescribeColour(mWindow.ReadPixel(19, 15));

    mWindow.Begin2D(kBlack);
    // The archive holds frames 0 and 1, so 2 is the first index past the end and -1 the last one
    // before the start.
    mArchive.Draw(2, 10, 10, 1.0f, 1.0f);
    mArchive.DrawFrameEx(-1, 10, 10, 4.0f, 4.0f, false, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    // A step of 3 cannot miss a 4 x 4 image, since at least one sample falls on it in each
    // direction.
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3)
            ASSERT_TRUE(ColoursNearRgb(mWindow.ReadPixel(x, y), kBlack, 0)) << x << ", " << y;
}
