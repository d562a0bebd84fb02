/*
 * Keeps the mail files, the list and the shown mail in step. Arriving mails are only written to
 * files; the end message runs Reload, which reads the files into mMails, builds one table row per
 * mail and calls SelectRow. SelectRow shows the mail through ShowMail, which measures the content,
 * and UpdateTextScroll turns that height into a scroll range. The selection is a plain index into
 * mMails, so it is read through GetSelectedMail, which checks it. Scroll positions are held by the
 * two sliders and copied, negated, to the views.
 */
#include "source/gameiface/CReadMailDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CSendMailDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/MailList.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 127;

// Without a font the height is 0, so the text measures as 0 high and a scroll step does not move
// it.
float LineHeight(const WTextBox& box)
{
    const WFont2d* font = box.GetFont();
    return font != nullptr ? font->GetHeight() : 0.0f;
}

void SetWide(WGraphic* group, int32_t id, const std::u16string& text)
{
    if (auto* box = FindIn<WTextBox>(group, id))
        box->SetTextW(text.c_str());
}

// Copying the bytes avoids a misaligned read, as a packet may start at any address. The caller
// must have checked that there are at least four.
uint32_t FirstWord(const uint8_t* packet)
{
    uint32_t word = 0;
    std::memcpy(&word, packet, sizeof word);
    return word;
}
} // namespace

CReadMailDialog::CReadMailDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

void CReadMailDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestEmails();
    mSelected = 0;
    mEmailTable = FindIn<WTable>(this, 'taid');
    WASSERT_TEXT(mEmailTable != nullptr, "mEmailTable != NULL");
    // Movement of either bar is reported as kMsgScroll and handled in ListenToMessage.
    mEmailListSlider = BindScrollBar(*this, 'sbid', 'slid', "mEmailListSlider", kMsgScroll);
    mEmailText = FindIn<WTextBox>(this, 'HisT');
    WASSERT_TEXT(mEmailText != nullptr, "mEmailText != NULL");
    mTextSlider = BindScrollBar(*this, 'SldG', 'sldr', "mEmailTextSlider", kMsgScroll);
    if (mEmailText != nullptr)
    {
        mEmailText->SetTextW(u"");
        mEmailText->SetAutoWrap(true);
    }
    // Both bars stay hidden until there is something to scroll: Reload decides for the list,
    // UpdateTextScroll for the text.
    if (auto* list = FindIn<WGraphic2D>(this, 'sbid'))
        list->SetVisible(false);
    if (auto* textBar = FindIn<WGraphic2D>(this, 'SldG'))
        textBar->SetVisible(false);
    // Reply and delete need a mail, so Reload enables them only when the list has one.
    for (const int32_t id : {'rebt', 'debt'})
        if (auto* button = FindIn<WGraphic2D>(this, id))
            button->SetEnabled(false);
}

void CReadMailDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || source != kNetSourceDomain || packet == nullptr || length < 4)
        return;
    switch (FirstWord(packet))
    {
    case kMailMessage:
        LogMessage("Received Email Message.\n");
        // The list is not touched here. Rebuilding waits for the end message, so a run of mails
        // costs one rebuild instead of one each.
        SaveMailFile(std::span<const uint8_t>(packet, static_cast<size_t>(length)), true, false);
        break;
    case 4027:
        Reload();
        break;
    default:
        // 4036 is the server's exit from the trade market, not a change of the mails.
        break;
    }
}

