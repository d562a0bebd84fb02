#include "corvalib/Interface/WBubbleBox.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Interface/WBubbleBar.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

namespace
{
// A 64 x 64 image (c = 16) whose nine cells each have their own red level: cell (col, row) is
// red 20 + 25 x (row x 3 + col).
uint32_t CellColour(int col, int row)
{
    return PackColour(20 + 25 * (row * 3 + col), 0, 0, 255);
}

void WriteCellImage(const char* path)
{
    std::vector<uint8_t> pixels(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>(20 + 25 * (std::min(y / 16, 2) * 3 + std::min(x / 16, 2)));
            p[3] = 255;
        }
    SpaWriter writer;
    writer.AddSingleImageFrame(2, 64, 64, pixels);
    ASSERT_TRUE(writer.Save(path));
}
} // namespace

// The 100 x 50 box of the edge cases: full top pieces at 16 .. 79, a 4-pixel piece at 80,
// corners at (0, 0), (84, 0), (0, 34), (84, 34), centre tiled between.
TEST(WBubbleBox, NineCellsLandWhereTheyBelong)
{
    GlTestWindow window(128, 64);
    ASSERT_TRUE(window.IsReady());
    WriteCellImage("bubble.spa");
    WBubbleBox box;
    box.SetImageByName("bubble");
    ASSERT_NE(box.GetImage(), nullptr);
    EXPECT_EQ(box.GetCornerSize(), 16.0f);
    box.SetRect(0.0f, 0.0f, 100.0f, 50.0f);
    window.Begin2D(PackColour(0, 0, 255, 255));
    box.Render();
    struct Sample
    {
        int x, y, col, row;
    };
    const Sample samples[] = {
        {0, 0, 0, 0},   {15, 15, 0, 0},  {16, 0, 1, 0},  {79, 15, 1, 0}, {80, 0, 1, 0},  {83, 15, 1, 0},
        {84, 0, 2, 0},  {99, 15, 2, 0},  {0, 20, 0, 1},  {99, 20, 2, 1}, {50, 25, 1, 1}, {0, 34, 0, 2},
        {84, 49, 2, 2}, {40, 49, 1, 2},  {82, 40, 1, 2},
    };
    for (const Sample& s : samples)
    {
        const uint32_t actual = window.ReadPixel(s.x, s.y);
        EXPECT_TRUE(ColoursNearRgb(actual, CellColour(s.col, s.row), 3))
            << "(" << s.x << ", " << s.y << "): " << DescribeColour(actual);
    }
    // Nothing outside the box.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(101, 10), PackColour(0, 0, 255, 255), 3));
}

TEST(WBubbleBox, BadFrameAndTinyImagesDrawSafely)
{
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.IsReady());
    WriteCellImage("bubble.spa");
    SpaWriter tiny;
    tiny.AddSingleImageFrame(2, 3, 3, std::vector<uint8_t>(3 * 3 * 4, 255));
    ASSERT_TRUE(tiny.Save("tiny.spa"));

    WBubbleBox box;
    box.SetImageByName("bubble");
    box.SetRect(0.0f, 0.0f, 40.0f, 40.0f);
    box.SetFrame(5);
    window.Begin2D(0x000000FF);
    box.Render();
    EXPECT_NE(ReadLog().find("Attempt to access none existsant frame."), std::string::npos);
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(1, 1), CellColour(0, 0), 3));

    // A 3-pixel frame has no cells (c = 0): nothing is drawn and the edge loops end.
    WBubbleBox small;
    small.SetImageByName("tiny");
    small.SetRect(0.0f, 0.0f, 40.0f, 40.0f);
    small.Render();
    // A box smaller than its corners draws no negative pieces.
    box.SetFrame(0);
    box.SetRect(0.0f, 0.0f, 20.0f, 20.0f);
    box.Render();

    WBubbleBar bar;
    bar.Render();  // without image: logged, nothing drawn
    EXPECT_NE(ReadLog().find("image"), std::string::npos);
}

TEST(WBubbleBar, CapsAndTiledMiddle)
{
    GlTestWindow window(128, 32);
    ASSERT_TRUE(window.IsReady());
    WriteCellImage("bubble.spa");
    WBubbleBar bar;
    bar.SetImageByName("bubble");
    bar.SetRect(0.0f, 0.0f, 100.0f, 16.0f);
    window.Begin2D(0x000000FF);
    bar.Render();
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(2, 8), CellColour(0, 0), 3));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(50, 8), CellColour(1, 0), 3));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(97, 8), CellColour(2, 0), 3));

    bar.SetInnerLength(40.0f, 1);  // keeps the right edge: 40 + 2 x 16 wide
    EXPECT_FLOAT_EQ(bar.GetWidthf(), 72.0f);
    EXPECT_FLOAT_EQ(bar.GetXf(), 28.0f);
    bar.SetInnerLength(8.0f, 0);   // about the centre
    EXPECT_FLOAT_EQ(bar.GetWidthf(), 40.0f);
    EXPECT_FLOAT_EQ(bar.GetXf(), 44.0f);
}
