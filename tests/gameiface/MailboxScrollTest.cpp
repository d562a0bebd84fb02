// The mailbox's two scroll bars: a list longer than its view shows its bar, a chosen row is
// scrolled into the view, the wheel and the arrows move the list under the pointer a row at a
// time and the mail's text by lines, within their ranges, and each view follows its bar.
#include "source/gameiface/CReadMailDialog.h"

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/gameiface/MailFile.h"
#include "tests/gameiface/CommunityDialogTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/TestFiles.h"

#include <filesystem>
#include <string>

namespace
{
using dialogtest::Shown;

constexpr int kMails = 30;

class MailboxScrollTest : public CommunityDialogTest
{
protected:
    void SetUp() override
    {
        CommunityDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Mail 1 (the oldest, listed last) has a body of many lines.
        for (uint32_t id = 1; id <= kMails; ++id)
        {
            MailFileFields fields;
            fields.mDate = 0x0300 + id;
            fields.mSender = "Sender" + std::to_string(id);
            fields.mSubject = "Subject" + std::to_string(id);
            fields.mRead = 1;
            for (int line = 0; line < (id == 1 ? 60 : 1); ++line)
                fields.mBody += "line " + std::to_string(line) + "\n";
            std::filesystem::create_directories("user/demo/Sparta");
            ASSERT_TRUE(WriteWholeFile(std::filesystem::path("user/demo/Sparta") / (std::to_string(id) + ".m"),
                                       MailFileBuild(fields)));
        }
        mMailbox = dynamic_cast<CReadMailDialog*>(OpenByCode('RDML'));
        ASSERT_NE(mMailbox, nullptr);
        Feed(*mMailbox, NetBody(4027).Get());
        ASSERT_EQ(mMailbox->GetMails().size(), static_cast<size_t>(kMails));
        mTable = dynamic_cast<WTable*>(mMailbox->FindByID('taid'));
        mListView = dynamic_cast<WScrollView*>(mMailbox->FindByID('scid'));
        mTextView = dynamic_cast<WScrollView*>(mMailbox->FindByID('MaiS'));
        mText = dynamic_cast<WTextBox*>(mMailbox->FindByID('HisT'));
        mListBar = SliderIn('sbid');
        mTextBar = SliderIn('SldG');
        ASSERT_TRUE(mTable != nullptr && mListView != nullptr && mTextView != nullptr && mText != nullptr);
        ASSERT_TRUE(mListBar != nullptr && mTextBar != nullptr);
    }
    WSlider* SliderIn(int32_t group) const
    {
        auto* const holder = dynamic_cast<WGraphicGroup*>(mMailbox->FindByID(group));
        return holder != nullptr ? dynamic_cast<WSlider*>(holder->FindByID('scon')) : nullptr;
    }
    void Select(int row)
    {
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        mMailbox->HandleCommand(CReadMailDialog::kCmdSelect, &selection);
    }
    int Wheel(int32_t step)
    {
        WInputEventData data{};
        data.mCode = step;
        return mMailbox->HandleInputEvent(kInputWheel, data);
    }

    CReadMailDialog* mMailbox = nullptr;
    WTable* mTable = nullptr;
    WScrollView* mListView = nullptr;
    WScrollView* mTextView = nullptr;
    WTextBox* mText = nullptr;
    WSlider* mListBar = nullptr;
    WSlider* mTextBar = nullptr;
};
} // namespace

