/*
 * Checks how a slider turns values into thumb positions and fill colours, and how navigation
 * commands and mouse drags turn back into values. Most tests drive a bare slider directly and need
 * no display. The last one scripts real mouse and key input through a screen harness.
 */
#include "corvalib/Interface/WSlider.h"

#include "tests/kit/ScreenHarness.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "platform/win32/Win32Keys.h"

#include <gtest/gtest.h>

namespace
{
// Hands the command straight to the slider's event handler, with no window or input target needed.
void Nav(WSlider& slider, int command)
{
    WInputEventData data;
    data.mCode = command;
    slider.HandleInputEvent(kInputNavigation, data);
}
} // namespace

TEST(WSlider, ThumbPositionAndSteps)
{
    WSlider slider;
    auto* thumb = new WSprite();
    thumb->SetSize(20.0f, 20.0f);
    slider.SetThumb(thumb);
    slider.SetRect(0.0f, 0.0f, 220.0f, 20.0f);
    slider.SetRange(0, 100);
    slider.SetValue(50);
    // Centre at 10 + 0.5 x 200 = 110; the thumb's left edge at 100.
    EXPECT_FLOAT_EQ(thumb->GetXf(), 100.0f);

    struct Case
    {
        int minimum, maximum, start, command, expected;
    };
    // The expected step is 10 in a range of 100 but 1 in a range of 5, where a whole-number tenth
    // would be 0. Left at the minimum stays there, and the page commands jump to the ends.
    const Case cases[] = {
        {0, 100, 50, kNavLeft, 40},
        {0, 100, 50, kNavRight, 60},
        {0, 5, 2, kNavRight, 3},
        {0, 5, 0, kNavLeft, 0},
        {0, 100, 50, kNavPageUp, 0},
        {0, 100, 50, kNavPageDown, 100},
    };
    for (const Case& c : cases)
    {
        // The range goes first, so that the start value is set under its own case's limits.
        slider.SetRange(c.minimum, c.maximum);
        slider.SetValue(c.start);
        Nav(slider, c.command);
        EXPECT_EQ(slider.GetValue(), c.expected) << c.maximum << " " << c.command;
        // This holds even for the case where Left at 0 changes nothing.
        EXPECT_FLOAT_EQ(slider.GetHoldTime(), WSlider::kHoldSeconds);
    }
}

TEST(WSlider, EmptyRangeDoesNotDivide)
{
    WSlider slider;
    auto* thumb = new WSprite();
    thumb->SetSize(10.0f, 10.0f);
    slider.SetThumb(thumb);
    slider.SetRect(0.0f, 0.0f, 100.0f, 10.0f);
    slider.SetRange(7, 7);
    slider.SetValue(7);
    // The centre sits at the margin of 10, and half the thumb's width of 10 is taken off.
    EXPECT_FLOAT_EQ(thumb->GetXf(), 5.0f); // at the start of the track
    EXPECT_EQ(slider.GetFillColor(), 0x0000FFFFu);
    slider.SetValueFromPosition(60.0f);
    EXPECT_EQ(slider.GetValue(), 7);
    // A track no longer than its margins takes no position.
    slider.SetRect(0.0f, 0.0f, 20.0f, 10.0f);
    slider.SetRange(0, 10);
    slider.SetValue(3);
    slider.SetValueFromPosition(15.0f);
    EXPECT_EQ(slider.GetValue(), 3);
}

TEST(WSlider, FillColourRunsFromFirstToSecond)
{
    WSlider slider;
    slider.SetRect(0.0f, 0.0f, 100.0f, 10.0f);
    slider.SetRange(0, 2);
    slider.SetFillColors(0x000000FF, 0xFE0000FF);
    slider.SetValue(1);
    // Value 1 of 0..2 is halfway, so the top byte is half of 0xFE, 0x7F; the low byte is FF in
    // both colours.
    EXPECT_EQ(slider.GetFillColor(), 0x7F0000FFu);
}

TEST(WSliderScreen, DraggedAndStepped)
{
    ScreenHarness harness;
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    auto* slider = new WSlider(harness.GetRoot());
    auto* thumb = new WSprite();
    thumb->SetSize(20.0f, 20.0f);
    slider->SetThumb(thumb);
    slider->SetRect(100.0f, 100.0f, 220.0f, 20.0f);
    slider->SetRange(0, 100);
    // Press at 10% of the track, drag to 80%, release, drag further without a button.
    harness.MoveTo(100.0f + 30.0f, 110.0f);
    harness.Wait();
    harness.MouseDown();
    harness.Wait();
    harness.MoveTo(100.0f + 170.0f, 110.0f);
    harness.Wait();
    // Runs as a step of the script, between press and release; a plain check here would come
    // before the input is played.
    harness.Do([&] { EXPECT_TRUE(slider->IsDragging()); });
    harness.MouseUp();
    harness.Wait(2);
    // If the drag were still on, this would give trunc(190 / 200 x 101) = 95 instead of 80.
    harness.MoveTo(100.0f + 200.0f, 110.0f);
    harness.Wait(2);
    ASSERT_TRUE(harness.RunScript());
    // trunc((170 - 10) / 200 x 101) = 80
    EXPECT_EQ(slider->GetValue(), 80);
    EXPECT_FALSE(slider->IsDragging());

    // Keys go to the commander's current target, so the slider must be made the target before the
    // key press moves it one step of 10.
    harness.Do([&] { WCommander::SwitchTarget(slider); });
    harness.PressKey(win32::VK_RIGHT);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(2);
    EXPECT_EQ(slider->GetValue(), 90);
    // The target is static state, so it is reset before the harness goes out of scope.
    WCommander::SwitchTarget(nullptr);
}