void CReadMailDialog::Reload()
{
    if (mEmailTable != nullptr)
        mEmailTable->Clear();
    // Replacing the vector ends the life of every MailRecord pointer taken from it before,
    // including those from GetSelectedMail.
    mMails = LoadMailList();
    if (mEmailText != nullptr)
        mEmailText->SetTextW(u"");
    ClearAttachments();

    auto* rows = FindIn<WGraphic2D>(this, 'maid');
    const int32_t count = static_cast<int32_t>(mMails.size());
    std::vector<float> heights;
    if (mEmailTable != nullptr && rows != nullptr && count > 0)
    {
        mEmailTable->AddColumns(1);
        mEmailTable->AddRows(count);
        for (int32_t i = 0; i < count; ++i)
        {
            const MailRecord& mail = mMails[static_cast<size_t>(i)];
            WGraphic2D* row = AddTableCell(*mEmailTable, kRowLayout, rows, this, 0, i);
            if (row == nullptr)
            {
                // A missing layout would fail for the remaining rows too, so filling stops;
                // heights then has entries only for the rows that were made.
                LogAssertFailure("rowData", __FILE__, __LINE__);
                break;
            }
            // One height is kept for the whole list. The scroll range and the row positions in
            // SelectRow are multiples of it, so they rely on all rows being equally high.
            mRowHeight = row->GetHeightf();
            if (auto* mark = FindIn<WGraphic2D>(row, 'attI'))
                mark->SetVisible(!mail.mAttachments.IsEmpty());
            SetWide(row, 'foid', mail.mSender);
            SetWide(row, 'sjid', mail.mSubject);
            SetWide(row, 'paid', MailDateText(mail.mDate));
            heights.push_back(mRowHeight);
        }
    }

    float viewRect[4] = {};
    if (auto* view = FindIn<WScrollView>(this, 'scid'))
        view->GetRect(viewRect);
    // The range is the part of the list that does not fit the view: 10 rows of 40 in a view 300
    // high give 100. A list that fits gives 0, which hides the bar.
    const int32_t range = std::max(0, static_cast<int32_t>(static_cast<float>(count) * mRowHeight - viewRect[3]));
    if (mEmailListSlider != nullptr)
    {
        mEmailListSlider->SetRange(0, range);
        mEmailListSlider->SetValue(0);
    }
    if (auto* bar = FindIn<WGraphic2D>(this, 'sbid'))
        bar->SetVisible(range > 0);
    if (mEmailTable != nullptr && !heights.empty())
    {
        const float width = mEmailTable->GetWidthf();
        mEmailTable->SetSizes(1, &width, static_cast<int>(heights.size()), heights.data());
    }

    // The old index is kept if it still exists. With index 4 of five mails selected, deleting that
    // mail leaves four, and min(4, 3) selects the new last one. An empty list gives row 0, for
    // which GetSelectedMail returns null.
    const int32_t row = std::max(0, std::min(mSelected, count - 1));
    // The table reports its selection (801), which shows the mail; shown here too in case the
    // table kept that selection and stays silent.
    if (mEmailTable != nullptr && count > 0)
        mEmailTable->SetSelection(0, row, nullptr);
    SelectRow(row);
    UpdateListScroll();
    for (const int32_t id : {'rebt', 'debt'})
        if (auto* button = FindIn<WGraphic2D>(this, id))
            button->SetEnabled(count > 0);
}

// The pointer leads into mMails and is valid only until the next Reload. An empty list or an index
// out of range gives null.
const MailRecord* CReadMailDialog::GetSelectedMail() const
{
    if (mSelected < 0 || mSelected >= static_cast<int32_t>(mMails.size()))
        return nullptr;
    return &mMails[static_cast<size_t>(mSelected)];
}

void CReadMailDialog::SelectRow(int32_t row)
{
    // Stored unchecked, because GetSelectedMail tests the range on each use.
    mSelected = row;
    if (const MailRecord* mail = GetSelectedMail())
    {
        ShowMail(*mail);
        UpdateTextScroll();
    }
    auto* view = FindIn<WScrollView>(this, 'scid');
    if (view == nullptr)
        return;
    const auto* bar = FindIn<WGraphic2D>(this, 'sbid');
    // A visible bar means the list is higher than its view. Otherwise every row fits, and the view
    // goes back to the top.
    if (bar != nullptr && bar->IsVisible() && GetSelectedMail() != nullptr)
    {
        // Position and size of the row within the list: row 3 with a height of 40 starts at 120.
        const float rect[4] = {0.0f, mRowHeight * static_cast<float>(row), 1.0f, mRowHeight};
        view->ScrollRectIntoView(rect);
    }
    else
    {
        view->SetScrollOffset(0.0f, 0.0f);
    }
    // Here the view leads and the slider follows, the reverse of UpdateListScroll. View offsets
    // are negative, so an offset of -120 becomes slider value 120. Left out, the next
    // UpdateListScroll would put the view back to the old slider position.
    if (mEmailListSlider != nullptr)
        mEmailListSlider->SetValue(static_cast<int32_t>(-view->GetScrollOffsetY()));
}

