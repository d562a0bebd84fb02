// The dialog stand-in on its null backend: control state, queued updates from other threads,
// timers and the modal loop.

#include "platform/mfc/CDialog.h"
#include "platform/mfc/WDialogBackendNull.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr WDialogControl kControls[] = {
    {10, WControlKind::Static, "status", 0, 0, 10, 10},
    {11, WControlKind::ListBox, "", 0, 0, 10, 10},
    {12, WControlKind::ProgressBar, "", 0, 0, 10, 10},
    {13, WControlKind::CheckBox, "check", 0, 0, 10, 10},
    {14, WControlKind::PushButton, "push", 0, 0, 10, 10, WTextAlign::Left, true, true},
};
constexpr WDialogTemplate kTemplate = {"title", 100, 100, kControls};

class CountingDialog : public CDialog
{
public:
    CountingDialog() : CDialog(kTemplate, nullptr) {}
    void OnTimer(uint32_t timerId) override
    {
        ++mTicks;
        if (mTicks == 3)
        {
            EndDialog(static_cast<intptr_t>(timerId) + 40);
        }
    }
    void OnCommand(int32_t controlId) override { mCommands.push_back(controlId); }
    void OnDestroy() override { ++mDestroyed; }
    int mTicks = 0;
    int mDestroyed = 0;
    std::vector<int32_t> mCommands;
};
} // namespace

TEST(CDialogTest, ControlStateFromTheTemplateAndItsChanges)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    EXPECT_EQ(dialog.GetItemText(10), "status");
    EXPECT_FALSE(dialog.IsItemVisible(14));
    EXPECT_FALSE(dialog.IsItemEnabled(14));

    dialog.ListAppendToLast(11, "first"); // an empty list gets a line
    dialog.ListAppendToLast(11, " more");
    dialog.ListAddLine(11, "second");
    EXPECT_EQ(dialog.ListLines(11), (std::vector<std::string>{"first more", "second"}));

    dialog.SetItemText(99, "unknown"); // ignored
    EXPECT_EQ(dialog.GetItemText(99), "");

    dialog.Click(14); // disabled: nothing
    dialog.Click(13);
    EXPECT_TRUE(dialog.GetCheck(13));
    EXPECT_EQ(dialog.mCommands, std::vector<int32_t>{13});
    dialog.DestroyWindow();
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.mDestroyed, 1);
}

TEST(CDialogTest, UpdatesFromOtherThreadsArriveInOrderOnTheDialogsThread)
{
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    constexpr int kLines = 2000;
    std::thread worker([&dialog] {
        for (int i = 0; i < kLines; ++i)
        {
            dialog.ListAddLine(11, std::to_string(i));
            dialog.ListAppendToLast(11, "+");
            dialog.ProgressSetPos(12, i);
        }
    });
    // Nothing changes until the dialog's thread runs the queue.
    worker.join();
    EXPECT_TRUE(dialog.ListLines(11).empty());
    dialog.RunPosted();
    const std::vector<std::string> lines = dialog.ListLines(11);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
    {
        ASSERT_EQ(lines[static_cast<size_t>(i)], std::to_string(i) + "+");
    }
    EXPECT_EQ(dialog.ProgressPos(12), kLines - 1);
    dialog.DestroyWindow();
}

TEST(CDialogTest, ModalLoopWithoutWindowRunsTimersUntilEndDialog)
{
    CountingDialog dialog;
    dialog.SetTimer(2, 0); // raised to the 10 ms minimum
    EXPECT_EQ(dialog.Timers().at(2), 10U);
    // No display in this process is needed: the null backend takes over when GTK cannot open one,
    // and on a display the GTK loop ends the same way.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_EQ(dialog.mTicks, 3);
    EXPECT_EQ(dialog.mDestroyed, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(CDialogTest, HeadlessMessageBoxDoesNotBlock)
{
    WDialogBackendNull::ForgetMessageBoxes();
    CountingDialog dialog;
    ASSERT_TRUE(dialog.CreateHeadless());
    EXPECT_EQ(dialog.MessageBox("Some text", "Caption"), IDOK);
    EXPECT_EQ(WDialogBackendNull::MessageBoxes(), std::vector<std::string>{"Caption: Some text"});
    dialog.DestroyWindow();
    WDialogBackendNull::ForgetMessageBoxes();
}
