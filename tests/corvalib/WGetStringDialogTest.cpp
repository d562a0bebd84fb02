/*
 * Drives the text entry dialog in two ways: as a modal dialog fed with scripted keys, and loaded
 * directly with a recorder above it to catch its commands. The entered text is read through a
 * static function, so it can still be fetched once the dialog has closed.
 */
#include "corvalib/Interface/WGetStringDialog.h"

#include "corvalib/Interface/WEditText.h"
#include "platform/win32/Win32Keys.h"
#include "tests/corvalib/MessageTestSupport.h"
#include "tests/kit/CommandRecorder.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLayout = "gui/gscr_string.slb";

using WGetStringDialogTest = MessageTestBase;
} // namespace

TEST_F(WGetStringDialogTest, ReturnsTheTypedText)
{
    int32_t result = 0;
    float editY = 0.0f;
    float okY = 0.0f;
    // The steps are queued here and run in RunScript. DoModal returns only when later steps have
    // closed the dialog, so the positions are read before it. The locals are captured by reference
    // and must live until the script ends.
    mHarness.Do([&] {
        auto* dialog = new WGetStringDialog();
        mManager.ShowDialog(kLayout, dialog, kNoScreenID);
        // Without a prompt its line is taken out, and the controls below move up by 16: 56 becomes
        // 40 and 90 becomes 74.
        dialog->SetTexts("Name", nullptr);
        editY = dialog->GetEditField()->GetYf();
        okY = dynamic_cast<WGraphic2D*>(dialog->FindChildByID(WFourCC("okay")))->GetYf();
        result = mManager.DoModal();
    });
    mHarness.TypeText(u"Ann Lee");
    // The backspace removes the last e, the exclamation mark is added and the return key accepts,
    // which gives "Ann Le!".
    mHarness.TypeText(u"\b!\r");
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, WMenuScreen::kCmdAccept);
    EXPECT_STREQ(WGetStringDialog::GetResult(), "Ann Le!");
    EXPECT_FLOAT_EQ(editY, 56.0f - 16.0f) << "the missing prompt's line is closed";
    EXPECT_FLOAT_EQ(okY, 90.0f - 16.0f);
}

TEST_F(WGetStringDialogTest, CancelLeavesTheResultEmpty)
{
    int32_t result = 0;
    mHarness.Do([&] {
        auto* dialog = new WGetStringDialog();
        mManager.ShowDialog(kLayout, dialog, kNoScreenID);
        dialog->SetTexts("Name", "Who are you?");
        // Puts text into the field first, so the empty result shows that cancelling drops it.
        dialog->SetEditText("typed");
        result = mManager.DoModal();
    });
    mHarness.Wait(1);
    mHarness.PressKey(win32::VK_ESCAPE);
    mHarness.Wait(2);
    ASSERT_TRUE(mHarness.RunScript());
    EXPECT_EQ(result, WMenuScreen::kCmdCancel);
    EXPECT_STREQ(WGetStringDialog::GetResult(), "");
}

TEST_F(WGetStringDialogTest, TheEditFieldComesFromItsPaneAndLongTextIsCut)
{
    CommandRecorder super(true);
    auto* dialog = new WGetStringDialog();
    WMenuScreen::LoadScreen(kLayout, nullptr, dialog, false);
    dialog->SetSuperCommander(&super);
    WEditText* field = dialog->GetEditField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->GetTextBox().IsUnicode()) << "the dialog edits narrow text";
    EXPECT_EQ(field->GetCommand(), WMenuScreen::kCmdAccept);
    EXPECT_EQ(field->GetBackgroundColour(), 0xFFFFFFFFu);
    EXPECT_EQ(field->GetTextBox().GetFont(), WFontManager2d::GetInstance()->GetFont(kNormFont));
    EXPECT_EQ(gTargetCommander, static_cast<WCommander*>(field)) << "the first active control takes the focus";

    const std::string longText(300, 'q');
    // Lifts the field's own limit above 300, so the cut to 255 characters happens when the result
    // is stored and not during entry.
    field->SetMaxLength(400);
    dialog->SetEditText(longText.c_str());
    dialog->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_EQ(std::strlen(WGetStringDialog::GetResult()), 255u);
    EXPECT_EQ(super.mCommands, std::vector<int>{902});
    EXPECT_EQ(super.mParams, std::vector<int32_t>{900});

    delete dialog;
    auto* next = new WGetStringDialog();
    // The result outlives the deleted dialog, so a new one has to clear it or the old text would
    // show through.
    EXPECT_STREQ(WGetStringDialog::GetResult(), "") << "a new dialog empties the result";
    delete next;
}
