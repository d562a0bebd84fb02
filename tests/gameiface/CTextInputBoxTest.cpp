/*
 * Runs the text input box through scripted typing, clicks and keys, and compares the text it
 * returns with what was entered. Each test writes the box's layout to disk first, then goes
 * through Ask, which queues the opening and the answer and plays both with RunScript. Results also
 * land in the shared buffer gTextInputResult, so some tests look at what one call leaves for the
 * next. The last test takes away the screen manager and then the widgets to check the log.
 */
#include "source/gameiface/CTextInputBox.h"

#include "corvalib/Interface/WEditText.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <string>

namespace
{
constexpr int kVirtualKeyReturn = 13;

class CTextInputBoxTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories("gui/HUD");
        // A failed save is a fatal failure in SetUp, which keeps the test body from running
        // without its layout.
        ASSERT_TRUE(WriterSaveBytes(CTextInputBox::kLayout, BuildTextInputBoxLayout()));
    }

    // Opens the box from a scripted step, plays `answer` once it is up, and returns the result.
    std::u16string Ask(int32_t maxLength, const std::function<void()>& answer, int32_t caseMode = 0,
                       const char16_t* initial = nullptr)
    {
        // A marker no test types, so a box that never ran is not mistaken for one that returned an
        // empty text.
        std::u16string result = u"<not run>";
        mHarness.Do([&] {
            result = ShowTextInputBox(u"Guild", u"Name your guild", maxLength, initial, caseMode);
        });
        mHarness.Wait(2);
        // Plays while ShowTextInputBox is still waiting in the step above. Anything read from the
        // box's widgets must be read in here, because the box is gone once the script ends.
        mHarness.Do([&] {
            mShown = mManager.GetCurrentScreen();
            answer();
        });
        EXPECT_TRUE(mHarness.RunScript());
        return result;
    }

    WMenuScreen* mShown = nullptr;
};

TEST_F(CTextInputBoxTest, OkReturnsTheTypedTextAndShowsTitleAndPrompt)
{
    std::string title;
    std::string prompt;
    const std::u16string result = Ask(31, [&] {
        // Copied into locals while the box is up; the checks after the run could no longer reach
        // these widgets.
        title = CurrentText(WFourCC("ttex"));
        prompt = CurrentText(WFourCC("prom"));
        mHarness.TypeText(u"Iron Hand");
        mHarness.ClickById(WFourCC("okbt"));
    });
    EXPECT_EQ(result, u"Iron Hand");
    EXPECT_EQ(title, "Guild");
    EXPECT_EQ(prompt, "Name your guild");
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr) << "the box is removed after its run";
}

TEST_F(CTextInputBoxTest, CancelAndAnEmptyOkBothGiveAnEmptyText)
{
    // The typed "gone" must not come back after Cancel. A caller therefore cannot tell a cancelled
    // box from an empty one that was accepted.
    EXPECT_EQ(Ask(31, [&] {
                  mHarness.TypeText(u"gone");
                  mHarness.ClickById(WFourCC("cnbt"));
              }),
              u"");
    EXPECT_EQ(Ask(31, [&] { mHarness.ClickById(WFourCC("okbt")); }), u"");
}

TEST_F(CTextInputBoxTest, TypingStopsAtTheMaximumLength)
{
    // Enter in the field accepts as OK does.
    const std::u16string result = Ask(19, [&] {
        // Twenty-six letters against a limit of 19: 'a' to 's' are kept and the last seven are
        // dropped.
        mHarness.TypeText(u"abcdefghijklmnopqrstuvwxyz");
        mHarness.PressKey(kVirtualKeyReturn);
    });
    EXPECT_EQ(result, u"abcdefghijklmnopqrs");

    // The longest any caller asks for fits the result whole.
    const std::u16string longest(300, u'x');
    // The 300 characters go in as 15 pieces of 20. The limit of 255 falls inside the thirteenth
    // piece, so the cut must also work in the middle of a piece.
    const std::u16string full = Ask(255, [&] {
        // In pieces: the window's event queue holds only so many characters a frame.
        for (size_t at = 0; at < longest.size(); at += 20)
            mHarness.TypeText(longest.substr(at, 20));
        mHarness.ClickById(WFourCC("okbt"));
    });
    EXPECT_EQ(full, longest.substr(0, 255));
}

