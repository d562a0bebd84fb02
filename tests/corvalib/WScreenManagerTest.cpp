#include "corvalib/Interface/WScreenManager.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Interface/WButton.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Structure/WApplication.h"
#include "tests/corvalib/ScreenTestSupport.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int32_t kA = WFourCC("BTNA");
constexpr int32_t kB = WFourCC("BTNB");

// Runs a script once per frame instead of drawing and pumping a window.
class ScriptedApp : public WApplication
{
public:
    void Draw() override {}
    void ProcessEvents() override {}
    void Update() override
    {
        ++mFrames;
        if (mScript)
            mScript(mFrames);
        if (mFrames > 100)
            gAppDone = true; // a run that never ends fails instead of hanging
    }
    int mFrames = 0;
    std::function<void(int)> mScript;
};

struct ManagerFixture : ::testing::Test
{
    ManagerFixture() : mAppDone(gAppDone), mWindowApp(gWindowApp), mNextScreenID(gNextScreenID)
    {
        gNextScreenID = WScreenManager::kFirstAutoID;
        mManager.CreateBaseGroup();
        gWindowApp = &mApp;
        TestLayout two;
        two.mPanes = {{.mId = kA, .mCommand = 11}, {.mId = kB, .mX = 100, .mCommand = 22}};
        two.mMaps = {TestMap(kA), TestMap(kB)};
        mTwo = two.Save("two");
    }
    ~ManagerFixture() override
    {
        mManager.Shutdown(true);
    }
    WButton* Button(int32_t id)
    {
        WMenuScreen* screen = mManager.GetCurrentScreen();
        return screen != nullptr ? dynamic_cast<WButton*>(screen->FindChildByID(id)) : nullptr;
    }

    ScopedGlobal<bool> mAppDone;            // scripts end runs by setting it
    ScopedGlobal<WApplication*> mWindowApp; // the frame loop's application is mApp
    ScopedGlobal<int32_t> mNextScreenID;    // the tests read the automatic ids from the first
    ScriptedApp mApp;
    WScreenManager mManager;
    std::string mTwo;
};
} // namespace

TEST_F(ManagerFixture, AutomaticIdsCountDownAndDepthsAreFound)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    EXPECT_EQ(mManager.GetCurrentScreenID(), 2147483647);
    mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeOver, nullptr, nullptr, true, 0);
    EXPECT_EQ(mManager.GetCurrentScreenID(), 2147483646);
    EXPECT_EQ(mManager.FindScreenWithID(2147483646), -2);
    EXPECT_EQ(mManager.FindScreenWithID(2147483647), 0);
    EXPECT_EQ(mManager.FindScreenWithID(5), -1);
    EXPECT_EQ(mManager.ScreenAtDepth(0), a);
    EXPECT_EQ(mManager.ScreenAtDepth(1), nullptr);
    EXPECT_EQ(mManager.ScreenAtDepth(-1), nullptr);
    // Mode 1 keeps the screen below on display.
    EXPECT_GE(mManager.GetBaseGroup()->IndexOf(a), 0);
}

TEST_F(ManagerFixture, PopScreenRebuildsClearedScreenWithItsFocus)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    WCommander::SwitchTarget(Button(kB));
    mManager.PushScreen(mTwo.c_str(), nullptr);
    EXPECT_TRUE(a->IsCleared());
    EXPECT_EQ(a->FindChildByID(kB), nullptr);
    EXPECT_LT(mManager.GetBaseGroup()->IndexOf(a), 0);

    // The pushed screen's cancel reaches the manager, which pops.
    mManager.GetCurrentScreen()->HandleCommand(901, nullptr);
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_FALSE(a->IsCleared());
    EXPECT_GE(mManager.GetBaseGroup()->IndexOf(a), 0);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Button(kB)));
    EXPECT_EQ(mManager.GetStackTop(), -1);
}

