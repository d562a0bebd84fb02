/*
 * Drives a balance bar with total and balance figures and checks the result in two ways: by
 * reading back pixels after it has drawn, and by looking at the numbers held in its fills.
 * Configuring the bar from a pane record gives it four fills, so this has to come before any
 * values are set. The total shows at once, while the balance approaches its target over repeated
 * updates, so the pixel test runs many frames before sampling.
 */
#include "corvalib/Interface/WBalanceBar.h"

#include "corvalib/Interface/WScreenLayout.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
const uint32_t kBlack = PackColour(0, 0, 0, 255);
const uint32_t kBlue = PackColour(0, 0, 255, 255);
const uint32_t kRed = PackColour(255, 0, 0, 255);
const uint32_t kGreen = PackColour(0, 255, 0, 255);
const uint32_t kWhite = PackColour(255, 255, 255, 255);
} // namespace

// A 100-pixel bar at (10, 10): total blue (colour 40), fill 1 white (32), negative balance red
// (36), positive balance green (44).
TEST(WBalanceBar, DrawsTheTotalFromTheLeftAndTheBalanceFromTheCentre)
{
    GlTestWindow window(128, 32);
    ASSERT_TRUE(window.IsReady());
    PaneData record{};
    record.mColour1 = kWhite;
    record.mColour2 = kRed;
    record.mColour3 = kBlue;
    record.mColour4 = kGreen;
    WBalanceBar bar;
    EXPECT_EQ(bar.GetFillCount(), 0);
    bar.Configure(record);
    ASSERT_EQ(bar.GetFillCount(), 4);
    bar.SetRect(10.0f, 10.0f, 100.0f, 10.0f);

    // Sample positions count from the left edge of the bar. The balance uses half the width as its
    // full scale: -30 of 100 covers 0.3 x 50 = 15 pixels, so red runs from 35 to 49 and blue
    // resumes at 50.
    struct Case
    {
        const char* name;
        int32_t total, balance;
        bool flipped;
        std::vector<std::pair<int, uint32_t>> samples;
    };
    const Case cases[] = {
        {"zero balance", 100, 0, false, {{0, kBlue}, {50, kBlue}, {99, kBlue}}},
        {"negative: 15 % left of the centre", 100, -30, false, {{34, kBlue}, {35, kRed}, {49, kRed}, {50, kBlue}}},
        {"positive: right of the centre", 100, 50, false, {{49, kBlue}, {50, kGreen}, {74, kGreen}, {75, kBlue}}},
        {"full positive reaches the right edge", 100, 100, false, {{49, kBlue}, {99, kGreen}}},
        {"half total", 100, 0, false, {{0, kBlue}, {99, kBlue}}},
        {"flipped: the balance extends the other way", 100, 50, true, {{24, kBlue}, {25, kGreen}, {49, kGreen}, {50, kBlue}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One bar serves all cases, so the flip state carries over and is toggled only where it
        // differs.
        if (bar.IsFlipped() != c.flipped)
            bar.ToggleFlip();
        bar.SetValues(c.total, c.balance, false);
        // The balance animates: run until it arrives.
        for (int i = 0; i < 200; ++i)
        {
            window.Begin2D(kBlack);
            bar.Render();
            bar.Update();
        }
        // The loop ends with an update, so one more render is needed to show the final state.
        window.Begin2D(kBlack);
        bar.Render();
        for (const auto& [x, colour] : c.samples)
        {
            const uint32_t actual = window.ReadPixel(10 + x, 15);
            EXPECT_TRUE(ColoursNearRgb(actual, colour, 2)) << "at " << x << ": " << DescribeColour(actual);
        }
    }
}

TEST(WBalanceBar, SetValuesFeedsTheFillsByTheBalanceSign)
{
    PaneData record{};
    WBalanceBar bar;
    bar.SetValues(100, 10, false);  // no fills yet: refused, no crash
    bar.Configure(record);
    bar.SetValues(100, -30, false);
    EXPECT_EQ(bar.GetFill(0)->mTarget, 100.0f);
    EXPECT_EQ(bar.GetFill(0)->mShown, 100.0f);
    EXPECT_EQ(bar.GetFill(2)->mTarget, -30.0f);
    EXPECT_EQ(bar.GetFill(2)->mShown, 0.0f);  // animated
    EXPECT_EQ(bar.GetFill(3)->mTarget, 0.0f);
    bar.SetValues(100, 20, false);
    EXPECT_EQ(bar.GetFill(2)->mTarget, 0.0f);
    EXPECT_EQ(bar.GetFill(3)->mTarget, 20.0f);
    // Four fills make 0 to 3 the valid indexes, so 4 and -1 lie just outside either end.
    bar.SetFillValue(4, 1.0f, false);
    bar.SetFillValue(-1, 1.0f, false);
    EXPECT_NE(ReadLog().find("index >= 0 && index < mFillCount"), std::string::npos);
}