void CReadMailDialog::ClearAttachments()
{
    if (auto* pane = FindIn<WGraphicGroup>(this, 'Atta'))
        pane->DeleteChildren();
}

// Fills the text and lays the attachments out below it. It sets mContentHeight but not the scroll
// range, so UpdateTextScroll has to follow, as it does in SelectRow.
void CReadMailDialog::ShowMail(const MailRecord& mail)
{
    if (mEmailText == nullptr)
        return;
    const bool attached = !mail.mAttachments.IsEmpty();
    std::u16string text = mail.mBody;
    if (attached)
        text += u"\n\nAttachment:";
    mEmailText->SetTextW(text.c_str());
    // Counted after the text is set, so the attachment heading and wrapped lines are included.
    const float textHeight = static_cast<float>(mEmailText->CountLines()) * LineHeight(*mEmailText);
    mContentHeight = textHeight;
    // Comes before the early return, so that a mail without attachments does not keep those of the
    // mail shown before.
    ClearAttachments();
    if (!attached)
        return;

    float textRect[4] = {};
    mEmailText->GetRect(textRect);
    float x = textRect[0];
    // The attachments form one line just below the text. With the text at (10, 20) and 5 lines of
    // 16, y is 100; items 50 wide then go to x = 10, 60, 110 and so on.
    const float y = textRect[1] + textHeight;
    float lastHeight = 0.0f;
    // Only an item that loaded moves x on, so a failed one leaves no gap. As all items share one
    // line, the height of the last is enough for the content height.
    auto add = [&](const char* icon, int32_t count, const char* name) {
        if (WGraphic2D* row = AddAttachmentRow(x, y, icon, count, name))
        {
            x += row->GetWidthf();
            lastHeight = row->GetHeightf();
        }
    };
    const MailAttachments& block = mail.mAttachments;
    const std::pair<int32_t, int16_t> cards[] = {{block.mCardType1, block.mCardCount1},
                                                 {block.mCardType2, block.mCardCount2}};
    for (const auto& [type, count] : cards)
    {
        // The card type is used as an index into the card list, so it is checked against the
        // number loaded. Empty slots and unknown types are skipped without a message.
        if (count < 1 || gCardList == nullptr || type < 0 || type >= gCardList->GetNumCardsLoaded())
            continue;
        const CARDDEF* card = gCardList->GetCard(type);
        if (card == nullptr)
            continue;
        // The icon may be null; AddAttachmentRow then loads no picture but still shows the count
        // and the name.
        const char* icon = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(type) : nullptr;
        add(icon, count, card->name.Get());
    }
    const struct
    {
        int32_t amount;
        const char* icon;
        const char* name;
    } resources[] = {{block.mGold, "gui/HUD/ResourceGold", "$.General.Resources.Gold"},
                     {block.mWood, "gui/HUD/ResourceWood", "$.General.Resources.Wood"},
                     {block.mStone, "gui/HUD/ResourceStone", "$.General.Resources.Stone"},
                     {block.mFood, "gui/HUD/ResourceFood", "$.General.Resources.Food"}};
    for (const auto& resource : resources)
        if (resource.amount > 0)
            add(resource.icon, resource.amount, resource.name);
    // The rows scroll with the text.
    mContentHeight = textHeight + lastHeight;
}