// A dialog's control was the target when a box came up over it; the dialog is deleted while the
// box runs. Closing the box hands the target to what owned the control, not to freed memory.
TEST_F(ManagerFixture, ATargetDestroyedUnderADialogLeavesItsHeirTheTarget)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    auto* panel = new WCommander();
    panel->SetSuperCommander(a);
    auto* control = new WCommander();
    control->SetSuperCommander(panel);
    WCommander::SwitchTarget(control);
    mManager.ShowDialog(mTwo.c_str(), nullptr, WFourCC("DLG1"));
    delete control;
    delete panel;
    mManager.CloseScreensInList();
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(a));

    // Saved in the backup the same way.
    control = new WCommander();
    control->SetSuperCommander(a);
    WCommander::SwitchTarget(control);
    mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeOver, nullptr, nullptr, true, 0);
    mManager.BackupStack();
    delete control;
    mManager.RestoreStack();
    mManager.PopScreen();
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(a));
}

TEST_F(ManagerFixture, ModeTwoDialogClosedByModalCancel)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    WMenuScreen* dialog = mManager.ShowDialog(mTwo.c_str(), nullptr, WFourCC("DLG1"));
    EXPECT_TRUE(dialog->IsChainBlocked());
    EXPECT_GE(mManager.GetBaseGroup()->IndexOf(a), 0);
    ASSERT_EQ(WScreenManager::GetKillList().size(), 1u);
    // The blocked chain keeps a plain dialog's commands from the manager...
    dialog->HandleCommand(901, nullptr);
    EXPECT_EQ(mManager.GetCurrentScreen(), dialog);
    // ...a modal one reports its cancel, and the manager closes it.
    dialog->SetModal(true);
    dialog->HandleCommand(901, nullptr);
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_EQ(mManager.GetStackTop(), -1);
}

// A modal dialog whose layout is missing is closed at once as cancelled, not run without a way out.
TEST_F(ManagerFixture, AModalDialogWithoutItsLayoutEndsAsCancelled)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    EXPECT_EQ(mManager.ShowModal("no_such_layout.slb", nullptr, WFourCC("DLG1")), 901);
    EXPECT_EQ(mApp.mFrames, 0) << "no frame ran for it";
    EXPECT_FALSE(gAppDone);
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_EQ(mManager.FindScreenWithID(WFourCC("DLG1")), -1);
    EXPECT_TRUE(WScreenManager::GetKillList().empty());
    EXPECT_NE(ReadLog().find("Modal screen \"no_such_layout.slb\" not run"), std::string::npos);
}

TEST_F(ManagerFixture, CloseScreensInListClosesEveryDialog)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    mManager.ShowDialog(mTwo.c_str(), nullptr, WFourCC("DLG1"));
    mManager.ShowDialog(mTwo.c_str(), nullptr, WFourCC("DLG2"));
    mManager.CloseScreensInList();
    EXPECT_TRUE(WScreenManager::GetKillList().empty());
    EXPECT_EQ(mManager.GetCurrentScreen(), a);
    EXPECT_EQ(mManager.GetStackTop(), -1);
}

TEST_F(ManagerFixture, ModalRunReturnsClickedCommandWhileFramesRun)
{
    struct Case
    {
        const char* mName;
        int mAction; // 0 click B, 1 cancel, 2 another screen closes it, 3 the application ends
        int32_t mExpected;
    };
    const Case cases[] = {{"click", 0, 22}, {"cancel", 1, 901}, {"closed by someone else", 2, 0},
                          {"application ends", 3, 901}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
        WMenuScreen* dialog = mManager.ShowDialog(mTwo.c_str(), nullptr, WFourCC("DLG1"));
        dialog->SetReportAllCommands(true);
        mApp.mFrames = 0;
        bool dimmedDuringRun = false;
        mApp.mScript = [&](int frame) {
            WSolidRect* dimmer = mManager.GetDimmer();
            WGraphic2DGroup* base = mManager.GetBaseGroup();
            dimmedDuringRun = dimmer != nullptr && base->IndexOf(dimmer) == base->IndexOf(dialog) - 1 &&
                              base->IndexOf(a) < base->IndexOf(dimmer);
            if (frame < 3)
                return;
            if (c.mAction == 0)
                Button(kB)->Click();
            else if (c.mAction == 1)
                dialog->HandleCommand(901, nullptr);
            else if (c.mAction == 2)
                mManager.CloseScreenWithID(WFourCC("DLG1"));
            else
                gAppDone = true;
        };
        EXPECT_EQ(mManager.DoModal(), c.mExpected);
        EXPECT_EQ(mApp.mFrames, 3);
        EXPECT_TRUE(dimmedDuringRun);
        // Closing during the application's end leaves the dimmer to the shutdown.
        EXPECT_EQ(mManager.GetDimmer() == nullptr, c.mAction != 3);
        mApp.mScript = nullptr;
        gAppDone = false;
        mManager.CloseAllScreens();
    }
}

