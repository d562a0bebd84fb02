#pragma once
// The mail composer on the domain HUD's stack: recipient 'neid', subject 'peid' and body 'boid'
// (in the view 'MaiS', bar 'scon' in 'sldr' in 'SldG'), the attachments chosen in the picker
// (1051 'ATTA'), 'read' and 'atta' buttons. Send is 900, cancel 901. A reply (a recipient and a
// subject given by the mailbox, not from the guild) goes back to the mailbox when it ends.
// Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/MailFile.h"

#include <cstdint>
#include <string>

class WEditText;
class WSlider;

class CSendMailDialog : public WMenuScreen
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_mailnew.slb";
    static constexpr int kCmdScrollUp = 1020;
    static constexpr int kCmdScrollDown = 1021;
    static constexpr int kCmdCode = 1051;
    static constexpr int kMsgScroll = 2000;
    static constexpr int kMsgBodyChanged = 2110;
    static constexpr int16_t kEventMailSent = 7005;
    // Field limits with the terminator: 20, 63 and 1012 characters can be typed.
    static constexpr int32_t kRecipientLimit = 21;
    static constexpr int32_t kSubjectLimit = 64;
    static constexpr int32_t kBodyLimit = 1013;

    explicit CSendMailDialog(WGraphicGroup* parent);

    void OnScreenLoaded(ScreenData* data) override;
    // Stores both and shows them in their fields when those exist.
    void SetToAndSubject(const std::u16string& recipient, const std::u16string& subject);
    // Mail for the guild: 'read' is disabled.
    void MarkFromGuild();
    int HandleCommand(int command, void* ioParam) override;
    // Wheel over the body scrolls it; keys keep the focus in the three fields (Tab moves on,
    // Shift+Tab back).
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;

    bool IsReply() const;
    MailAttachments& Attachments() { return mAttachments; }
    // A positive step scrolls towards the top; false when the body is not under the pointer.
    bool ScrollBody(int32_t step);

private:
    void Send();
    void OpenAttachments();
    void ShowBodyScroll(int32_t value);
    std::u16string FieldText(const WEditText* field) const;

    std::u16string mRecipient;
    std::u16string mSubject;
    WEditText* mToText = nullptr;
    WEditText* mSubjectText = nullptr;
    WEditText* mBodyText = nullptr;
    WSlider* mBodySlider = nullptr;
    bool mFromGuild = false;
    MailAttachments mAttachments;
};
