// The history window on its sample layout: the line commands and the slider move each other, the
// ends stop both, and a text without a font scrolls nowhere.
#include "source/gameiface/CHistoryDialog.h"

#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/CommandRecorder.h"
#include "tools/sampledata/DomainHudLayouts.h"
#include "tools/writers/WriterFiles.h"

class CHistoryDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so its failure has to be
        // asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        std::filesystem::create_directories("gui/HUD");
        ASSERT_TRUE(WriterSaveBytes(CHistoryDialog::kLayout, BuildHistoryLayout()));
    }
    void TearDown() override
    {
        delete mDialog;
        mDialog = nullptr;
        DialogTest::TearDown();
    }
    // Overwrites mDialog without deleting it: a test that loads twice must delete the first dialog
    // itself. The recorder becomes the super commander so that the commands the dialog passes up
    // can be read back.
    CHistoryDialog& Load()
    {
        mDialog = new CHistoryDialog(nullptr);
        WMenuScreen::LoadScreen(CHistoryDialog::kLayout, mHarness.GetRoot(), mDialog, false);
        mDialog->SetSuperCommander(&mRecorder);
        return *mDialog;
    }
    WSlider& Slider() const { return *dynamic_cast<WSlider*>(mDialog->FindChildByID('sldr')); }
    float Offset() const { return dynamic_cast<WScrollView*>(mDialog->FindChildByID('HisS'))->GetScrollOffsetY(); }

    CHistoryDialog* mDialog = nullptr;
    // Outlives the dialog that was given its address, since TearDown deletes the dialog before the
    // members go.
    CommandRecorder mRecorder;
};

TEST_F(CHistoryDialogTest, LineCommandsAndTheSliderMoveEachOtherAndStopAtTheEnds)
{
    CHistoryDialog& dialog = Load();
    for (const int32_t id : {'sldr', 'HisS', 'HisT'})
    {
        const auto* const graphic = dynamic_cast<const WGraphic2D*>(mDialog->FindChildByID(id));
        ASSERT_NE(graphic, nullptr) << id;
        EXPECT_GT(graphic->GetWidth(), 0) << id;
        EXPECT_GT(graphic->GetHeight(), 0) << id;
    }
    const int32_t height = dialog.GetLineHeight();
    ASSERT_GT(height, 0);
    const int32_t last = dialog.GetLastLine();
    ASSERT_GT(last, 3) << "the placeholder wraps over several lines";
    // The slider counts lines, not pixels, so its end is the index of the last line.
    EXPECT_EQ(Slider().GetMaximum(), last);

    struct Step
    {
        int command;        // 0: the slider is set to `value`
        int32_t value;
        int32_t line;       // the line shown afterwards
    };
    // Each step starts from the line the one before it left: 0, 1, 2, 3, 2, last, last, 0. Slider
    // and commands take turns, so if either fails to follow the other, the next step goes wrong.
    const Step steps[] = {
        {CHistoryDialog::kCmdLineUp, 0, 0},   // already at the top
        {CHistoryDialog::kCmdLineDown, 0, 1},
        {CHistoryDialog::kCmdLineDown, 0, 2},
        {0, 3, 3},
        {CHistoryDialog::kCmdLineUp, 0, 2},
        {0, last, last},
        {CHistoryDialog::kCmdLineDown, 0, last}, // already at the bottom
        {0, 0, 0},
    };
    for (const Step& step : steps)
    {
        if (step.command != 0)
            dialog.HandleCommand(step.command, nullptr);
        else
            Slider().SetValue(step.value);
        EXPECT_EQ(dialog.GetCurrentLine(), step.line) << step.command << " " << step.value;
        EXPECT_EQ(Slider().GetValue(), step.line);
        EXPECT_FLOAT_EQ(Offset(), -static_cast<float>(step.line * height));
    }

    // Lines outside the text are refused.
    dialog.ScrollToLine(last + 1);
    dialog.ScrollToLine(-1);
    EXPECT_EQ(dialog.GetCurrentLine(), 0);
}

TEST_F(CHistoryDialogTest, CloseReportsUpAndATextWithoutAFontDoesNotScroll)
{
    CHistoryDialog& dialog = Load();
    dialog.HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    // Calling back() on an empty list is undefined, hence the ASSERT.
    ASSERT_FALSE(mRecorder.mCommands.empty());
    // The cancel command reaches the super commander as a report.
    EXPECT_EQ(mRecorder.mCommands.back(), WMenuScreen::kCmdReport);
    // Load overwrites the member, so the first dialog goes now, before the fonts are emptied.
    delete std::exchange(mDialog, nullptr);

    // No fonts at all: the text has no line height, so there is nothing to scroll by.
    WFontManager2d::GetInstance()->FreeList();
    WFontManager2d::GetInstance()->Init(8);
    CHistoryDialog& bare = Load();
    EXPECT_EQ(bare.GetLineHeight(), 0);
    EXPECT_EQ(bare.GetLastLine(), 0);
    bare.HandleCommand(CHistoryDialog::kCmdLineDown, nullptr);
    EXPECT_EQ(bare.GetCurrentLine(), 0);
}