TEST_F(ManagerFixture, BackupAndRestoreTheStack)
{
    WMenuScreen* a = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    WMenuScreen* b = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeOver, nullptr, nullptr, true, 0);
    WCommander::SwitchTarget(Button(kB));
    mManager.BackupStack();
    EXPECT_TRUE(mManager.HasBackup());
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
    EXPECT_EQ(mManager.GetBaseGroup()->GetChildAt(0), nullptr);
    EXPECT_TRUE(b->IsCleared());

    mManager.RestoreStack();
    EXPECT_FALSE(mManager.HasBackup());
    EXPECT_EQ(mManager.GetCurrentScreen(), b);
    EXPECT_EQ(mManager.ScreenAtDepth(0), a);
    EXPECT_FALSE(b->IsCleared());
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(Button(kB)));
    EXPECT_EQ(mManager.GetBaseGroup()->IndexOf(a), 0);
    EXPECT_EQ(mManager.GetBaseGroup()->IndexOf(b), 1);

    mManager.BackupStack();
    mManager.DiscardBackup();
    EXPECT_FALSE(mManager.HasBackup());
    mManager.RestoreStack(); // nothing to restore
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);
}

// Buttons move between screens by their codes in the screen table: 905 pushes the next screen,
// 908 replaces the current one. The replacing button is deleted with its screen, so the code it
// points to is read first.
TEST_F(ManagerFixture, ButtonsShowAndReplaceScreensByTheirCodes)
{
    constexpr int32_t kC = WFourCC("BTNC");
    constexpr int32_t kTwoCode = 5;
    constexpr int32_t kThreeCode = 6;
    TestLayout three;
    three.mPanes = {{.mId = kC, .mCommand = 33}};
    three.mMaps = {TestMap(kC)};
    const std::string threeName = three.Save("three");
    ScreenTableWriter table;
    table.AddScreen(kTwoCode, mTwo);
    table.AddScreen(kThreeCode, threeName);
    ASSERT_TRUE(table.Save("screens.slb"));
    mManager.LoadScreenTable("screens");
    ASSERT_NE(mManager.GetScreenResourceName(kThreeCode), nullptr);
    EXPECT_EQ(std::string(mManager.GetScreenResourceName(kThreeCode)), threeName);

    WMenuScreen* first = mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
    Button(kA)->SetCommand(905);
    Button(kA)->SetCommandParam(kThreeCode);
    Button(kA)->Click();
    WMenuScreen* pushed = mManager.GetCurrentScreen();
    ASSERT_NE(pushed, first);
    EXPECT_NE(pushed->FindChildByID(kC), nullptr);
    EXPECT_EQ(mManager.ScreenAtDepth(0), first);
    EXPECT_TRUE(first->IsCleared());

    auto* button = dynamic_cast<WButton*>(pushed->FindChildByID(kC));
    ASSERT_NE(button, nullptr);
    button->SetCommand(908);
    button->SetCommandParam(kTwoCode);
    button->Click(); // deletes the button and its screen
    WMenuScreen* replaced = mManager.GetCurrentScreen();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->FindChildByID(kB), nullptr) << "the screen of code 5";
    EXPECT_EQ(mManager.GetStackTop(), 0) << "replacing pushes nothing";
    EXPECT_EQ(mManager.ScreenAtDepth(0), first);
    EXPECT_EQ(replaced->GetSuperCommander(), static_cast<WCommander*>(&mManager));

    // Back to the first screen, rebuilt.
    mManager.PopScreen();
    EXPECT_EQ(mManager.GetCurrentScreen(), first);
    EXPECT_FALSE(first->IsCleared());

    // A code the table lacks still shows a screen (an empty one) and says so.
    int32_t unknown = WFourCC("none");
    mManager.HandleCommand(905, &unknown);
    ASSERT_NE(mManager.GetCurrentScreen(), nullptr);
    EXPECT_NE(mManager.GetCurrentScreen(), first);
    EXPECT_EQ(mManager.GetCurrentScreen()->GetChildAt(0), nullptr);
    EXPECT_NE(ReadLog().find("Invalid Screen ID 'none'.  No Resource."), std::string::npos);
    // Without a parameter both commands are refused.
    EXPECT_EQ(mManager.HandleCommand(905, nullptr), 0);
    EXPECT_EQ(mManager.HandleCommand(908, nullptr), 0);
}

