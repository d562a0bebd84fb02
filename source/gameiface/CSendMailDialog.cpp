/*
 * Composes a mail from three text fields and a list of attachments, has PrepareMail check and
 * shape it, and passes the result to SendOutgoingMail. The recipient and subject are also stored
 * as strings, so they can be set before the fields exist, and IsReply judges by those strings. A
 * finished or cancelled reply leaves through the 'RDML' code, other mail through the usual accept
 * and cancel. For the body, the slider's value is the scroll position and the view is moved to
 * match it; each body change works out the range anew.
 */
#include "source/gameiface/CSendMailDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "source/frontend/CMsgDialog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CMailAttachmentDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/MailComposer.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int kKeyTab = 9;
constexpr int kKeyLeftShift = 178;
constexpr int kKeyRightShift = 179;

// Without a font the height is 0, so scroll steps come to nothing and the body counts as fitting
// its view.
float LineHeight(const WTextBox& box)
{
    const WFont2d* font = box.GetFont();
    return font != nullptr ? font->GetHeight() : 0.0f;
}
} // namespace

CSendMailDialog::CSendMailDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

void CSendMailDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mToText = FindIn<WEditText>(this, 'neid');
    WASSERT_TEXT(mToText != nullptr, "mToText != NULL");
    if (mToText != nullptr)
    {
        mToText->SetTextW(mRecipient.c_str());
        mToText->SetMaxLength(kRecipientLimit);
    }
    mSubjectText = FindIn<WEditText>(this, 'peid');
    WASSERT_TEXT(mSubjectText != nullptr, "mSubjectText != NULL");
    if (mSubjectText != nullptr)
    {
        mSubjectText->SetTextW(mSubject.c_str());
        mSubjectText->SetMaxLength(kSubjectLimit);
    }
    mBodyText = FindIn<WEditText>(this, 'boid');
    WASSERT_TEXT(mBodyText != nullptr, "mBodyText != NULL");
    if (mBodyText != nullptr)
    {
        mBodyText->SetNewline(true);
        mBodyText->GetTextBox().SetAutoWrap(true);
        mBodyText->GetTextBox().SetBufferSize(2050);
        mBodyText->AddListener(this);
        mBodyText->SetValueMessage(kMsgBodyChanged);
        mBodyText->SetMaxLength(kBodyLimit);
        mBodyText->SetTextW(u"");
    }
    // The bar reports drags to ListenToMessage as kMsgScroll. Its group stays hidden until a body
    // change finds more text than the view can hold.
    mBodySlider = BindScrollBar(*this, 'SldG', 'sldr', "mSlider", kMsgScroll);
    if (auto* group = FindIn<WGraphic2D>(this, 'SldG'))
        group->SetVisible(false);
}

void CSendMailDialog::SetToAndSubject(const std::u16string& recipient, const std::u16string& subject)
{
    // The limits include the terminator, so one less is kept: a recipient of 25 characters is cut
    // to its first 20. Shorter and empty strings pass through whole.
    mRecipient = recipient.substr(0, kRecipientLimit - 1);
    mSubject = subject.substr(0, kSubjectLimit - 1);
    if (mToText != nullptr)
        mToText->SetTextW(mRecipient.c_str());
    if (mSubjectText != nullptr)
        mSubjectText->SetTextW(mSubject.c_str());
}

void CSendMailDialog::MarkFromGuild()
{
    // The flag makes IsReply false even with a recipient and a subject, so the dialog then ends
    // like a new mail. It is set whether or not the button is found.
    mFromGuild = true;
    if (auto* read = FindIn<WGraphic2D>(this, 'read'))
        read->SetEnabled(false);
}

// Looks at the strings given to SetToAndSubject, not at the fields: typing a recipient and subject
// into a new mail does not make it a reply, and emptying the fields of a reply does not stop it
// being one.
bool CSendMailDialog::IsReply() const
{
    return !mFromGuild && !mRecipient.empty() && !mSubject.empty();
}

std::u16string CSendMailDialog::FieldText(const WEditText* field) const
{
    if (field == nullptr)
        return {};
    const auto* text = static_cast<const char16_t*>(field->GetTextBuffer());
    // The copy ends at the first terminator. A box that does not hold Unicode text gives an empty
    // string, because its buffer cannot be read as char16_t.
    return text != nullptr && field->GetTextBox().IsUnicode() ? std::u16string(text) : std::u16string();
}

void CSendMailDialog::Send()
{
    const std::optional<OutgoingMail> mail =
        PrepareMail(FieldText(mToText), FieldText(mSubjectText), FieldText(mBodyText), mAttachments);
    CMsgDialog box;
    if (!mail)
    {
        // The composer stays open, so what was typed is not lost.
        box.Show("$Error.Input Error", "$Domain.Pigeon Roost.Invalid Recipient", "$Common.OK", kCmdAccept);
        return;
    }
    // The fields take over the prepared texts before sending, so if the send fails the dialog
    // stays open showing exactly what was tried.
    if (mSubjectText != nullptr)
        mSubjectText->SetTextW(mail->mSubject.c_str());
    if (mBodyText != nullptr)
        mBodyText->SetTextW(mail->mBody.c_str());
    if (!SendOutgoingMail(*mail))
        return;
    WEventMap::TriggerEvent(kEventMailSent, nullptr, nullptr, -1, -1);
    box.Show("$Domain.Pigeon Roost.Mail", "$Domain.Pigeon Roost.Message Sent", "$Common.OK", kCmdAccept);
    if (IsReply())
    {
        // The code goes by address straight to the base handler, past this class's own kCmdCode
        // case. The return keeps the accept below from being reported as well.
        int32_t code = 'RDML';
        WMenuScreen::HandleCommand(kCmdCode, &code);
        return;
    }
    ReportToSuper(kCmdAccept);
}

