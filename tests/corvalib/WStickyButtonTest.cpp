#include "corvalib/Interface/WStickyButton.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "tests/kit/CommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct WStickyButtonTest : ::testing::Test
{
    void SetUp() override
    {
        root.SetRect(0, 0, 640, 480);
        sticky = new WStickyButton(&root);
        sticky->SetRect(100, 100, 40, 60);  // dividing line at y = 130
        sticky->SetCommand(5);
        sticky->SetSuperCommander(&screen);
        WCommander::SwitchTarget(sticky);
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    CommandRecorder screen;
    WGraphic2DGroup root;
    WStickyButton* sticky = nullptr;
};
} // namespace

TEST_F(WStickyButtonTest, HeldPointerFlipsOncePerCrossing)
{
    struct Step
    {
        float y;
        bool held;
        int value;
        int commands;
    };
    const Step steps[] = {
        {150, true, 0, 0},   // held below: side stored
        {150, true, 0, 0},   // stays: nothing
        {130, true, 1, 1},   // on the line counts as above: flips on
        {120, true, 1, 1},   // new side stored
        {140, true, 0, 2},   // back below: flips off
        {140, false, 0, 2},  // released
        {120, true, 0, 2},   // pressed again above: stored, no flip
    };
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        sticky->Track(0, step.y, step.held);
        EXPECT_EQ(sticky->GetValue(), step.value);
        EXPECT_EQ(sticky->IsSelected(), step.value == 1);
        EXPECT_EQ(static_cast<int>(screen.mCommands.size()), step.commands);
    }
}

TEST_F(WStickyButtonTest, SwitchOffsetMovesTheLineAndFocusIsNeeded)
{
    sticky->SetSwitchOffset(20);  // line at y = 150
    sticky->Track(1, 155, true);
    sticky->Track(1, 145, true);
    EXPECT_EQ(sticky->GetValue(), 1);

    WCommander::SwitchTarget(nullptr);
    sticky->Track(1, 155, true);
    sticky->Track(1, 170, true);
    EXPECT_EQ(sticky->GetValue(), 1);
}

TEST_F(WStickyButtonTest, NeverClicked)
{
    EXPECT_TRUE(sticky->OnMouseDown(0, 1, 1));
    EXPECT_TRUE(sticky->OnMouseUp(0, 1, 1));
    sticky->FlashClick();
    EXPECT_TRUE(screen.mCommands.empty());
}

#include "tests/kit/ScreenHarness.h"

// Through the program's input path: a held mouse dragged across the button's middle switches it,
// in logical units also when the window is larger than the interface.
TEST(WStickyButtonWindow, DraggingTheMouseAcrossTheMiddleSwitchesIt)
{
    struct Size
    {
        int width;
        int height;
        float scaleFactor;
    };
    for (const Size size : {Size{640, 480, -1.0f}, Size{1280, 960, 1.0f}})
    {
        SCOPED_TRACE(size.width);
        CommandRecorder screen;
        ScreenHarness harness(size.width, size.height, size.scaleFactor, 480);
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        auto* sticky = new WStickyButton(harness.GetRoot());
        sticky->SetRect(100, 100, 40, 60); // dividing line at y = 130
        sticky->SetCommand(5);
        sticky->SetSuperCommander(&screen);
        WCommander::SwitchTarget(sticky);

        struct Step
        {
            float y;
            int value;
            size_t commands;
        };
        const Step steps[] = {{150, 0, 0}, {125, 1, 1}, {110, 1, 1}, {145, 0, 2}, {158, 0, 2}};
        harness.MoveTo(120, 150);
        harness.Wait(1);
        harness.HoldButton();
        for (const Step& step : steps)
        {
            harness.MoveTo(120, step.y);
            harness.Wait(2);
            ASSERT_TRUE(harness.RunScript());
            EXPECT_EQ(sticky->GetValue(), step.value) << "at y " << step.y;
            EXPECT_EQ(screen.mCommands.size(), step.commands) << "at y " << step.y;
        }
        // Released, moving back above does nothing.
        harness.ReleaseButton();
        harness.MoveTo(120, 105);
        harness.Wait(2);
        ASSERT_TRUE(harness.RunScript());
        EXPECT_EQ(sticky->GetValue(), 0);
        EXPECT_EQ(screen.mCommands.size(), 2u);
        WCommander::SwitchTarget(nullptr);
        delete sticky;
    }
}