WGraphic2D* CReadMailDialog::AddAttachmentRow(float x, float y, const char* icon, int32_t count, const char* name)
{
    auto* pane = FindIn<WGraphic2D>(this, 'Atta');
    if (pane == nullptr)
        return nullptr;
    WGraphic2D* row = WMenuScreen::LoadPanes(kAttachmentRowLayout, pane, this);
    if (row == nullptr)
        return nullptr;
    row->SetPosition(x, y);
    if (auto* picture = FindIn<WSprite>(row, 'crdi'))
    {
        // Cleared first, so that without an icon the sprite does not keep an image from the
        // layout.
        picture->ClearImage();
        if (icon != nullptr)
            picture->LoadImage(icon);
        if (name != nullptr)
            picture->SetHelpTextByKey(name);
    }
    if (auto* number = FindIn<WTextBox>(row, 'cdrq'))
        number->SetTextA(std::to_string(count).c_str());
    return row;
}

void CReadMailDialog::DeleteCurrentMail()
{
    const MailRecord* mail = GetSelectedMail();
    if (mail == nullptr)
        return;
    // The id is used before Reload, which replaces mMails and leaves this pointer dangling.
    DeleteMailFiles(mail->mId);
    Reload();
    if (GetSelectedMail() == nullptr)
        ClearAttachments();
}

void CReadMailDialog::AskToDelete()
{
    const MailRecord* mail = GetSelectedMail();
    if (mail == nullptr)
        return;
    std::u16string title;
    std::u16string body;
    std::u16string no;
    std::u16string yes;
    gTextDatabase.Localize("$Gui.Common.Delete", title);
    CTextParamList params;
    params.emplace_back("subject", CParamValue(std::u16string_view(mail->mSubject)));
    params.emplace_back("sender", CParamValue(std::u16string_view(mail->mSender)));
    gTextDatabase.LocalizeWithParams("$Gui.Domain.Pigeon Roost.Delete prompt", body, params);
    gTextDatabase.Localize("$Gui.Common.No", no);
    gTextDatabase.Localize("$Gui.Common.Yes", yes);
    CMsgDialog prompt;
    // Any result but Yes keeps the mail. DeleteCurrentMail looks the selection up again, so the
    // pointer taken above is not used after the prompt.
    if (prompt.ShowWide(title.c_str(), body.c_str(), no.c_str(), kCmdCancel, yes.c_str(), kCmdYes) == kCmdYes)
        DeleteCurrentMail();
}

void CReadMailDialog::Reply()
{
    const MailRecord* mail = GetSelectedMail();
    auto* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (mail == nullptr || hud == nullptr)
        return;
    // Copies: opening the composer closes this mailbox.
    const std::u16string sender = mail->mSender;
    std::u16string subject;
    gTextDatabase.Localize("$General.Mail.RE", subject);
    // Text files cannot end a text with a blank, so the prefix gets its own.
    if (!subject.empty() && subject.back() != u' ')
        subject += u' ';
    // With a prefix "RE:" and the subject "Grain" the result is "RE: Grain"; an empty prefix adds
    // no blank.
    subject += mail->mSubject;
    uint32_t code = 'SDML';
    // All that is needed from the mail has to be read before this call, and neither it nor a
    // member may be used afterwards. The composer is then taken from the HUD, and if another
    // dialog is on top nothing is filled in.
    hud->HandleCommand(CDomainHud::kCmdCode, &code);
    if (auto* composer = dynamic_cast<CSendMailDialog*>(hud->GetTopDialog()))
        composer->SetToAndSubject(sender, subject);
}

int CReadMailDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdSelect:
        if (ioParam != nullptr)
        {
            const auto* selection = static_cast<const WTableSelection*>(ioParam);
            SelectRow(selection->mRow);
        }
        return 1;
    case kCmdScrollUp:
    case kCmdScrollDown:
        // ScrollList picks its target by highlight, so the widget named by the arrow button is
        // highlighted first; ScrollList clears the mark again.
        if (ioParam != nullptr)
            if (auto* target = FindIn<WGraphic>(this, *static_cast<const int32_t*>(ioParam)))
                target->SetHighlight(true);
        // The same signs as the wheel: positive moves towards the top, negative towards the end.
        ScrollList(command == kCmdScrollUp ? 1 : -1);
        return 1;
    case kCmdCode:
        if (ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == 'NEWM')
        {
            uint32_t code = 'SDML';
            if (WCommander* hud = GetSuperCommander())
                hud->HandleCommand(CDomainHud::kCmdCode, &code);
            return 1;
        }
        if (ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == 'REMA')
        {
            Reply();
            return 1;
        }
        break;
    case kCmdDelete:
        AskToDelete();
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