// A table that counts more entries than its file holds is refused whole.
TEST_F(ManagerFixture, ScreenTableWithEntriesOutsideItsFileIsRefused)
{
    ScreenTableWriter table;
    table.AddScreen(5, mTwo);
    std::vector<uint8_t> bytes = table.Build();
    ASSERT_GE(bytes.size(), 16u);
    const int32_t count = 1000; // the entry count at offset 8
    std::memcpy(&bytes[8], &count, sizeof(count));
    ASSERT_TRUE(WriteWholeFile("broken.slb", bytes));
    mManager.LoadScreenTable("broken");
    EXPECT_EQ(mManager.GetScreenResourceName(5), nullptr);
    EXPECT_NE(ReadLog().find("screen table 'broken' refused"), std::string::npos);
}

// With the debug outline switch on, showing a screen outlines the whole display tree in light
// random colours; off (the default), nothing gets a border.
TEST_F(ManagerFixture, DebugOutlineSwitchOutlinesTheTreeWhenAScreenIsShown)
{
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on);
        gDebugScreenOutlines = on;
        mManager.ShowScreen(mTwo.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
        gDebugScreenOutlines = false;
        WMenuScreen* screen = mManager.GetCurrentScreen();
        ASSERT_NE(screen, nullptr);
        for (WGraphic2D* graphic : {static_cast<WGraphic2D*>(mManager.GetBaseGroup()),
                                    static_cast<WGraphic2D*>(screen), static_cast<WGraphic2D*>(Button(kB))})
        {
            ASSERT_NE(graphic, nullptr);
            int mode = -1;
            uint32_t colour = 0;
            int width = -1;
            graphic->GetBorder(&mode, &colour, &width);
            EXPECT_EQ(mode, on ? WGraphic2D::kBorderOutline : 0);
            if (!on)
                continue;
            EXPECT_EQ(width, 1);
            EXPECT_EQ(colour & 0xFFu, 0xFFu) << "opaque";
            for (const int shift : {8, 16, 24})
                EXPECT_GE((colour >> shift) & 0xFFu, 128u) << "light";
        }
    }
}

#include "tests/kit/ScreenHarness.h"