TEST_F(CTextInputBoxTest, ASecondOpeningOverwritesTheFirstAndCaseModeApplies)
{
    const std::u16string first = Ask(31, [&] {
        mHarness.TypeText(u"alphabet");
        mHarness.ClickById(WFourCC("okbt"));
    });
    EXPECT_EQ(first, u"alphabet");
    const std::u16string second = Ask(
        31,
        [&] {
            mHarness.TypeText(u"be");
            mHarness.ClickById(WFourCC("okbt"));
        },
        WEditText::kCaseUpper, u"x");
    EXPECT_EQ(second, u"xBE") << "the initial text stays as given; typed letters are upper-cased";
    // The shared buffer held "alphabet" before this run. The shorter text has to end with its own
    // terminator, or the buffer would read "xBEhabet".
    EXPECT_EQ(std::u16string(gTextInputResult), u"xBE");
}

TEST_F(CTextInputBoxTest, TheAskingScreenStaysUpWithItsWidgetsBelowTheBox)
{
    // The asking screen is built from the box's own layout, so both screens contain an 'okbt'
    // widget while the box is up.
    WMenuScreen* asking = WMenuScreen::LoadScreen(CTextInputBox::kLayout, nullptr, nullptr, false);
    mManager.ShowScreen(nullptr, WScreenManager::kModeReplace, nullptr, asking, false, kNoScreenID);
    // Kept from before the box opens; the same address afterwards means the widget itself
    // survived, not just one with the same id.
    WGraphic* const widget = asking->FindChildByID(WFourCC("okbt"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(Ask(31,
                  [&] {
                      mHarness.TypeText(u"kept");
                      mHarness.PressKey(kVirtualKeyReturn);
                  }),
              u"kept");
    EXPECT_EQ(mManager.GetCurrentScreen(), asking);
    EXPECT_EQ(asking->FindChildByID(WFourCC("okbt")), widget) << "the screen below was not rebuilt";
}

TEST_F(CTextInputBoxTest, MissingPiecesAreLoggedAndNothingBreaks)
{
    // No screen manager: logged, empty result.
    mApp.mManager = nullptr;
    // Stands in for text left by an earlier call. The empty result below shows that the early exit
    // does not hand it back.
    gTextInputResult[0] = u'z';
    EXPECT_EQ(std::u16string(ShowTextInputBox(nullptr, nullptr, 19, nullptr, 0)), u"");
    const std::string log = dialogtest::ReadLog();
    // One call logs all three names, so the absent manager does not hide the null title and
    // prompt.
    for (const char* text : {"'screenManager'", "'title'", "'prompt'"})
        EXPECT_NE(log.find(text), std::string::npos) << text;

    // A layout without the widgets: each is named in the log and Escape still ends the box.
    mApp.mManager = &mManager;
    // Replaces the layout file written by SetUp with one that holds only a background, which the
    // next opening then loads.
    LayoutWriter empty;
    empty.SetRect(0, 0, 0, 200, 100);
    empty.AddPane(LayoutWriter::SolidRect(WFourCC("back"), 0, 0, 200, 100, 0x000000FF));
    ASSERT_TRUE(empty.Save(CTextInputBox::kLayout));
    EXPECT_EQ(Ask(19, [&] { mHarness.PressKey(27); }), u"");
    const std::string after = dialogtest::ReadLog();
    for (const char* field : {"'mTitleText'", "'mPromptText'", "'mInputText'", "'mOkButton'", "'mCancelButton'"})
        EXPECT_NE(after.find(field), std::string::npos) << field;
}
} // namespace
