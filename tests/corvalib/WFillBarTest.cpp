/*
 * Follows the 2D fill bar from its pane record to the screen. Configure() turns flags and colours
 * into a list of fills, SetValues() and SetFillValue() give them targets, Update() moves the shown
 * values over time, and Render() draws the result. The drawing tests sample single pixels in a
 * small window, while the others read the fills directly. ApproachValue(), the arithmetic of one
 * time step, is tested by itself with plain numbers.
 */
#include "corvalib/Interface/WFillBar.h"

#include "corvalib/Interface/WScreenLayout.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
const uint32_t kBlack = PackColour(0, 0, 0, 255);
const uint32_t kBlue = PackColour(0, 0, 255, 255);
const uint32_t kRed = PackColour(255, 0, 0, 255);
const uint32_t kGreen = PackColour(0, 255, 0, 255);
const uint32_t kGrey = PackColour(40, 40, 40, 255);

// A 100 x 10 bar at (10, 10) in a window whose logical pixels are window pixels: fill 0 blue
// (the maximum), fill 1 red (the value), fill 1's overflow green, background grey.
class WFillBarDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        // mPaneFlags stays 0, which gives two fills: colours 1 and 2 go to fills 0 and 1, colour 3
        // to the background and colour 4 to the overflow of fill 1.
        mRecord.mColour1 = kBlue;
        mRecord.mColour2 = kRed;
        mRecord.mColour3 = kGrey;
        mRecord.mColour4 = kGreen;
        mBar.Configure(mRecord);
        mBar.SetRect(10.0f, 10.0f, 100.0f, 10.0f);
    }

    // The colour along the bar at x pixels from its left edge, halfway down.
    uint32_t At(int x)
    {
        // Every call clears and draws again, so the sample shows the bar as it is now, after any
        // Update() in between.
        mWindow.Begin2D(kBlack);
        mBar.Render();
        return mWindow.ReadPixel(10 + x, 15);
    }

    void ExpectAlong(const std::vector<std::pair<int, uint32_t>>& samples)
    {
        // One drawing serves all the samples, so they describe the same state of the bar.
        mWindow.Begin2D(kBlack);
        mBar.Render();
        for (const auto& [x, colour] : samples)
        {
            const uint32_t actual = mWindow.ReadPixel(10 + x, 15);
            EXPECT_TRUE(ColoursNearRgb(actual, colour, 2)) << "at " << x << ": " << DescribeColour(actual);
        }
    }

    GlTestWindow mWindow{128, 32};
    PaneData mRecord{};
    WFillBar mBar;
    // This bar takes its time step from gDeltaTime, whereas WFillBar3D uses gFrameDeltaSeconds.
    ScopedGlobal<float> mDeltaTime{gDeltaTime};
};
} // namespace