TEST_F(MailboxScrollTest, TheListScrollsAChosenRowIntoViewAndMovesByRows)
{
    const float rowHeight = mTable->GetRowHeight(0);
    ASSERT_GT(rowHeight, 0.0f);
    float viewRect[4] = {};
    mListView->GetRect(viewRect);
    const int32_t range = static_cast<int32_t>(static_cast<float>(kMails) * rowHeight - viewRect[3]);
    ASSERT_GT(range, 3 * static_cast<int32_t>(rowHeight)) << "the sample list view holds nearly every row";
    EXPECT_TRUE(Shown(mMailbox, 'sbid'));
    EXPECT_EQ(mListBar->GetMaximum(), range);
    EXPECT_EQ(mListBar->GetValue(), 0);

    // The last row is scrolled up into the view, the first one back down; the bar follows.
    Select(kMails - 1);
    EXPECT_EQ(mMailbox->GetSelectedIndex(), kMails - 1);
    EXPECT_EQ(mListBar->GetValue(), range);
    EXPECT_FLOAT_EQ(mListView->GetScrollOffsetY(), -static_cast<float>(range));
    Select(0);
    EXPECT_EQ(mListBar->GetValue(), 0);
    EXPECT_FLOAT_EQ(mListView->GetScrollOffsetY(), 0.0f);

    // The wheel over the list: down a row for a negative step, up for a positive one, clamped.
    const auto row = static_cast<int32_t>(rowHeight);
    const struct
    {
        int32_t step;
        int32_t value;
    } wheels[] = {{-1, row}, {-3, 2 * row}, {1, row}, {1, 0}, {2, 0}};
    for (const auto& wheel : wheels)
    {
        mTable->SetHighlight(true);
        EXPECT_EQ(Wheel(wheel.step), 1) << wheel.step;
        EXPECT_EQ(mListBar->GetValue(), wheel.value) << wheel.step;
        EXPECT_FLOAT_EQ(mListView->GetScrollOffsetY(), -static_cast<float>(wheel.value));
    }
    for (int i = 0; i < kMails + 2; ++i)
    {
        mTable->SetHighlight(true);
        Wheel(-1);
    }
    EXPECT_EQ(mListBar->GetValue(), range);

    // The arrows name the list: 1020 moves it up a row, 1021 down, within the range.
    int32_t list = 'taid';
    mMailbox->HandleCommand(CReadMailDialog::kCmdScrollUp, &list);
    EXPECT_EQ(mListBar->GetValue(), range - row);
    mMailbox->HandleCommand(CReadMailDialog::kCmdScrollDown, &list);
    mMailbox->HandleCommand(CReadMailDialog::kCmdScrollDown, &list);
    EXPECT_EQ(mListBar->GetValue(), range);
    EXPECT_FLOAT_EQ(mListView->GetScrollOffsetY(), -static_cast<float>(range));

    // Dragging the bar moves the view.
    mListBar->SetValue(row);
    EXPECT_FLOAT_EQ(mListView->GetScrollOffsetY(), -static_cast<float>(row));
}

TEST_F(MailboxScrollTest, ALongMailScrollsByLinesAndAShortOneHidesTheBar)
{
    // Mail 2 has one line: no bar for its text.
    Select(kMails - 2);
    EXPECT_FALSE(Shown(mMailbox, 'SldG'));
    EXPECT_EQ(mTextBar->GetMaximum(), 0);

    Select(kMails - 1);
    ASSERT_NE(mText->GetFont(), nullptr);
    const float lineHeight = mText->GetFont()->GetHeight();
    ASSERT_GT(lineHeight, 0.0f);
    float viewRect[4] = {};
    mTextView->GetRect(viewRect);
    const int32_t range = static_cast<int32_t>(static_cast<float>(mText->CountLines()) * lineHeight - viewRect[3]);
    ASSERT_GT(range, 0);
    EXPECT_TRUE(Shown(mMailbox, 'SldG'));
    EXPECT_EQ(mTextBar->GetMaximum(), range);

    // The wheel over the text moves it by the step's lines, a positive step up; clamped.
    const auto line = static_cast<int32_t>(lineHeight);
    const struct
    {
        int32_t step;
        int32_t value;
    } wheels[] = {{-2, 2 * line}, {-1, 3 * line}, {1, 2 * line}, {5, 0}};
    for (const auto& wheel : wheels)
    {
        mTable->SetHighlight(false);
        mText->SetHighlight(true);
        EXPECT_EQ(Wheel(wheel.step), 1) << wheel.step;
        EXPECT_EQ(mTextBar->GetValue(), wheel.value) << wheel.step;
        EXPECT_FLOAT_EQ(mTextView->GetScrollOffsetY(), -static_cast<float>(wheel.value));
    }
    mText->SetHighlight(true);
    Wheel(-1000);
    EXPECT_EQ(mTextBar->GetValue(), range);
    EXPECT_FLOAT_EQ(mTextView->GetScrollOffsetY(), -static_cast<float>(range));

    // The wheel over neither leaves both where they are.
    mTable->SetHighlight(false);
    mText->SetHighlight(false);
    const int32_t listBefore = mListBar->GetValue();
    Wheel(3);
    EXPECT_EQ(mTextBar->GetValue(), range);
    EXPECT_EQ(mListBar->GetValue(), listBefore);

    // Back to the short mail: nothing left to scroll, the view at its top.
    Select(kMails - 2);
    EXPECT_FALSE(Shown(mMailbox, 'SldG'));
    EXPECT_FLOAT_EQ(mTextView->GetScrollOffsetY(), 0.0f);
}
