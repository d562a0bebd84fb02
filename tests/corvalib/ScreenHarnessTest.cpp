// The screen harness drives controls through the program's own input path.
#include "tests/kit/ScreenHarness.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WWindowLayer.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/CommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ScreenHarnessTest : ::testing::Test
{
    void SetUp() override
    {
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        for (int i = 0; i < 2; ++i)
        {
            buttons[i] = new WButton(harness.GetRoot());
            buttons[i]->SetRect(100.0f + 200.0f * i, 100.0f, 80.0f, 40.0f);
            buttons[i]->SetID(kIds[i]);
            buttons[i]->SetCommand(kCommands[i]);
            buttons[i]->SetSuperCommander(&screen);
        }
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    static constexpr int32_t kIds[2] = {0x62746E31, 0x62746E32};
    static constexpr int kCommands[2] = {11, 22};
    ScreenHarness harness;
    CommandRecorder screen;
    WButton* buttons[2] = {};
};
} // namespace

TEST_F(ScreenHarnessTest, ClicksReachTheButtonUnderThePointer)
{
    harness.ClickById(kIds[1]);
    harness.ClickAt(50.0f, 50.0f);  // nothing there
    harness.ClickById(kIds[0]);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(screen.mCommands, (std::vector<int>{22, 11}));
}

TEST_F(ScreenHarnessTest, RightClickDoesNotClick)
{
    harness.MoveTo(140.0f, 120.0f);
    harness.Wait(1);
    harness.MouseDown(2);
    harness.MouseUp(2);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_TRUE(screen.mCommands.empty());
}

TEST_F(ScreenHarnessTest, ReturnKeyClicksTheFocusedButton)
{
    WCommander::SwitchTarget(buttons[0]);
    harness.PressKey(win32::VK_RETURN);
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(screen.mCommands, (std::vector<int>{11}));
}

TEST_F(ScreenHarnessTest, NestedFramesPlayTheRestOfTheScript)
{
    // A step that runs its own frame loop, as a modal dialog does, until a button is clicked.
    bool nestedDone = false;
    harness.Do([&] {
        for (int i = 0; i < 300 && screen.mCommands.empty(); ++i)
            RunFrame();
        nestedDone = true;
    });
    harness.ClickById(kIds[1]);
    harness.RunFrames(1);  // plays the nested step, which plays the click
    EXPECT_TRUE(nestedDone);
    EXPECT_EQ(screen.mCommands, (std::vector<int>{22}));
    EXPECT_TRUE(harness.IsScriptDone());
    EXPECT_GT(harness.GetFrameCount(), 4);  // the nested frames count too
}

// Scaled interface: a 1280 x 960 window shows a 640 x 480 logical space, so the cursor read must
// turn window pixels into logical units for a click to land on its button.
TEST(ScreenHarnessScaled, ClickAtLogicalCentreHitsButtonInScaledWindow)
{
    ScreenHarness harness(1280, 960, 1.0f, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    int logicalWidth = 0;
    int logicalHeight = 0;
    gRenderState->GetSize(&logicalWidth, &logicalHeight);
    ASSERT_EQ(logicalWidth, 640);
    ASSERT_EQ(logicalHeight, 480);

    CommandRecorder screen;
    auto* button = new WButton(harness.GetRoot());
    button->SetRect(300.0f, 200.0f, 80.0f, 40.0f);
    button->SetCommand(33);
    button->SetSuperCommander(&screen);

    harness.ClickAt(390.0f, 220.0f);  // just right of it: no click
    harness.ClickAt(340.0f, 220.0f);  // the centre, window pixel (680, 440)
    ASSERT_TRUE(harness.RunScript());
    harness.RunFrames(1);
    EXPECT_EQ(screen.mCommands, (std::vector<int>{33}));
    EXPECT_EQ(gInputHandler->GetMouseX(), 340);
    WCommander::SwitchTarget(nullptr);
}