TEST_F(WFillBarDrawTest, ValueAtZeroMiddleAndFull)
{
    struct Case
    {
        const char* name;
        int32_t value;
        bool flipped;
        std::vector<std::pair<int, uint32_t>> samples;
    };
    // The bar is 100 pixels long for a maximum of 100, so one unit is one pixel: a value of 40
    // covers pixels 0 to 39, or 60 to 99 when flipped.
    const Case cases[] = {
        {"zero: the maximum alone", 0, false, {{0, kBlue}, {50, kBlue}, {99, kBlue}}},
        {"middle", 40, false, {{0, kRed}, {39, kRed}, {40, kBlue}, {99, kBlue}}},
        {"full", 100, false, {{0, kRed}, {99, kRed}}},
        {"flipped middle covers the last pixels", 40, true, {{0, kBlue}, {59, kBlue}, {60, kRed}, {99, kRed}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Flipping is only offered as a toggle and the bar is shared by the cases, so the present
        // state has to be compared first.
        if (mBar.IsFlipped() != c.flipped)
            mBar.ToggleFlip();
        mBar.SetValues(100, c.value, false);
        ExpectAlong(c.samples);
    }
}

TEST_F(WFillBarDrawTest, TargetsBelowOneDrawOnlyTheBackground)
{
    mBar.SetValues(0, 0, false);
    // 0.9 is just under the limit of 1, so even a target above zero leaves the fill undrawn.
    mBar.SetFillValue(0, 0.9f, false);
    EXPECT_TRUE(ColoursNearRgb(At(1), kGrey, 2));
    EXPECT_TRUE(ColoursNearRgb(At(98), kGrey, 2));
}

TEST_F(WFillBarDrawTest, ExcessOverThePreviousFillIsDrawnInTheOverflowColour)
{
    mBar.SetFillValue(0, 50.0f, false);
    // The larger target sets the scale, so 100 pixels stand for 100 units, not for fill 0's 50.
    // Red covers the 50 units that both fills share, green the 50 beyond, and no blue remains.
    mBar.SetFillValue(1, 100.0f, false);
    ExpectAlong({{10, kRed}, {49, kRed}, {50, kGreen}, {99, kGreen}});
    // A pulsing piece is brightened or darkened by sin(phase) x 50 on each channel.
    mBar.SetFillPulse(1, true);
    gDeltaTime = 0.1f;  // phase 1.5 radians: +49
    mBar.Update();
    // sin(1.5) × 50 is about 49.9, cut to 49. Red and blue rise from 0 to 49, while green is
    // already at 255 and stays there.
    EXPECT_TRUE(ColoursNearRgb(At(80), PackColour(49, 255, 49, 255), 2)) << DescribeColour(At(80));
}

TEST_F(WFillBarDrawTest, VerticalBarGrowsDownFromTheTop)
{
    mBar.SetVertical(true);
    mBar.SetRect(10.0f, 0.0f, 10.0f, 30.0f);
    // 30 units over 30 pixels put the edge 10 pixels below the top, between the samples at 5 and
    // 20.
    mBar.SetValues(30, 10, false);
    mWindow.Begin2D(kBlack);
    mBar.Render();
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(15, 5), kRed, 2));
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(15, 20), kBlue, 2));
}

