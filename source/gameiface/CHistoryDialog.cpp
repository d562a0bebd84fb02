/*
 * Keeps a scroll view and a slider on the same line of a wrapped text. ScrollToLine is the single
 * place where the position changes, whether a line command or a slider message asks for it. It
 * relies on the line height and last line that SetHistoryText measures, so text must be set before
 * scrolling can do anything. OnScreenLoaded therefore finds the widgets first and sets the text
 * last.
 */
#include "source/gameiface/CHistoryDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"

namespace
{
constexpr int32_t kScrollerId = 'HisS';
constexpr int32_t kTextId = 'HisT';
constexpr int32_t kSliderId = 'sldr';
} // namespace

const char* const CHistoryDialog::kPlaceholderText =
    "History of EVERYTHING that has EVER happened. The chronicles of this nation are still being written: "
    "every battle fought, every building raised and every alliance sworn will be told here once the "
    "scribes of the realm have finished their work. Until then the pages stay blank, waiting for the "
    "deeds of their ruler.\n\nYear one: the nation was founded.\n\nYear two: the first walls rose.\n\n"
    "Year three: the armies marched.";

CHistoryDialog::CHistoryDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

CHistoryDialog::~CHistoryDialog() = default;

void CHistoryDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mScroller = dynamic_cast<WScrollView*>(FindChildByID(kScrollerId));
    WASSERT_TEXT(mScroller != nullptr, "mScroller != NULL");
    mTextBox = dynamic_cast<WTextBox*>(FindChildByID(kTextId));
    WASSERT_TEXT(mTextBox != nullptr, "mTextBox != NULL");
    if (mTextBox != nullptr)
    {
        mTextBox->SetTextA("");
        mTextBox->SetAutoWrap(true);
    }
    mSlider = dynamic_cast<WSlider*>(FindChildByID(kSliderId));
    WASSERT_TEXT(mSlider != nullptr, "mSlider != NULL");
    if (mSlider != nullptr)
    {
        mSlider->SetSuperCommander(this);
        // A provisional range: SetHistoryText at the end of this method replaces it with the line
        // count once there is a text box.
        mSlider->SetRange(0, 100);
        mSlider->SetValue(0);
        mSlider->AddListener(this);
        mSlider->SetValueMessage(kSliderMessage);
    }
    SetHistoryText(kPlaceholderText);
}

void CHistoryDialog::SetHistoryText(const std::string& text)
{
    if (mTextBox == nullptr)
        return;
    mTextBox->SetTextA(text.c_str());
    // Wrapping comes before CountLines below, because the slider's range has to match the lines as
    // wrapped.
    mTextBox->WrapText();
    const WFont2d* const font = mTextBox->GetFont();
    // The fraction is cut off, so the scroll step is a whole number: an advance of 14.6 gives 14.
    mLineHeight = font != nullptr ? static_cast<int32_t>(font->GetLineAdvance()) : 0;
    // Without a font there is no line height: nothing to scroll by.
    mLastLine = mLineHeight > 0 ? mTextBox->CountLines() : 0;
    if (mSlider != nullptr)
        mSlider->SetRange(0, mLastLine);
}

void CHistoryDialog::ScrollToLine(int32_t line)
{
    if (mScroller == nullptr || line < 0 || line > mLastLine)
        return;
    mCurrentLine = line;
    mScroller->SetScrollOffset(mScroller->GetScrollOffsetX(), -static_cast<float>(line * mLineHeight));
    // Set before the slider broadcasts, so its message finds the line already there.
    if (mSlider != nullptr && mSlider->GetValue() != line)
        mSlider->SetValue(line);
}

int CHistoryDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdCancel:
        ReportToSuper(kCmdCancel);
        return 1;
    case kCmdLineUp:
        ScrollToLine(mCurrentLine - 1);
        return 1;
    case kCmdLineDown:
        ScrollToLine(mCurrentLine + 1);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

void CHistoryDialog::ListenToMessage(int message, void* ioParam)
{
    if (message != kSliderMessage)
        return;
    WASSERT_TEXT(mSlider != nullptr, "mSlider != NULL");
    // The comparison ends the echo between the two sides. Line down from 4 stores 5 and sets the
    // slider to 5; the message that follows finds both equal and stops. When the user drags the
    // slider to 7, the values differ, ScrollToLine(7) runs, and it leaves the slider alone because
    // it already stands at 7.
    if (mSlider != nullptr && mSlider->GetValue() != mCurrentLine)
        ScrollToLine(mSlider->GetValue());
    (void)ioParam;
}