bool CReadMailDialog::PointerOverText() const
{
    if (mEmailText == nullptr)
        return false;
    // The highlight is enough on its own, which lets an arrow button scroll the text while the
    // pointer is elsewhere.
    if (mEmailText->GetHighlight())
        return true;
    if (gInputHandler == nullptr)
        return false;
    float rect[4] = {};
    mEmailText->GetScreenRect(rect);
    const float x = gInputHandler->GetMouseX();
    const float y = gInputHandler->GetMouseY();
    // The rectangle is x, y, width, height, with the edges included: {100, 50, 300, 200} covers x
    // from 100 to 400 and y from 50 to 250.
    return x >= rect[0] && y >= rect[1] && x <= rect[0] + rect[2] && y <= rect[1] + rect[3];
}

bool CReadMailDialog::ScrollList(int32_t step)
{
    if (mEmailTable != nullptr && mEmailTable->GetHighlight())
    {
        mEmailTable->SetHighlight(false);
        // Only the sign of the step counts here: the list moves by one row however large the step
        // is.
        if (mEmailListSlider != nullptr)
            NudgeScrollBar(*mEmailListSlider, static_cast<int32_t>(step < 0 ? mRowHeight : -mRowHeight));
        UpdateListScroll();
        return true;
    }
    if (PointerOverText())
    {
        if (mEmailText != nullptr)
            mEmailText->SetHighlight(false);
        if (mTextSlider != nullptr && mEmailText != nullptr)
            NudgeScrollBar(*mTextSlider, static_cast<int32_t>(-static_cast<float>(step) * LineHeight(*mEmailText)));
        UpdateTextScroll();
        return true;
    }
    return false;
}

int CReadMailDialog::HandleInputEvent(int type, WInputEventData data)
{
    // A wheel turn over neither the list nor the text is left to the base class.
    if (type == kInputWheel && ScrollList(data.mCode))
        return 1;
    if (type == kInputKeyDown && (data.mCode == kKeyBackspace || data.mCode == kKeyDelete))
    {
        // No question is asked here, unlike for kCmdDelete, which goes through AskToDelete. The
        // key counts as handled even when no mail is selected.
        DeleteCurrentMail();
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CReadMailDialog::ListenToMessage(int message, void* ioParam)
{
    // Every message from kMsgScroll upwards is taken as bar movement and not passed on. Both views
    // are refreshed, so it does not matter which bar moved.
    if (message >= kMsgScroll)
    {
        UpdateListScroll();
        UpdateTextScroll();
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

void CReadMailDialog::UpdateListScroll()
{
    if (auto* view = FindIn<WScrollView>(this, 'scid'); view != nullptr && mEmailListSlider != nullptr)
        view->SetScrollOffset(0.0f, -static_cast<float>(mEmailListSlider->GetValue()));
}

void CReadMailDialog::UpdateTextScroll()
{
    auto* view = FindIn<WScrollView>(this, 'MaiS');
    float viewRect[4] = {};
    if (view != nullptr)
        view->GetRect(viewRect);
    // Worked out anew on each call because the content height changes with the mail: 500 in a view
    // 300 high gives 200, and a mail of 250 gives 0.
    const int32_t range = std::max(0, static_cast<int32_t>(mContentHeight - viewRect[3]));
    if (mTextSlider != nullptr)
        mTextSlider->SetRange(0, range);
    if (auto* group = FindIn<WGraphic2D>(this, 'SldG'))
        group->SetVisible(range > 0);
    if (view != nullptr && mTextSlider != nullptr)
        view->SetScrollOffset(0.0f, -static_cast<float>(std::clamp(mTextSlider->GetValue(), 0, range)));
}