TEST(WFillBar, ConfigureReadsFlagsAndColours)
{
    PaneData record{};
    // The five colours differ only in the digit above the low byte, so an expected value tells
    // which record colour landed in a fill.
    record.mColour1 = 0x100 | 0xFF;
    record.mColour2 = 0x200 | 0xFF;
    record.mColour3 = 0x300 | 0xFF;
    record.mColour4 = 0x400 | 0xFF;
    record.mColour5 = 0x500 | 0xFF;
    struct Case
    {
        const char* name;
        uint32_t flags;
        int fills;
        uint32_t background;
        uint32_t colours[4];
        int blendMode;
    };
    // With 0x8 the third colour becomes fill 0 and the first two move up one place, and 0x8 wins
    // when 0x4 is set too. The background keeps colour 3 only in the plain two-fill and three-fill
    // cases; in the others it is 0.
    const Case cases[] = {
        {"two fills", 0, 2, 0x3FF, {0x1FF, 0x2FF}, 0},
        {"two fills blended", 0x1, 2, 0, {0x1FF, 0x2FF}, 1},
        {"two fills three-point", 0x2, 2, 0, {0x1FF, 0x2FF}, 2},
        {"three fills", 0x4, 3, 0x3FF, {0x1FF, 0x2FF, 0x4FF}, 0},
        {"four fills", 0x8 | 0x4, 4, 0, {0x3FF, 0x1FF, 0x2FF, 0x4FF}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.mPaneFlags = c.flags;
        WFillBar bar;
        bar.Configure(record);
        // A wrong count ends the test here, before the loop reads fills by index.
        ASSERT_EQ(bar.GetFillCount(), c.fills);
        EXPECT_EQ(bar.GetBackgroundColour(), c.background);
        for (int i = 0; i < c.fills; ++i)
            EXPECT_EQ(bar.GetFill(i)->mColour, c.colours[i]) << i;
        EXPECT_EQ(bar.GetFill(1)->mColourMode, c.blendMode);
    }
    record.mPaneFlags = 0x8;
    WFillBar four;
    four.Configure(record);
    // With four fills, colour 4 is taken by fill 3 itself, so its overflow comes from colour 5.
    EXPECT_EQ(four.GetFill(3)->mOverflowColour, 0x5FFu);
    // The bits combine freely. 0x200 and 0x400 withdraw the two allowances, and the same pair
    // makes the bar clamp in the next test.
    record.mPaneFlags = 0x100 | 0x10 | 0x200 | 0x400;
    WFillBar flagged;
    flagged.Configure(record);
    EXPECT_TRUE(flagged.IsVertical());
    EXPECT_TRUE(flagged.IsFlipped());
    EXPECT_FALSE(flagged.GetAllowAboveMaximum());
    EXPECT_FALSE(flagged.GetAllowNegative());
}

TEST(WFillBar, SetValuesClampsOnlyWhenTheBarSaysSo)
{
    PaneData record{};
    WFillBar free;
    free.Configure(record);
    free.SetValues(100, 140, true);
    EXPECT_EQ(free.GetFill(1)->mTarget, 140.0f);
    EXPECT_EQ(free.GetFill(1)->mShown, 0.0f);  // animated: not shown yet

    record.mPaneFlags = 0x200 | 0x400;
    WFillBar clamped;
    clamped.Configure(record);
    clamped.SetValues(100, 140, true);
    // The target itself is cut from 140 to 100, so an animated bar never heads for the excess.
    EXPECT_EQ(clamped.GetFill(1)->mTarget, 100.0f);
    clamped.SetValues(100, -5, false);
    EXPECT_EQ(clamped.GetFill(1)->mShown, 0.0f);
}

TEST(WFillBar, BadCountsAndIndexesChangeNothing)
{
    WFillBar bar;
    bar.SetValues(100, 50, false);
    bar.SetFillCount(1);
    bar.SetValues(10, 5, false);  // fewer than two fills: refused
    // Fill 0 held 100 before the count changed. It reads 0, not 10: the new count starts it afresh
    // and the refused call adds nothing.
    EXPECT_EQ(bar.GetFill(0)->mTarget, 0.0f);
    uint32_t colour = 0x12345678;
    bar.SetValueColours(&colour, &colour);
    EXPECT_NE(bar.GetFill(0)->mColour, colour);
    bar.SetFillCount(11);
    bar.SetFillCount(-1);
    EXPECT_EQ(bar.GetFillCount(), 1);
    // Index 1 is the first one past the count of 1, and it was valid before the bar shrank.
    for (const int index : {-1, 1, 10, 1000})
    {
        bar.SetFillValue(index, 5.0f, false);
        bar.SetFillColour(index, &colour);
        bar.SetFillPulse(index, true);
    }
    // 50 and not 5 shows that the refused writes did not reach fill 1. GetFill() still returns it
    // here, while WFillBar3D gives null past the count.
    EXPECT_EQ(bar.GetFill(1)->mTarget, 50.0f);  // left from before the count shrank
    EXPECT_NE(ReadLog().find("index >= 0 && index < mFillCount"), std::string::npos);
    EXPECT_NE(ReadLog().find("startFill >= 0"), std::string::npos);
}

TEST(WFillBar, ApproachValue)
{
    struct Case
    {
        const char* name;
        float shown, target, perPixel, seconds, expected;
    };
    // The rate is the larger of distance × perPixel × 3 and 20 × perPixel. For a distance of 100
    // that is 300 a second, or 30 in 0.1 seconds; for 5 it is 20 rather than 15, so 2. With
    // perPixel 0 both are 0 and nothing moves. The snap needs no time at all, as its 0 seconds
    // show.
    const Case cases[] = {
        {"within a pixel's worth snaps", 10.0f, 10.5f, 1.0f, 0.0f, 10.5f},
        {"large step moves by d x c x 3 a second", 0.0f, 100.0f, 1.0f, 0.1f, 30.0f},
        {"slow step is raised to 20 pixels a second", 0.0f, 5.0f, 1.0f, 0.1f, 2.0f},
        {"downward likewise", 5.0f, 0.0f, 1.0f, 0.1f, 3.0f},
        {"never passes the target", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f},
        {"no pixels' worth: never moves", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(WFillBar::ApproachValue(c.shown, c.target, c.perPixel, 3.0f, c.seconds), c.expected, 1e-4f);
    }
}

TEST(WFillBar, BarWithoutLengthDoesNotDivideByZero)
{
    GlTestWindow window(16, 16);
    ASSERT_TRUE(window.IsReady());
    WFillBar bar;
    bar.SetValues(100, 40, true);
    window.Begin2D(0x000000FF);
    bar.Render();  // width 0
    // No rectangle was set, so the length is 0 and the whole maximum of 100 counts as one pixel's
    // worth.
    EXPECT_EQ(bar.GetValuePerPixel(), 100.0f);
    bar.Update();
    // The distance of 40 lies within that 100, so the fill snaps to its target whatever the time
    // step is.
    EXPECT_EQ(bar.GetFill(1)->mShown, 40.0f);
}
