#include "corvalib/Debug/WMemoryDisplay.h"

#include "corvalib/Graphics/WFontManager2d.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

TEST(WMemoryDisplay, BarFillsItsShareOfTheInnerBoxInGreen)
{
    GlTestWindow window(128, 32);
    ASSERT_TRUE(window.IsReady());
    window.Begin2D(0xFFFFFFFF);
    // A font manager without fonts, whatever an earlier test left.
    delete WFontManager2d::GetInstance();
    WMemoryDisplay::HeapStatistics statistics;
    statistics.totalBytes = 100u << 20;
    statistics.usedBytes = 25u << 20;
    const float rect[4] = {0, 0, 102, 20};
    WMemoryDisplay::Draw(rect, statistics);
    // Inner box from 1 to 101: a quarter of its 100 pixels green, the rest and the edge black.
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(0, 10), 0x000000FF, 2));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(5, 10), 0x008000FF, 2)) << DescribeColour(window.ReadPixel(5, 10));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(25, 10), 0x008000FF, 2));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(27, 10), 0x000000FF, 2));
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(110, 10), 0xFFFFFFFF, 2));
    // Without the debug font the text is left out, reported.
    EXPECT_NE(ReadLog().find("theFont != NULL"), std::string::npos);

    // An empty heap draws no fill.
    WMemoryDisplay::Draw(rect, WMemoryDisplay::HeapStatistics{});
    EXPECT_TRUE(ColoursNearRgb(window.ReadPixel(5, 10), 0x000000FF, 2));
    // Asking for the font made the font manager: it goes again.
    delete WFontManager2d::GetInstance();
}
