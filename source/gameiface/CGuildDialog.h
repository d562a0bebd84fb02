#pragma once
// The domain HUD's guild window. It asks the domain server for the player's guild (4039) and,
// by the answer, offers to found one, runs the pending invitations (CGuildInviteDialog) or shows
// the guild: a row per member ("gui/HUD/guild_row": 'fact', 'natn', 'rank', 'levl', 'gold',
// 'wood', 'ston', 'food', 'last', buttons 'whis' and 'mail'), the totals 'bgld', 'bwod', 'bstn',
// 'bfod', 'totM', and the toolbars ('btct' holding 'btbg', 'gmTb', 'OffT', 'MemT') the player's
// rank allows. The table 'tabl' lies in the view 'scrv'; the bar 'scon' in 'sldr'. Server answers
// that matter to the player go to the chat box as system lines. Main thread only.

#include "corvalib/Interface/WMenuScreen.h"
#include "source/gameiface/GuildAnswer.h"
#include "source/sharedNetwork/CNetMessageListener.h"

#include <cstdint>
#include <string>
#include <vector>

class WScrollView;
class WSlider;
class WTable;

class CGuildDialog : public WMenuScreen, public CNetMessageListener
{
public:
    static constexpr const char* kLayout = "gui/HUD/scr_guild.slb";
    static constexpr const char* kRowLayout = "gui/HUD/guild_row";
    static constexpr const char* kInviteLayout = "gui/HUD/scr_guild_invite";
    static constexpr int kCmdPick = 801;
    static constexpr int kCmdCode = 1051;
    // A row's own buttons 'whis' and 'mail'; the parameter is the row's index.
    static constexpr int kCmdRowWhisper = 2104;
    static constexpr int kCmdRowMail = 2105;
    static constexpr int kMsgScroll = 2000;
    static constexpr int16_t kEventError = 3040;
    static constexpr size_t kMaxMembers = 25;
    static constexpr int32_t kGuildNameChars = 31;
    static constexpr int32_t kNationNameChars = 19;

    CGuildDialog();

    // Binds the widgets and asks for the guild.
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;
    int HandleInputEvent(int type, WInputEventData data) override;
    void ListenToMessage(int message, void* ioParam) override;
    // The domain server's guild answers, while the dialog is open.
    void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override;

    // When a member was last seen, as the row shows it.
    static std::u16string LastSeenText(uint32_t seconds);
    const std::vector<GuildMember>& GetMembers() const { return mMembers; }
    int32_t GetOwnIndex() const { return mOwnIndex; }

private:
    void OfferToFound();
    void RunInvites(const std::vector<GuildInvite>& invites);
    void ShowGuild(const GuildAnswer& answer);
    void BuildRows();
    // A server's answer as a chat system line: the resolved text, ": " and the detail when given.
    static void Report(const char* text, const char* detail, bool error);
    static void RefuseSelection();
    // The picked member, when it is another nation of the guild.
    const GuildMember* SelectedMember() const;
    // The member of that row, when it is another nation of the guild.
    const GuildMember* MemberAt(int32_t row) const;
    // The chat line opened as a whisper to the member.
    static void WhisperTo(const GuildMember& member);
    void HandleCode(int32_t code);
    void OpenComposer(const std::u16string& recipient);
    void Close();

    WTable* mTable = nullptr;
    WScrollView* mScrollView = nullptr;
    WGraphic2D* mSliderGroup = nullptr;
    WSlider* mSlider = nullptr;
    std::vector<GuildMember> mMembers;
    int32_t mOwnIndex = 0;
};

// The pending invitations, one at a time: 'name' the guild, 'body' below it, 'mfac' the faction
// picture, 'mnam' the inviting nation, 'mlev' its level; 'left' (2100) and 'righ' (2101) page,
// 900 accepts (ends with 900), 911 declines (ends with 901 once none is left).
class CGuildInviteDialog : public WMenuScreen
{
public:
    static constexpr int kCmdDecline = 911;
    static constexpr int kCmdPrevious = 2100;
    static constexpr int kCmdNext = 2101;

    CGuildInviteDialog();
    void SetInvites(const std::vector<GuildInvite>& invites);
    void OnScreenLoaded(ScreenData* data) override;
    int HandleCommand(int command, void* ioParam) override;

    size_t GetIndex() const { return mIndex; }
    size_t GetCount() const { return mInvites.size(); }

private:
    void ShowInvite();

    std::vector<GuildInvite> mInvites;
    size_t mIndex = 0;
};