// The picker gets the address of mAttachments, the same list that Send hands to PrepareMail.
// Nothing opens unless the super commander is the domain HUD, which has to show the picker.
void CSendMailDialog::OpenAttachments()
{
    auto* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (hud == nullptr)
        return;
    if (WMenuScreen* picker = LoadDialog(new CMailAttachmentDialog(nullptr, &mAttachments), CMailAttachmentDialog::kLayout))
        hud->ShowDialog(picker, false);
}

int CSendMailDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case kCmdAccept:
        // Handled whatever the outcome: Send itself decides whether the dialog ends or stays open.
        Send();
        return 1;
    case kCmdCancel:
        if (IsReply())
        {
            int32_t code = 'RDML';
            return WMenuScreen::HandleCommand(kCmdCode, &code);
        }
        break;
    case kCmdScrollUp:
    case kCmdScrollDown:
        // ScrollBody refuses a body without highlight. A press on a scroll button leaves the
        // pointer off the body, so the highlight is set here first.
        if (mBodyText != nullptr)
            mBodyText->SetHighlight(true);
        ScrollBody(command == kCmdScrollUp ? 1 : -1);
        return 1;
    case kCmdCode:
        if (ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == 'ATTA')
        {
            OpenAttachments();
            return 1;
        }
        break;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

// The step is turned into whole units of the slider, dropping any fraction: one step with a line
// height of 14.5 moves it by 14. The sign is flipped because a positive step goes towards the top,
// where the slider's value is 0. True means the wheel was used, even if the bar was already at its
// end.
bool CSendMailDialog::ScrollBody(int32_t step)
{
    if (mBodyText == nullptr || !mBodyText->GetHighlight() || mBodySlider == nullptr)
        return false;
    const auto lines = static_cast<int32_t>(static_cast<float>(step) * LineHeight(mBodyText->GetTextBox()));
    ShowBodyScroll(NudgeScrollBar(*mBodySlider, -lines));
    return true;
}

void CSendMailDialog::ShowBodyScroll(int32_t value)
{
    // Scrolling down moves the content up, hence the minus: a slider value of 40 gives an offset
    // of -40.
    if (auto* view = FindIn<WScrollView>(this, 'MaiS'))
        view->SetScrollOffset(0.0f, -static_cast<float>(value));
}

int CSendMailDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel && ScrollBody(data.mCode))
        return 1;
    if (type == kInputKeyDown)
    {
        const std::array<WEditText*, 3> fields = {mToText, mSubjectText, mBodyText};
        // 3 stands for none of the fields having the focus. Any key then goes to the recipient (3
        // wraps to 0), Tab too (4 wraps to 0), while Shift+Tab gives 2, the body. From the body
        // Tab gives 3 and wraps to 0; from the recipient Shift+Tab gives -1 and wraps to 2.
        int index = 3;
        for (int i = 0; i < 3; ++i)
            if (fields[static_cast<size_t>(i)] != nullptr && fields[static_cast<size_t>(i)]->IsTarget())
                index = i;
        const bool tab = data.mCode == kKeyTab;
        if (tab)
        {
            const bool shift =
                gInputHandler != nullptr && (gInputHandler->IsKeyDown(kKeyLeftShift) || gInputHandler->IsKeyDown(kKeyRightShift));
            index += shift ? -1 : 1;
        }
        if (index > 2)
            index = 0;
        if (index < 0)
            index = 2;
        if (WEditText* field = fields[static_cast<size_t>(index)]; field != nullptr && !field->IsTarget())
            WCommander::SwitchTarget(field);
        // The base would move the focus a second time, out of the three fields.
        if (tab)
            return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CSendMailDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kMsgScroll)
    {
        if (ioParam != nullptr)
            ShowBodyScroll(*static_cast<const int32_t*>(ioParam));
        return;
    }
    if (message != kMsgBodyChanged)
    {
        WMenuScreen::ListenToMessage(message, ioParam);
        return;
    }
    if (mBodyText == nullptr)
        return;
    WTextBox& box = mBodyText->GetTextBox();
    const auto content = static_cast<int32_t>(static_cast<float>(box.CountLines()) * LineHeight(box));
    auto* view = FindIn<WScrollView>(this, 'MaiS');
    // Stays all zero without a view, so the whole content height then becomes the range.
    float viewRect[4] = {};
    if (view != nullptr)
        view->GetRect(viewRect);
    // Never shorter than its view, so the whole view takes clicks into the body.
    mBodyText->SetSize(mBodyText->GetWidthf(), std::max(static_cast<float>(content), viewRect[3]));
    // With 20 lines of 16 the content is 320; a view 200 high gives a range of 120 and a visible
    // bar. Five lines make 80, so the range is 0 and the bar is hidden.
    const int32_t range = std::max(0, content - static_cast<int32_t>(viewRect[3]));
    if (mBodySlider != nullptr)
    {
        mBodySlider->SetRange(0, range);
        // The value goes to the end of the range, so the last lines show after a change.
        mBodySlider->SetValue(range);
    }
    ShowBodyScroll(range);
    auto* group = FindIn<WGraphic2D>(this, 'SldG');
    WASSERT_TEXT(group != nullptr, "sliderGroup != NULL");
    if (group != nullptr)
        group->SetVisible(range > 0);
}