// The whole path: a real window, the platform's input queue, frames run by the modal loop.
TEST(WScreenManagerWindow, ModalDialogReturnsTheCommandOfTheClickedButton)
{
    ScreenHarness harness(640, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    const ScopedGlobal<int32_t> nextScreenID(gNextScreenID);
    gNextScreenID = WScreenManager::kFirstAutoID;
    TestLayout two;
    two.mPanes = {{.mId = kA, .mCommand = 11}, {.mId = kB, .mX = 100, .mCommand = 22}};
    const std::string name = two.Save("two");
    {
        WScreenManager manager;
        manager.CreateBaseGroup();
        manager.ShowScreen(name.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
        WMenuScreen* dialog = manager.ShowDialog(name.c_str(), nullptr, WFourCC("DLG1"));
        dialog->SetReportAllCommands(true);
        harness.Wait(2);
        harness.ClickAt(120.0f, 10.0f); // the centre of button B
        // The script (several frames long) is played only by the frames the modal run draws.
        EXPECT_EQ(manager.DoModal(), 22);
        EXPECT_TRUE(harness.IsScriptDone());
        EXPECT_EQ(manager.GetCurrentScreenID(), 2147483647);
        manager.Shutdown(true);
    }
}

#include "tests/kit/CommandRecorder.h"

// While a modal dialog runs, a click on the screen below it lands on the dimmer and goes no
// further; once the dialog is gone the same click works again.
TEST(WScreenManagerWindow, ClicksBelowAModalDialogAreTakenByTheDimmer)
{
    ScreenHarness harness(640, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    const ScopedGlobal<int32_t> nextScreenID(gNextScreenID);
    TestLayout below;
    below.mPanes = {{.mId = kA, .mX = 0, .mY = 0, .mWidth = 80, .mHeight = 40, .mCommand = 11}};
    const std::string belowName = below.Save("below");
    TestLayout dialogLayout;
    dialogLayout.mPanes = {{.mId = kB, .mX = 300, .mY = 300, .mWidth = 80, .mHeight = 40, .mCommand = 22}};
    const std::string dialogName = dialogLayout.Save("dialog");
    CommandRecorder application;
    {
        WScreenManager manager;
        manager.SetSuperCommander(&application);
        manager.CreateBaseGroup();
        manager.ShowScreen(belowName.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
        WMenuScreen* dialog = manager.ShowDialog(dialogName.c_str(), nullptr, WFourCC("DLG1"));
        dialog->SetReportAllCommands(true);
        harness.Wait(2);
        harness.ClickAt(40.0f, 20.0f);   // button A, under the dimmer
        harness.Wait(2);
        harness.ClickAt(340.0f, 320.0f); // the dialog's button
        EXPECT_EQ(manager.DoModal(), 22);
        EXPECT_TRUE(harness.IsScriptDone());
        EXPECT_TRUE(application.mCommands.empty()) << "button A was pressed through the dimmer";
        EXPECT_EQ(manager.GetDimmer(), nullptr);

        harness.ClickAt(40.0f, 20.0f);
        harness.Wait(2);
        ASSERT_TRUE(harness.RunScript());
        EXPECT_EQ(application.mCommands, std::vector<int>{11});
        manager.Shutdown(true);
    }
    WCommander::SwitchTarget(nullptr);
}

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"

// A two-button layout drawn in a real window lands where the layout puts it, also when the
// window is twice the logical size (scale factor 1, reference height 480).
TEST(WScreenManagerWindow, ButtonsDrawWhereTheLayoutPutsThemAtBothSizes)
{
    struct Size
    {
        int width;
        int height;
        float scaleFactor;
    };
    const uint32_t kRed = PackColour(255, 0, 0, 255);
    const uint32_t kBlue = PackColour(0, 0, 255, 255);
    const uint32_t kBlack = PackColour(0, 0, 0, 255);
    for (const Size size : {Size{640, 480, -1.0f}, Size{1280, 960, 1.0f}})
    {
        SCOPED_TRACE(size.width);
        ScreenHarness harness(size.width, size.height, size.scaleFactor, 480);
        if (!harness.IsReady())
            GTEST_SKIP() << "no display";
        TestLayout two;
        two.mPanes = {{.mId = kA, .mX = 100, .mY = 100, .mWidth = 80, .mHeight = 40, .mColour3 = kRed},
                      {.mId = kB, .mX = 300, .mY = 200, .mWidth = 80, .mHeight = 40, .mColour3 = kBlue}};
        const std::string name = two.Save("drawn");
        WScreenManager manager;
        manager.CreateBaseGroup();
        manager.ShowScreen(name.c_str(), WScreenManager::kModeReplace, nullptr, nullptr, false, 0);
        // No highlight pulse on the focused button: the screen keeps the focus.
        WCommander::SwitchTarget(manager.GetCurrentScreen());
        // Nor a hover look: the pointer, wherever an earlier test left it, goes off both buttons.
        harness.MoveTo(20.0f, 20.0f);
        harness.RunScript();
        harness.RunFrames(2);

        gRenderState->SetClearColor(kBlack);
        gRenderer->BeginFrame();
        WGraphic::RenderRoot();
        // Logical points inside (away from any text) and just outside each button.
        struct Sample
        {
            float x;
            float y;
            uint32_t colour;
        };
        const Sample samples[] = {{104.0f, 104.0f, kRed},  {176.0f, 136.0f, kRed},  {140.0f, 120.0f, kRed},
                                  {304.0f, 204.0f, kBlue}, {376.0f, 236.0f, kBlue}, {340.0f, 220.0f, kBlue},
                                  {96.0f, 120.0f, kBlack}, {140.0f, 144.0f, kBlack}, {384.0f, 220.0f, kBlack},
                                  {340.0f, 196.0f, kBlack}};
        for (const Sample& sample : samples)
        {
            int x = 0;
            int y = 0;
            harness.LogicalToPixel(sample.x, sample.y, &x, &y);
            const uint32_t actual = harness.GetWindow().ReadPixel(x, y);
            EXPECT_TRUE(ColoursNearRgb(actual, sample.colour, 8))
                << "at pixel " << x << "," << y << ": " << DescribeColour(actual);
        }
        gRenderer->EndFrame();
        WCommander::SwitchTarget(nullptr);
        manager.Shutdown(true);
    }
}

#include "tools/writers/SpaWriter.h"

// A layout that names a close image gets a button of that image's size in the screen's top
// right corner; clicking it cancels the modal dialog. (The button used to be 0 x 0 at x = 640.)
TEST(WScreenManagerWindow, CloseButtonIsDrawnTopRightAndItsClickCancelsTheDialog)
{
    ScreenHarness harness(640, 480);
    if (!harness.IsReady())
        GTEST_SKIP() << "no display";
    const uint32_t kGreen = PackColour(0, 255, 0, 255);
    const uint32_t kBlack = PackColour(0, 0, 0, 255);
    std::vector<uint8_t> green;
    for (int i = 0; i < 32 * 24; ++i)
        green.insert(green.end(), {0, 255, 0, 255});
    SpaWriter image;
    image.AddSingleImageFrame(2, 32, 24, green);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(image.Save("gui/close.spa"));
    TestLayout layout;
    layout.mPanes = {{.mId = kA, .mX = 100, .mY = 100, .mCommand = 11}};
    layout.mCloseImage = "gui/close.spa";
    const std::string name = layout.Save("closable");

    WScreenManager manager;
    manager.CreateBaseGroup();
    WMenuScreen* dialog = manager.ShowDialog(name.c_str(), nullptr, WFourCC("DLG1"));
    auto* button = dynamic_cast<WGraphic2D*>(dialog->FindChildByID(WFourCC("CLOS")));
    ASSERT_NE(button, nullptr);
    float rect[4] = {};
    button->GetRect(rect);
    EXPECT_EQ(rect[0], 640.0f - 32.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 32.0f);
    EXPECT_EQ(rect[3], 24.0f);

    WCommander::SwitchTarget(dialog);
    harness.RunFrames(2);
    gRenderState->SetClearColor(kBlack);
    gRenderer->BeginFrame();
    WGraphic::RenderRoot();
    for (const auto& [x, y, colour] : {std::tuple{624.0f, 12.0f, kGreen}, std::tuple{600.0f, 12.0f, kBlack},
                                       std::tuple{624.0f, 28.0f, kBlack}})
    {
        int px = 0;
        int py = 0;
        harness.LogicalToPixel(x, y, &px, &py);
        const uint32_t actual = harness.GetWindow().ReadPixel(px, py);
        EXPECT_TRUE(ColoursNearRgb(actual, colour, 8)) << "at " << x << "," << y << ": " << DescribeColour(actual);
    }
    gRenderer->EndFrame();

    harness.ClickAt(624.0f, 12.0f);
    EXPECT_EQ(manager.DoModal(), 901);
    EXPECT_TRUE(harness.IsScriptDone());
    EXPECT_EQ(manager.GetCurrentScreen(), nullptr);
    WCommander::SwitchTarget(nullptr);
    manager.Shutdown(true);
}
