#pragma once
// The mailbox of the domain HUD: asks the domain server for the mails, keeps each one it receives
// in the mail cache (as read), and on the end of the list shows the cached and installed mails of
// the account and nation, newest and unread first, one at a time with its attachments. Deleting
// works on the files only. Widgets: the list table 'taid' with its rows under 'maid' in the scroll
// view 'scid' (bar 'scon' in 'slid' in 'sbid'), the text 'HisT' in the view 'MaiS' (bar 'scon' in
// 'sldr' in 'SldG'), the attachment pane 'Atta', reply 'rebt' and delete 'debt'. Rows: 'attI'
// attachment mark, 'foid' sender, 'sjid' subject, 'paid' date. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/MailFile.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <optional>
#include <vector>

class WSlider;
class WTable;
class WTextBox;

class CReadMailDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_mailbox.slb";
    static constexpr const char* kRowLayout = "gui/hud/mailbox_row.slb";
    static constexpr const char* kAttachmentRowLayout = "gui/front_end/row_carditem";
    static constexpr int kCmdSelect = 801;
    static constexpr int kCmdScrollUp = 1020;   // parameter: the id of the widget to scroll
    static constexpr int kCmdScrollDown = 1021;
    static constexpr int kCmdCode = 1051;       // 'NEWM' or 'REMA'
    static constexpr int kCmdDelete = 1111;
    static constexpr int kCmdYes = 910;
    static constexpr int kMsgScroll = 2000;

    explicit CReadMailDialog(WGraphicGroup* parent);

    // Asks for the mails and binds the widgets; the list stays empty until the end of the mails.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    // The wheel scrolls the list or the text under the pointer; Backspace and Delete delete the
    // selected mail at once.
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    // Domain replies only: a mail is cached, the end of the mails rebuilds the list.
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    // Rebuilds the list from the files and selects the kept index (or the last mail).
    void Reload() override;
    const std::vector<MailRecord>& GetMails() const { return mMails; }
    int32_t GetSelectedIndex() const { return mSelected; }
    const MailRecord* GetSelectedMail() const;
    // Deletes the selected mail's files and reloads; the mail after it takes its place.
    void DeleteCurrentMail();
    // Wheel or arrow: the list when the table is under the pointer, else the text; false when
    // neither is.
    bool ScrollList(int32_t step);

private:
    void ShowMail(const MailRecord& mail);
    // One attachment at (x, y) in 'Atta'; null when its layout is missing.
    WGraphic2D* AddAttachmentRow(float x, float y, const char* icon, int32_t count, const char* name);
    void SelectRow(int32_t row);
    void UpdateListScroll();
    void UpdateTextScroll();
    void ClearAttachments();
    void AskToDelete();
    void Reply();
    bool PointerOverText() const;

    std::vector<MailRecord> mMails;
    int32_t mSelected = 0;
    WTable* mEmailTable = nullptr;
    WSlider* mEmailListSlider = nullptr;
    WTextBox* mEmailText = nullptr;
    WSlider* mTextSlider = nullptr;
    float mRowHeight = 0.0f;
    float mContentHeight = 0.0f;
};
